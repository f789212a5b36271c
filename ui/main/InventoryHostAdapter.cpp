/*
 * Lets the inventory-number lists drive the main window through IInventoryHost. The host window is
 * the form, the data module is the form's, and the current page is the notebook's index. Locate
 * picks the dataset for a cursor: builds and projects come from the data module, and the four page
 * lists come from the view's data sources. ShowMainInventoryList builds a host on the stack for
 * one call.
 */
#include "ui/main/InventoryHostAdapter.h"

#include "data/DataMod.h"
#include "db/DataSource.h"
#include "ui/dialogs/InventoryLists.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"

TMainInventoryHost::TMainInventoryHost(TMainForm& form)
    : m_form(form) {}

QWidget* TMainInventoryHost::HostWindow() const {
    return &m_form;
}

TDM* TMainInventoryHost::DataModule() const {
    return m_form.DM();
}

int TMainInventoryHost::CurrentPage() const {
    const TNotebook* notebook = m_form.View().Notebook;
    // Returns -1 when the view has no notebook.
    return notebook ? notebook->currentIndex() : -1;
}

bool TMainInventoryHost::Locate(TInventoryCursor cursor, const QString& field, const QVariant& value) {
    TDM* dm = m_form.DM();
    if (!dm)
        return false;
    const TMainView& v = m_form.View();
    auto sourceSet = [](const platform::db::DataSource* source) {
        return source ? source->dataSet() : nullptr;
    };
    platform::db::DataSet* ds = nullptr;
    switch (cursor) {
    case TInventoryCursor::Builds:
        ds = dm->qBuilds();
        break;
    case TInventoryCursor::Projects:
        ds = dm->qProjects();
        break;
    case TInventoryCursor::Notes:
        ds = sourceSet(v.DSNote);
        break;
    case TInventoryCursor::Smets:
        ds = sourceSet(v.DSSmet);
        break;
    case TInventoryCursor::Drafts:
        ds = sourceSet(v.DSDraft);
        break;
    case TInventoryCursor::Positions:
        ds = sourceSet(v.DSPos);
        break;
    }
    // False for a missing data source, a closed dataset or a value that is not found; no other
    // dataset is searched.
    return ds && ds->isActive() && ds->locate(field, value);
}

void ShowMainInventoryList(TMainForm& form) {
    TMainInventoryHost host(form);
    ShowInventoryList(host.CurrentPage(), host, &form);
}
