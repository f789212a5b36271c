#pragma once

// What the library keeps for the whole process: the printer object that
// holds the prepared pages (the host's once it handed one over and while it
// lives, else the library's own) and the report editor once made.

#include "print/ReportEngine.h"

#include <exception>

namespace folivo {

class TREditForm;

platform::print::TPrinterObject* libraryPrinter();
void setLibraryPrinter(platform::print::TPrinterObject* printer);

TREditForm& reportEditor();

// Shows a caught error through the utility library's error message
// (nothing for the silent abort).
void showError(std::exception_ptr error, const QString& headline = QString());

} // namespace folivo
