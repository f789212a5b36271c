#pragma once

// The search dialog of the equipment positions: one line for the position
// sought, which turns typed letters into lower case.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TSearchDraft2Form : public QDialog {
    Q_OBJECT

public:
    explicit TSearchDraft2Form(QWidget* parent = nullptr);
    ~TSearchDraft2Form() override;

    void SetText(const QString& text);
    QString Text() const;

    QLabel* Label1;       // "Позиция"
    QLineEdit* TextEdit;  // at most 25 characters
    QPushButton* BitBtn1; // "&ОК"
    QPushButton* BitBtn2; // "Отмен&а"

protected:
    void showEvent(QShowEvent* event) override;
};
