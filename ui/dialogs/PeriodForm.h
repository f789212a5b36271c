#pragma once

// The year prompt "Документы ": "Показать документы за " [year] "год". The
// edit shows the current year (from the program's clock) and takes at most
// four digits, so what OK gives is always a year or nothing.

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TPeriodForm : public QDialog {
    Q_OBJECT

public:
    explicit TPeriodForm(QWidget* parent = nullptr);
    ~TPeriodForm() override;

    // The year typed; nothing while the edit is empty.
    std::optional<int> Year() const;

    QLabel* Label1;         // "Показать документы за "
    QLineEdit* Edit1;       // the year
    QLabel* Label2;         // "год"
    QPushButton* OKBtn;     // "OK"
    QPushButton* CancelBtn; // "Отмена"
};

// Shows the prompt modally (through the interaction service): the year on
// OK, nothing when cancelled or left empty. Never throws.
std::optional<int> AskYear(QWidget* parent);
