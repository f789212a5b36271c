/*
 * Builds the modal mark prompt: a captioned line edit and a centred default OK button that accepts
 * the dialog. AskMark runs it through the interaction service and returns the typed text only when
 * the dialog is accepted.
 */
#include "ui/dialogs/MarkaForm.h"

#include "desktop/Interaction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMarkaForm::TMarkaForm(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("MarkaForm"));
    resize(252, 125);

    Label1 = new QLabel(QStringLiteral("Марка"), this);
    MarkaEdit = new QLineEdit(this);
    MarkaEdit->setObjectName(QStringLiteral("MarkaEdit"));
    Label1->setBuddy(MarkaEdit);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // As the default button it is pressed by Enter in MarkaEdit, which accepts the dialog.
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* line = new QHBoxLayout;
    line->addWidget(Label1);
    line->addWidget(MarkaEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addStretch();
    layout->addLayout(buttons);
}

TMarkaForm::~TMarkaForm() = default;

std::optional<QString> AskMark(QWidget* parent) {
    TMarkaForm form(parent);
    // Any result other than Accepted, such as closing the window, gives nullopt. An accepted empty
    // text is still returned, as an empty string.
    if (platform::interaction().execDialog(&form) != QDialog::Accepted)
        return std::nullopt;
    return form.MarkaEdit->text();
}
