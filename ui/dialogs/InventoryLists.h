#pragma once

// The inventory-number lists as the main window opens them ("Список инв.№ и
// наименований"): by the page the window shows, the list of that page's
// documents over the data module's inventory query (closed and read again):
//
//   page 0  notes          TInvNumb    INVNUM / NOTE    qInvNotes
//   page 1  estimates      TInvNumb    InvNum / Smeta   qInvSmets
//   page 2  drawing sets   TInvDrafts  INVNUM / DRAFT   qInvDrafts
//   page 3  equipment      TInvPosit   InvNum / Name    qInvPosit
//
// Other pages have no list. The window moves the main window's cursors
// through `host` (InventoryHost.h).

#include <memory>

class IInventoryHost;
class QWidget;
class TInvNumb;

// The list of `page`, made and bound to its query (not yet read); null for
// a page without a list or without a data module.
std::unique_ptr<TInvNumb> MakeInventoryList(int page, IInventoryHost& host, QWidget* parent = nullptr);

// Makes the list of `page`, reads its query again, shows it modally through
// the interaction service and frees it. A failure goes to the error window;
// nothing is thrown.
void ShowInventoryList(int page, IInventoryHost& host, QWidget* parent = nullptr);
