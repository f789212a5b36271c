#pragma once

// Edits nobody posted when the program has to end without asking (a signal
// from the system): each is cancelled, and what the clerk had typed goes to
// the program's log so that it can be entered again.

#include <QString>

namespace platform::db {
class Database;
}

// Cancels every dataset of the database that is in edit or insert state (a
// keyed dataset is armed for it first) and writes its name, state and every
// field's value to the program's log, the changed ones marked "*" (with the
// value they had). Never throws. Returns the number of edits given up.
int GiveUpPendingEdits(platform::db::Database& database, const QString& reason);
