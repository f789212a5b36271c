#pragma once

// The editable-table window: a grid of records on top, a panel of
// data-aware edits for the current record below it, a status bar, and the
// menus "Редактирование" and "Сервис". Derived windows put their edits on
// DetailPanel, give DS its dataset (or let the caller do so before showing
// the window) and extend the menu handlers, calling the base handler first.
//
// Modes. Browsing: the grid works, the detail panel is disabled and shown
// exactly when "Подробно" is ticked; "Добавить", "Изменить", "Удалить",
// "Подробно" enabled, "Сохранить" and "Отменить изменения" disabled.
// Adding or changing ("Добавить", "Изменить"): the detail panel is shown and
// enabled, the grid disabled, the items the other way round.
//
// The window cannot be closed (silently) while a data source of it edits or
// inserts. It keeps its position and size, and its grid's columns, under
// "\Software\Archive\<object name>" in the per-user store: loaded when it is
// shown, saved when it closes. Users without the right to change data
// (guests, read-only users) get the editing menu disabled.

#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/TableForm.h"

#include <memory>

class ISettings;
class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class TrDBGrid;

namespace platform::db {
class DataSource;
class Field;
} // namespace platform::db

class TBlankFrm : public TTableForm {
    Q_OBJECT

public:
    explicit TBlankFrm(QWidget* parent = nullptr);
    ~TBlankFrm() override;

    // Components (besides those of TTableForm).
    TStatusPanels* StatusBar1;

    // The search loop from the first record, or from the one after the
    // current; database errors are shown in the error window.
    void RunSearch(bool fromFirst);

    // Whether the window is adding or changing a record.
    bool IsEditing() const { return m_editing; }
    // "\Software\Archive\" + the object name.
    QString PlacementPath() const;

    // The virtual operations, in this order.
    // Called on every data change of DS (another record, a changed value).
    virtual void DataChanged(platform::db::Field* field);
    // Loads the placement from the per-user store when the window's key
    // exists there; failures are ignored.
    virtual void LoadPlacement();
    // Writes Top, Left, Width, Height and the grid's columns under `path`.
    virtual void SavePlacementTo(ISettings& settings, const QString& path);
    // Writes the placement to the per-user store.
    virtual void SavePlacement();
    virtual void EnterBrowseMode();
    // Reads Top, Left, Width, Height one by one (the present value where one
    // is missing), then the grid's columns when the grid shows DS's open dataset.
    virtual void LoadPlacementFrom(ISettings& settings, const QString& path);

public Q_SLOTS:
    virtual void NAddClick();
    virtual void NEditClick();
    virtual void NDelClick();
    virtual void NPostClick();
    virtual void NCancelClick();
    virtual void NDetailClick();
    virtual void NSearchClick();
    virtual void NRepeatSearchClick();

protected:
    // Show: opens the dataset when it is closed, loads the placement,
    // browses; without a dataset both menus are disabled. Then the rights.
    virtual void FormShow();
    // False while a data source of the window edits or inserts.
    virtual bool FormCloseQuery();
    // Unticks "Подробно" and saves the placement.
    virtual void FormClose();

    void showEvent(QShowEvent* event) override;
    // Every way of closing (accept, reject, the window's close button) comes here.
    void done(int result) override;

    // The editing column of the mode table ("Добавить", "Изменить").
    void EnterEditMode();
    // Applies the mode, the rights and the presence of a dataset to the items.
    void UpdateItems();

private:
    bool m_editing = false;
    bool m_detail = false;
    bool m_hasDataSet = true;
    bool m_editingAllowed = true;
};
