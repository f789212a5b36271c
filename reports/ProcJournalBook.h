#pragma once

// The spreadsheet a procedure journal is written into: the caption and date in
// the first row, the column names in the second (repeated on every printed
// page), the rows below; landscape with the grid printed, as the other
// journals.

#include "reports/URepCall.h"

// Writes `table` to `path` (.xlsx). False with `error` set when it cannot;
// no file is left then.
bool WriteProcJournalBook(const TJournalTable& table, const QString& path, QString* error);
