#pragma once

// The sheets and copies windows as the program opens them: each function
// makes the window, shows it modally through the interaction service and
// frees it; a failure while it is made or shown goes to the error window.
// Registered with the document-file object (TArchiveApplication), they are
// what "Листы (экземпляры)" of the main window opens.

class ISheetsHost;

namespace platform::db {
class Query;
}

// "Листы чертежа" over the main window's sheets query.
void ShowSheetsWindow(ISheetsHost& host, platform::db::Query* sheets);
// "Листы чертежа Н.О." of the host's current equipment drawing.
void ShowEquipmentSheetsWindow(ISheetsHost& host);
// "Экземпляры записки" of the host's current note.
void ShowNoteCopiesWindow(ISheetsHost& host);

// Registers the three windows, reading `host`, with the document-file object
// (TArchiveApplication::SetSheetsWindows). The main window does it when it
// is made; UnregisterSheetsWindows takes them back when `host` is the one
// registered (a later window may have replaced it).
void RegisterSheetsWindows(ISheetsHost* host);
void UnregisterSheetsWindows(ISheetsHost* host);
