#pragma once

// The parameter form of the procedure journals: built from a parameter list,
// row by row, one control per item (a masked edit, a numeric edit, an edit
// with a "..." picker, a button, option buttons or a check box), each change
// written back to its item at once. OK checks the values and the list's
// rules and stays open, with a message, until they hold.

#include "reports/InPrm.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QWidget;

class TInParamsFrm : public QDialog {
    Q_OBJECT

public:
    TInParamsFrm(TInputParams& params, const QString& caption, QWidget* parent = nullptr);
    ~TInParamsFrm() override;

    // False when an item of an unknown kind made the form fail to build.
    bool IsBuilt() const { return m_built; }
    // The control of an item (the edit, button, group or check box).
    QWidget* Control(int index) const { return m_controls.value(index); }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // OK: closes with Accepted when every value reads and every rule holds.
    void OkClick();

private:
    bool Build();
    QWidget* AddItem(int index, int x, int y, int* height);
    void Store(int index, const QString& text);

    TInputParams& m_params;
    QList<QWidget*> m_controls;
    QWidget* m_panel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_built = false;
};

// Shows the form for `params` modally (through the interaction service);
// true on OK. A form that cannot be built gives false.
bool ShowInputParams(QWidget* parent, TInputParams& params, const QString& caption);
