/*
 * A modal prompt for one year. The edit starts at the current year from CurrentDate with its text
 * selected, takes at most four digits, and Year parses it after OK. AskYear builds the form, runs
 * it through the interaction service, and turns a cancel, an empty edit or any exception into an
 * empty result.
 */
#include "ui/dialogs/PeriodForm.h"

#include "app/Clock.h"
#include "desktop/Interaction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TPeriodForm::TPeriodForm(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("PeriodForm"));
    setWindowTitle(QStringLiteral("Документы "));
    resize(311, 143);

    Label1 = new QLabel(QStringLiteral("Показать документы за "), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(4);
    // The validator and the maximum length together keep the text to at most four digits, so
    // Year's parse fails only on an empty edit.
    Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), Edit1));
    Edit1->setText(QString::number(CurrentDate().year()));
    Edit1->setFixedWidth(60);
    Label2 = new QLabel(QStringLiteral("год"), this);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* line = new QHBoxLayout;
    line->addWidget(Label1);
    line->addWidget(Edit1);
    line->addWidget(Label2);
    line->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addStretch();
    layout->addLayout(buttons);
    // Selected so that the first keystroke replaces the default year.
    Edit1->selectAll();
}

TPeriodForm::~TPeriodForm() = default;

std::optional<int> TPeriodForm::Year() const {
    bool ok = false;
    // Leading zeros are accepted: "0042" yields 42.
    const int year = Edit1->text().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return year;
}

std::optional<int> AskYear(QWidget* parent) {
    try {
        // The form lives on the stack and is destroyed on every return path, including the
        // exception path.
        TPeriodForm form(parent);
        if (platform::interaction().execDialog(&form) != QDialog::Accepted)
            return std::nullopt;
        return form.Year();
    } catch (...) {
        return std::nullopt;
    }
}
