#pragma once

// How the list report prints the values of a dataset's fields: the kinds it
// knows, the column widths and the number and date patterns.

#include "db/Field.h"

#include <QString>
#include <QVarLengthArray>
#include <QVariant>

namespace folivo {

enum class ColumnKind { String, SmallInt, Integer, Float, Currency, Date, DateTime, Other };

ColumnKind kindOf(const platform::db::Field& field);
bool isSummed(ColumnKind kind);
bool isRightAligned(ColumnKind kind);

// The column's width in characters: from the kind (a string takes its
// declared size, 45 for 60, 70 over 100; "other" the current value's text),
// widened to the display label when that is at least as long.
int FieldWidth(const platform::db::Field& field);

// Formats `units` (a number counted in 10^-decimals) by a pattern of "#"
// (optional digit), "0" (required digit), " " (group separator, printed only
// between printed digits) and "." (`point`: by default the locale's decimal separator).
QString formatPattern(qint64 units, int decimals, const QString& pattern, const QString& point = QString());

// The value of a summed column in ten-thousandths, rounded half away from zero.
qint64 unitsOf(const QVariant& value);

// The value's text by the column kind, for the printed list (`forText`
// false) or the text file and editor (true). A null value is empty.
// `point` is the decimal separator (empty: the locale's).
QString formatValue(const platform::db::Field& field, ColumnKind kind, bool forText,
                    const QString& point = QString());

// A line being built: characters appended without a string's checks.
using LineBuffer = QVarLengthArray<char16_t, 512>;

// formatValue of `value` (the field's current value) appended to `out`; `point`
// is the decimal separator. Gives unitsOf the value for a summed kind, else 0.
qint64 appendValue(LineBuffer& out, const platform::db::Field& field, const QVariant& value, ColumnKind kind,
                   bool forText, QStringView point);

// A total in ten-thousandths as the totals line prints it.
QString formatTotal(qint64 units, const QString& point = QString());

} // namespace folivo
