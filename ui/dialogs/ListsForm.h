#pragma once

// "Листы чертежа": the sheets of a drawing set, edited in the main window's
// sheets query (LISTS rows of one set, parameter ID), which the caller hands
// in. The window leaves that query on the sheet current when it closes.
//
// A new sheet belongs to the set the query was opened for, gets the state
// "Действующий " (0) and the focus goes to its number. A saved sheet is
// found again by LISTID. "Сервис" adds the viewing of the current sheet's
// scan (Alt+F2) and source drawing (Alt+F3). The window keeps no placement
// of its own; rights and the refused close are those of every table window.

#include "ui/dialogs/ChildListForm.h"

class QAction;

namespace platform::db {
class Query;
}

namespace platform::widgets {
class DBEdit;
class DBValueComboBox;
} // namespace platform::widgets

class TListsForm : public TChildListForm {
    Q_OBJECT

public:
    explicit TListsForm(QWidget* parent = nullptr);
    ~TListsForm() override;

    // The main window's sheets query.
    void SetSheets(platform::db::Query* sheets);
    // The set the sheets query was opened for (its parameter ID); 0 when none.
    qint64 ParentKey() const override;

    platform::widgets::DBEdit* LkeyEdit;           // "Номер"
    platform::widgets::DBValueComboBox* StatCombo; // "Состояние"
    platform::widgets::DBEdit* FormatEdit;         // "Формат"
    platform::widgets::DBEdit* IndicationEdit;     // "Обозначение"
    platform::widgets::DBEdit* NumListsEdit;       // "Количество листов"
    platform::widgets::DBEdit* NameEdit;           // "Наименование"

    QAction* NViewScan;   // "Просмотр сканированного документа" Alt+F2
    QAction* NViewSource; // "Просмотр исходного документа" Alt+F3

    void LoadPlacement() override;
    void SavePlacement() override;

public Q_SLOTS:
    void NAddClick() override;
    void NEditClick() override;
    void NViewScanClick();
    void NViewSourceClick();

private:
    // The LISTID of the current sheet; 0 (after "Выберите документ!") when
    // there is none or it is not saved yet.
    int CurrentListId();
};
