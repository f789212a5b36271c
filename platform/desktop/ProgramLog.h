#pragma once

// The program's log: a text file in the user's data folder to which the
// program writes what it cannot show to anyone (an edit given up while the
// program ends, an error caught by the event loop's safety net). One line an
// event, led by the date and time; the file never grows beyond a limit (the
// older half is dropped).

#include "PlatformExport.h"

#include <QString>

namespace platform {

// Appends one event to the log (several lines are kept together) and echoes
// it on the standard error stream. Never throws; a log that cannot be
// written is silently skipped.
PLATFORM_EXPORT void writeLog(const QString& text);

// The file the log is written to: "archive.log" in the application's data
// folder, unless another was set.
PLATFORM_EXPORT QString logFilePath();
// Sends the log to another file (an empty path restores the default).
PLATFORM_EXPORT void setLogFilePath(const QString& path);

} // namespace platform
