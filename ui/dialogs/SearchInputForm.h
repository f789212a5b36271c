#pragma once

// The input dialog of the grid search: one line for the value sought, which
// turns typed letters into lower case. The check box and the drawing-set
// edits are hidden unless a caller shows them.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TSearchInputForm : public QDialog {
    Q_OBJECT

public:
    explicit TSearchInputForm(QWidget* parent = nullptr);
    ~TSearchInputForm() override;

    // The most characters TextEdit takes (25 until a caller sets another).
    void SetMaxLength(int length);
    void SetText(const QString& text);
    QString Text() const;

    QLineEdit* TextEdit;
    QCheckBox* CheckBox1; // "&Поиск подстроки"
    QLabel* Label3;       // "Для чертежей:"
    QLabel* Label1;       // "Вид"
    QLabel* Label2;       // "Марка"
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QPushButton* BitBtn1; // "&ОК"
    QPushButton* BitBtn2; // "Отмен&а"

protected:
    void showEvent(QShowEvent* event) override;
};
