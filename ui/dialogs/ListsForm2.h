#pragma once

// "Листы чертежа Н.О.": the sheets of an equipment drawing, in the data
// module's sheets query (qLists2). Whenever the window is activated while
// it browses, the query is read again for the main window's current
// equipment drawing (staying on the sheet it was on when the drawing is the
// same); an activation while a sheet is added or changed (a message box
// closing) leaves the typed row alone. A new sheet belongs to the drawing
// the sheets were read for; a saved sheet is found again by LISTID.

#include "ui/dialogs/ChildListForm.h"

class ISheetsHost;

namespace platform::widgets {
class DBEdit;
}

class TListsForm2 : public TChildListForm {
    Q_OBJECT

public:
    explicit TListsForm2(ISheetsHost& host, QWidget* parent = nullptr);
    ~TListsForm2() override;

    // The equipment drawing the sheets were last read for.
    qint64 ParentKey() const override { return m_drawingId; }

    // Reads the sheets of the host's current equipment drawing; nothing
    // while a sheet is added or changed. Database errors reach the caller.
    void ReadSheets();

    platform::widgets::DBEdit* AllEdit;  // "Всего листов"
    platform::widgets::DBEdit* KodEdit;  // "Заказ"
    platform::widgets::DBEdit* LkeyEdit; // "Номер"
    platform::widgets::DBEdit* NameEdit; // "Наименование"

protected:
    void FormShow() override;
    bool event(QEvent* event) override;

private:
    ISheetsHost& m_host;
    qint64 m_drawingId = 0;
};
