/*
 * Builds a dialog of fixed size with a labelled line edit and OK / Cancel buttons. A validator
 * lower-cases whatever enters the edit. Each time the dialog is shown, it centres itself on its
 * screen and selects the edit's text, so typing replaces a value set by SetText.
 */
#include "ui/dialogs/SearchDraft2Form.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Turns what is typed or pasted into lower case.
class LowerCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // Lower-casing follows the current locale. When it would change the string's length, the
        // input is kept as typed, and no input is ever refused.
        const QString lower = QLocale().toLower(input);
        if (lower.size() == input.size())
            input = lower;
        return Acceptable;
    }
};

} // namespace

// With CustomizeWindowHint and only the title hint, the window asks for a title bar without the
// system buttons.
TSearchDraft2Form::TSearchDraft2Form(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("SearchDraft2Form"));
    setWindowTitle(QStringLiteral("Введите значение для поиска"));

    Label1 = new QLabel(QStringLiteral("Позиция"), this);
    TextEdit = new QLineEdit(this);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    TextEdit->setValidator(new LowerCaseValidator(TextEdit));
    TextEdit->setMaxLength(25);
    TextEdit->setMinimumWidth(200);
    Label1->setBuddy(TextEdit);

    BitBtn1 = new QPushButton(QStringLiteral("&ОК"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // OK is the default button, so Enter in the edit accepts. Cancel is not auto-default, so
    // giving it the focus does not make Enter press it.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Отмен&а"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* line = new QHBoxLayout;
    line->addWidget(Label1);
    line->addWidget(TextEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addLayout(buttons);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TSearchDraft2Form::~TSearchDraft2Form() = default;

void TSearchDraft2Form::SetText(const QString& text) {
    TextEdit->setText(text);
}

QString TSearchDraft2Form::Text() const {
    return TextEdit->text();
}

void TSearchDraft2Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog is centred on its own screen, or on the primary screen when it has none. The
    // frame geometry is used so that the title bar is counted in the centring.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    TextEdit->setFocus();
    TextEdit->selectAll();
}
