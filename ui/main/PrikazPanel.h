#pragma once

// The orders panel (PrikazPanel) of the page "Приказы": plain editors the
// window fills from the orders grid and reads back on "OK". Unlike the
// detail panels it is visible and enabled from the start.

#include <QFrame>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TPrikazPanel : public QFrame {
    Q_OBJECT

public:
    explicit TPrikazPanel(QWidget* parent = nullptr);

    QLineEdit* Id;           // "ID", read-only
    QLineEdit* Num;          // "Номер"
    QDateEdit* Date;         // "Дата", a date picker
    QLineEdit* Name;         // "Название"
    QPlainTextEdit* Content; // the order's content
    QPushButton* AddBtn;     // "Добавить"
    QPushButton* OkBtn;      // "OK"
    QPushButton* CancelBtn;  // "Cancel"
};
