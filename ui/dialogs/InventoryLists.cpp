/*
 * Chooses and builds the inventory-number window for a main-window page. MakeInventoryList picks
 * the class, names the number and name fields, and binds DS to the data module's query for that
 * page. ShowInventoryList reads that query again, shows the window modally, unbinds it, and turns
 * any exception into the error window.
 */
#include "ui/dialogs/InventoryLists.h"

#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/InvNumb.h"
#include "ui/dialogs/InventoryHost.h"

// Returns null before anything is made when the host has no data module.
std::unique_ptr<TInvNumb> MakeInventoryList(int page, IInventoryHost& host, QWidget* parent) {
    TDM* dm = host.DataModule();
    if (!dm)
        return nullptr;
    std::unique_ptr<TInvNumb> form;
    TRQuery* query = nullptr;
    switch (page) {
    case 0:
        form = std::make_unique<TInvNumb>(host, parent);
        form->SetNumberField(QStringLiteral("INVNUM"));
        form->SetNameField(QStringLiteral("NOTE"));
        query = dm->qInvNotes();
        break;
    case 1:
        form = std::make_unique<TInvNumb>(host, parent);
        form->SetNumberField(QStringLiteral("InvNum"));
        form->SetNameField(QStringLiteral("Smeta"));
        query = dm->qInvSmets();
        break;
    case 2:
        form = std::make_unique<TInvDrafts>(host, parent);
        form->SetNumberField(QStringLiteral("INVNUM"));
        form->SetNameField(QStringLiteral("DRAFT"));
        query = dm->qInvDrafts();
        break;
    case 3:
        form = std::make_unique<TInvPosit>(host, parent);
        form->SetNumberField(QStringLiteral("InvNum"));
        form->SetNameField(QStringLiteral("Name"));
        query = dm->qInvPosit();
        break;
    default:
        return nullptr;
    }
    // DS points at the data module's query; ShowInventoryList unbinds it once the dialog closes.
    form->DS->setDataSet(query);
    return form;
}

void ShowInventoryList(int page, IInventoryHost& host, QWidget* parent) {
    try {
        std::unique_ptr<TInvNumb> form = MakeInventoryList(page, host, parent);
        if (!form)
            return;
        platform::db::DataSet* query = form->DS->dataSet();
        // The query is closed and then opened, so the list is read from the database even if it
        // was already open.
        query->close();
        query->open();
        platform::interaction().execDialog(form.get());
        form->DS->setDataSet(nullptr);
    } catch (...) {
        // Every exception, of any type, ends here, so the caller never sees one.
        ShowErrorWindow(QStringLiteral("Archive"),
                        QStringLiteral("Произошла ошибка в окне инвентарных номеров"),
                        ErrorMessage(std::current_exception()));
    }
}
