/*
 * Builds the orders panel in code. It creates the five editors and three buttons as named children
 * of the frame, limits the two number fields to a fixed width, and places everything in a
 * six-column grid layout with the buttons in the last row.
 */
#include "ui/main/PrikazPanel.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TPrikazPanel::TPrikazPanel(QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("PrikazPanel"));
    setFrameShape(QFrame::StyledPanel);

    Id = new QLineEdit(this);
    Id->setObjectName(QStringLiteral("Id"));
    Id->setReadOnly(true);
    // Read-only and focused only by clicking, so Tab skips it.
    Id->setFocusPolicy(Qt::ClickFocus);
    Num = new QLineEdit(this);
    Num->setObjectName(QStringLiteral("Num"));
    Date = new QDateEdit(this);
    Date->setObjectName(QStringLiteral("Date"));
    Date->setCalendarPopup(true);
    // Starts at the system date; the orders page later sets the form's Today on Add, or when a row
    // has no date.
    Date->setDate(QDate::currentDate());
    Name = new QLineEdit(this);
    Name->setObjectName(QStringLiteral("Name"));
    Content = new QPlainTextEdit(this);
    Content->setObjectName(QStringLiteral("Content"));
    // Tab moves focus out of the content editor instead of inserting a tab character.
    Content->setTabChangesFocus(true);
    AddBtn = new QPushButton(QStringLiteral("Добавить"), this);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    const QFontMetrics metrics(font());
    // The width of ten zeros in the panel's font plus 16 pixels, shared by both number fields.
    const int numberWidth = metrics.horizontalAdvance(QStringLiteral("0000000000")) + 16;
    Id->setMaximumWidth(numberWidth);
    Num->setMaximumWidth(numberWidth);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The buddy ties each caption to its editor, so a shortcut in the caption would focus that
        // editor.
        label->setBuddy(buddy);
        return label;
    };
    grid->addWidget(caption(QStringLiteral("ID"), Id), 0, 0);
    grid->addWidget(Id, 0, 1);
    grid->addWidget(caption(QStringLiteral("Номер"), Num), 0, 2);
    grid->addWidget(Num, 0, 3);
    grid->addWidget(caption(QStringLiteral("Дата"), Date), 0, 4);
    grid->addWidget(Date, 0, 5);
    grid->addWidget(caption(QStringLiteral("Название"), Name), 1, 0);
    // Name spans columns 1 to 5 of row 1; Content spans all six columns of row 2.
    grid->addWidget(Name, 1, 1, 1, 5);
    grid->addWidget(Content, 2, 0, 1, 6);
    auto* buttons = new QHBoxLayout;
    // The stretch pushes the three buttons to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(AddBtn);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 3, 0, 1, 6);
    // Column 5 (the date and the right end of the spans) takes any extra width, and row 2
    // (Content) any extra height.
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(2, 1);
}
