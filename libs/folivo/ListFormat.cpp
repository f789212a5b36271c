#include "ListFormat.h"

#include <QLocale>

#include <cmath>

using platform::db::Decimal;
using platform::db::Field;
using platform::db::FieldType;

namespace folivo {

namespace {

const QString kSmallIntPrinted = QStringLiteral("## ##0");
const QString kSmallIntText = QStringLiteral("####0");
const QString kIntegerPrinted = QStringLiteral("## ### ##0");
const QString kIntegerText = QStringLiteral("#######0");
const QString kMoneyPrinted = QStringLiteral("### ### ### ##0.00");
const QString kMoneyText = QStringLiteral("###########0.00");

// Rounds `units` of 10^-from to 10^-to (to <= from), half away from zero.
qint64 roundTo(qint64 units, int from, int to) {
    qint64 divisor = 1;
    for (int i = to; i < from; ++i)
        divisor *= 10;
    if (divisor == 1)
        return units;
    const qint64 quotient = units / divisor;
    const qint64 rest = units % divisor;
    if (2 * std::abs(rest) >= divisor)
        return quotient + (units < 0 ? -1 : 1);
    return quotient;
}

} // namespace

ColumnKind kindOf(const Field& field) {
    switch (field.dataType()) {
    case FieldType::String:
    case FieldType::FixedChar:
        return ColumnKind::String;
    case FieldType::SmallInt:
        return ColumnKind::SmallInt;
    case FieldType::Integer:
    case FieldType::LargeInt:
        return ColumnKind::Integer;
    case FieldType::Float:
        return ColumnKind::Float;
    case FieldType::Numeric:
        return ColumnKind::Currency;
    case FieldType::Date:
        return ColumnKind::Date;
    case FieldType::DateTime:
        return ColumnKind::DateTime;
    default:
        return ColumnKind::Other;
    }
}

bool isSummed(ColumnKind kind) {
    return kind == ColumnKind::Float || kind == ColumnKind::Currency;
}

bool isRightAligned(ColumnKind kind) {
    return kind == ColumnKind::SmallInt || kind == ColumnKind::Integer || isSummed(kind);
}

int FieldWidth(const Field& field) {
    int width = 0;
    switch (kindOf(field)) {
    case ColumnKind::String:
        width = field.size() == 60 ? 45 : field.size() > 100 ? 70 : field.size();
        break;
    case ColumnKind::SmallInt:
        width = 6;
        break;
    case ColumnKind::Integer:
        width = 10;
        break;
    case ColumnKind::Float:
    case ColumnKind::Currency:
        width = 18;
        break;
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        width = 8;
        break;
    case ColumnKind::Other:
        width = int(field.asString().size());
        break;
    }
    const int label = int(field.displayLabel().size());
    return label >= width ? label : width;
}

QString formatPattern(qint64 units, int decimals, const QString& pattern, const QString& separator) {
    const int point = int(pattern.indexOf(u'.'));
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const int patternDecimals = point < 0 ? 0 : int(pattern.size()) - point - 1;
    const qint64 rounded = roundTo(units, decimals, patternDecimals);
    const bool negative = rounded < 0;
    const quint64 magnitude = negative ? quint64(-(rounded + 1)) + 1 : quint64(rounded);

    QString digits = QString::number(magnitude);
    while (digits.size() < patternDecimals + 1)
        digits.prepend(u'0');
    const QString fraction = digits.right(patternDecimals);
    QString whole = digits.left(digits.size() - patternDecimals);
    if (whole == u"0" && !integerPattern.contains(u'0'))
        whole.clear();
    const int required = int(integerPattern.count(u'0'));
    while (whole.size() < required)
        whole.prepend(u'0');

    // Digits from the right against the pattern; a separator only between two printed digits.
    QString out;
    int next = int(whole.size()) - 1;
    for (int i = int(integerPattern.size()) - 1; i >= 0 && next >= 0; --i) {
        const QChar c = integerPattern.at(i);
        if (c == u'#' || c == u'0')
            out.prepend(whole.at(next--));
        else if (c == u' ')
            out.prepend(u' ');
    }
    if (next >= 0)
        out.prepend(whole.left(next + 1));
    if (negative)
        out.prepend(u'-');
    if (patternDecimals > 0)
        out += (separator.isEmpty() ? QLocale().decimalPoint() : separator) + fraction;
    return out;
}

qint64 unitsOf(const QVariant& value) {
    if (value.isNull())
        return 0;
    if (value.userType() == qMetaTypeId<Decimal>())
        return value.value<Decimal>().rescaled(4).units;
    return qint64(std::llround(value.toDouble() * 10000.0));
}

QString formatTotal(qint64 units, const QString& point) {
    return formatPattern(units, 4, kMoneyPrinted, point);
}

QString formatValue(const Field& field, ColumnKind kind, bool forText, const QString& point) {
    const QVariant value = field.value();
    if (value.isNull())
        return QString();
    switch (kind) {
    case ColumnKind::String: {
        QString text = field.asString();
        if (!forText && text.size() >= 71)
            text.truncate(69);
        return text;
    }
    case ColumnKind::SmallInt:
        return formatPattern(value.toLongLong(), 0, forText ? kSmallIntText : kSmallIntPrinted, point);
    case ColumnKind::Integer:
        return formatPattern(value.toLongLong(), 0, forText ? kIntegerText : kIntegerPrinted, point);
    case ColumnKind::Float:
    case ColumnKind::Currency:
        return formatPattern(unitsOf(value), 4, forText ? kMoneyText : kMoneyPrinted, point);
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        const QDate date = kind == ColumnKind::Date ? value.toDate() : value.toDateTime().date();
        return date.toString(QStringLiteral("dd.MM.yy"));
    }
    case ColumnKind::Other:
        return field.asString();
    }
    return QString();
}

} // namespace folivo
