#pragma once

// The main window as the inventory-number lists move it: its data module,
// the page it shows, and its builds, projects and page lists, whose
// cascades follow each locate.
//
// ShowMainInventoryList is the window's "Список инв.№ и наименований": the
// list of the page shown (ui/dialogs/InventoryLists.h), modal.

#include "ui/dialogs/InventoryHost.h"

class TMainForm;

class TMainInventoryHost : public IInventoryHost {
public:
    explicit TMainInventoryHost(TMainForm& form);

    QWidget* HostWindow() const override;
    TDM* DataModule() const override;
    int CurrentPage() const override;
    bool Locate(TInventoryCursor cursor, const QString& field, const QVariant& value) override;

private:
    TMainForm& m_form;
};

// Opens the inventory-number list of the page the window shows; nothing for
// a page without one. Never throws.
void ShowMainInventoryList(TMainForm& form);
