#pragma once

// "  О Программе": the program's icon, its name and version, and "OK".

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    QLabel* ProgramIcon;
    QLabel* ProductName; // "Тессарон"
    QLabel* Version;     // "Версия 2.2.14"
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the box modally through the interaction service.
void ShowAbout(QWidget* parent);
