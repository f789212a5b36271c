/*
 * Builds the fixed-size search input dialog. It has a text edit that lower-cases its input, a
 * substring check box that starts ticked, and a grid of drawing-set labels and edits that starts
 * hidden. OK and Cancel close it through accept and reject. A caller may set the length limit and
 * the text before showing it and reads Text afterwards. Each show centres the dialog and selects
 * the whole text.
 */
#include "ui/dialogs/SearchInputForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

namespace {

// Turns what is typed or pasted into lower case.
class LowerCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // Lowering follows the current locale. A lowering that would change the length is dropped
        // and the text stays as typed. No input is ever rejected.
        const QString lower = QLocale().toLower(input);
        if (lower.size() == input.size())
            input = lower;
        return Acceptable;
    }
};

} // namespace

// With only the title hint among the custom hints, the window asks for a title bar without system
// buttons.
TSearchInputForm::TSearchInputForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("SearchInputForm"));
    setWindowTitle(QStringLiteral("Введите  значение для поиска:"));

    TextEdit = new QLineEdit(this);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    TextEdit->setValidator(new LowerCaseValidator(TextEdit));
    TextEdit->setMaxLength(25);

    CheckBox1 = new QCheckBox(QStringLiteral("&Поиск подстроки"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    // The box never takes the focus, and a click on it hands the focus back to the edit so typing
    // goes on there. TextEdit as the context object ends the connection when the edit is
    // destroyed.
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    connect(CheckBox1, &QCheckBox::clicked, TextEdit, [this] { TextEdit->setFocus(); });

    Label3 = new QLabel(QStringLiteral("Для чертежей:"), this);
    Label1 = new QLabel(QStringLiteral("Вид"), this);
    Label2 = new QLabel(QStringLiteral("Марка"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    // Hidden widgets take no room in the layout, so the dialog stays small until a caller shows
    // them.
    for (QWidget* w :
         {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
          static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3)})
        w->setVisible(false);

    BitBtn1 = new QPushButton(QStringLiteral("&ОК"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Отмен&а"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* drawings = new QGridLayout;
    // The heading spans both columns, and each label sits to the left of its edit.
    drawings->addWidget(Label3, 0, 0, 1, 2);
    drawings->addWidget(Label1, 1, 0);
    drawings->addWidget(Edit2, 1, 1);
    drawings->addWidget(Label2, 2, 0);
    drawings->addWidget(Edit3, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TextEdit);
    layout->addWidget(CheckBox1);
    layout->addLayout(drawings);
    layout->addLayout(buttons);
    // A fixed border: the dialog keeps the size of its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // This is set after the layout is built. Under the fixed size constraint it sets the least
    // width of the whole dialog.
    TextEdit->setMinimumWidth(260);
}

TSearchInputForm::~TSearchInputForm() = default;

void TSearchInputForm::SetMaxLength(int length) {
    // QLineEdit cuts any text already longer than the new limit down to it.
    TextEdit->setMaxLength(length);
}

void TSearchInputForm::SetText(const QString& text) {
    TextEdit->setText(text);
}

QString TSearchInputForm::Text() const {
    return TextEdit->text();
}

void TSearchInputForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Focus and full selection are set on every show, so the first key typed replaces a value
    // given by SetText.
    TextEdit->setFocus();
    TextEdit->selectAll();
}
