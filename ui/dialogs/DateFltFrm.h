#pragma once

// The date filter "Условия отбора" that the journals and lists ask before
// they fill: "Дата поступления" with two dates, "Все" (no date condition),
// and a hidden "Дата закрытия" row. Its state lives under
// "\Software\Archive\DateFlt" (CB1, CB2, CBAll as 0/1; D11, D12 as date
// values, 0 for an empty edit): read when the window is shown, written when
// it closes, whatever the result. Store failures are ignored.

#include <QDate>
#include <QDialog>
#include <QString>

class QCheckBox;
class QPushButton;
class TDEdit;

class TDateFltFrm : public QDialog {
    Q_OBJECT

public:
    explicit TDateFltFrm(QWidget* parent = nullptr);
    ~TDateFltFrm() override;

    static QString RegistryKey();

    // A date edit's date as its text reads (an edit not yet left counts), or
    // an invalid date when it is empty or incomplete.
    static QDate EditDate(const TDEdit* edit);

    QCheckBox* CB1;   // "Дата поступления"
    TDEdit* D11;      // "с"
    TDEdit* D12;      // "по"
    QCheckBox* CBAll; // "Все"
    QCheckBox* CB2;   // "Дата закрытия" (hidden with its dates)
    TDEdit* D21;
    TDEdit* D22;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadState();
    void SaveState();
};

// What the filter gave: accepted is false when it was cancelled or closed.
// With "Все" there is no date condition; otherwise from/to are the bounds
// (an invalid date is an open end) and fromText/toText the edits' texts.
struct DateFilterChoice {
    bool accepted = false;
    bool all = false;
    QDate from, to;
    QString fromText, toText;
};

// Shows the filter modally through the interaction service.
DateFilterChoice AskDateFilter(QWidget* parent);
