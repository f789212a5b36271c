#pragma once

// The employees' debts as a spreadsheet file: the sheet of TDolgSotrForm
// written cell by cell with its page setup, then opened in the desktop.

#include <QString>

class QWidget;
struct TDebtsSheet;

// Writes the sheet to `path` (.xlsx). False with `error` set when it cannot;
// no file is left then.
bool WriteDebtsBook(const TDebtsSheet& sheet, const QString& path, QString* error);

// Writes the sheet into the journals' folder under a new name and opens it;
// a failure ends in the error window. The debts window's "Печать".
bool SaveAndOpenDebtsBook(const TDebtsSheet& sheet, QWidget* parent);
