#pragma once

// The mark prompt: "Марка" and one edit, for the journal of a project's
// drawing sets by object mark.

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TMarkaForm : public QDialog {
    Q_OBJECT

public:
    explicit TMarkaForm(QWidget* parent = nullptr);
    ~TMarkaForm() override;

    QLabel* Label1;       // "Марка"
    QLineEdit* MarkaEdit; // the mark
    QPushButton* OKBtn;   // "OK"
};

// Shows the prompt modally (through the interaction service): the mark typed
// on OK, nothing when the window was closed.
std::optional<QString> AskMark(QWidget* parent);
