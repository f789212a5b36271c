#pragma once

// folivo: list reports of any dataset with preview, printing, text export and
// a small report editor, for host programs. A host is a C++ program linked
// to libarchive-platform: the dataset, the report controller, the report and
// the printer object are objects of that library, shared across the call.
// The library exports two functions under their plain names; hosts that load
// it with dlopen()/QLibrary find them with the types below.

#include <QString>

namespace platform::db {
class DataSet;
}
namespace platform::print {
class TPrevRep;
class TBandedReport;
class TPrinterObject;
} // namespace platform::print

#if defined(FOLIVO_LIBRARY)
#define FOLIVO_EXPORT __attribute__((visibility("default")))
#else
#define FOLIVO_EXPORT
#endif

extern "C" {

// Asks which fields of the open dataset to print and in which order, then
// shows the list in the preview window. `title` (cut to 255 characters) is
// the report's title. False when the dataset is closed or empty, when the
// user cancelled the choice or chose no field, or when the report failed
// (the error has then been shown); true once the report ran.
FOLIVO_EXPORT bool StandardReport(platform::db::DataSet* dataSet, const QString* title);

// Shows a host's prepared report in the preview window. `printer` holds the
// prepared pages and stays the library's printer object after the call
// (while it lives); `controller->Report` becomes `report`. True once shown.
FOLIVO_EXPORT bool ShowPreviewForm(platform::print::TPrevRep* controller,
                                   platform::print::TBandedReport* report,
                                   platform::print::TPrinterObject* printer);
}

using StandardReportFunction = bool (*)(platform::db::DataSet* dataSet, const QString* title);
using ShowPreviewFormFunction = bool (*)(platform::print::TPrevRep* controller,
                                         platform::print::TBandedReport* report,
                                         platform::print::TPrinterObject* printer);
