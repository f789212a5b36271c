#pragma once

// Input masks of date editors. The data module writes a date field's edit
// mask in the classic notation ("90/90/00;1;_"): three groups of digit places
// for day, month and year separated by "/", which stands for the date
// separator; "0" a digit that must be typed, "9" a digit that may stay blank;
// a leading "!" and the ";1;_" tail (keep the literals, blank shown as "_").
// Qt's own mask characters mean the reverse ("9" required, "0" optional), so
// the notation is translated, and the groups are put in the order and with the
// separator of the locale's short date format, each part two digits.

#include "PlatformExport.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace platform::widgets {

// The locale's short date format with every part two digits: "dd.MM.yy"
// (Russian), "MM/dd/yy" (US English). A format without a day, a month and a
// year gives "dd.MM.yy".
PLATFORM_EXPORT QString twoDigitDateFormat(const QLocale& locale = QLocale());

// The Qt input mask for a date edit mask in the notation above, e.g. "09.09.99;_"
// for "90/90/00;1;_" under Russian settings. Empty when `editMask` is not a
// date mask of three groups of one or two digit places.
PLATFORM_EXPORT QString dateInputMask(const QString& editMask, const QLocale& locale = QLocale());

} // namespace platform::widgets
