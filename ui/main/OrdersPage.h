#pragma once

// The orders page ("Приказы", debug mode only): the orders panel's editors
// show the order clicked in the grid; "Добавить" empties them for a new
// order, "Cancel" shows the current row again, "OK" writes the order
// (TDM::InsertOrder or UpdateOrder) and reads the list again. After an
// insert the panel works on the new order, so that a second "OK" changes it
// instead of adding it twice. Without debug mode the buttons are disabled.

#include <QObject>

class TMainForm;

class TOrdersPage : public QObject {
    Q_OBJECT

public:
    explicit TOrdersPage(TMainForm& form);

    // The ID of the order being edited; 0 for a new one.
    int OrderId() const { return m_id; }

    void RowClicked();
    void AddClick();
    void OkClick();
    void CancelClick();

private:
    void ShowCurrent();

    TMainForm& m_form;
    int m_id = 0;
};
