#include "ListFormat.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>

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
    if (from <= to)
        return units;
    qint64 divisor = 1;
    for (int i = to; i < from; ++i)
        divisor *= 10;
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

namespace {

// A pattern split once: its whole part, the number of its decimals and of its required digits.
struct Pattern {
    explicit Pattern(QStringView pattern) {
        const qsizetype point = pattern.indexOf(u'.');
        integer = point < 0 ? pattern : pattern.left(point);
        decimals = point < 0 ? 0 : pattern.size() - point - 1;
        for (const QChar c : integer)
            required += c == u'0';
    }
    QStringView integer;
    qsizetype decimals = 0;
    qsizetype required = 0;
};

const Pattern kSmallIntPrintedPattern{kSmallIntPrinted};
const Pattern kSmallIntTextPattern{kSmallIntText};
const Pattern kIntegerPrintedPattern{kIntegerPrinted};
const Pattern kIntegerTextPattern{kIntegerText};
const Pattern kMoneyPrintedPattern{kMoneyPrinted};
const Pattern kMoneyTextPattern{kMoneyText};

// The digits and signs of `units` by `pattern`, appended to `out` after the
// spaces that make them `width` characters wide (see formatPattern).
void appendPattern(LineBuffer& out, qint64 units, int decimals, const Pattern& pattern, QStringView separator,
                   qsizetype width) {
    const QStringView integerPattern = pattern.integer;
    const qsizetype patternDecimals = pattern.decimals;
    const qsizetype required = pattern.required;
    const qint64 rounded = roundTo(units, decimals, int(patternDecimals));
    const bool negative = rounded < 0;
    quint64 magnitude = negative ? quint64(-(rounded + 1)) + 1 : quint64(rounded);

    // The text is written from its right end: the fraction's digits, then the
    // whole part's against the pattern. The usual patterns fit on the stack.
    const qsizetype room = 2 * (20 + integerPattern.size() + patternDecimals + required) + 2;
    char16_t local[160];
    std::unique_ptr<char16_t[]> heap;
    char16_t* buffer = local;
    if (room > qsizetype(std::size(local))) {
        heap = std::make_unique<char16_t[]>(size_t(room));
        buffer = heap.get();
    }
    char16_t* const end = buffer + room;
    char16_t* text = end;
    for (qsizetype i = 0; i < patternDecimals; ++i) {
        *--text = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    }
    char16_t* const fraction = text;
    // The whole part's digits; none for a zero the pattern does not require.
    qsizetype wholeCount = 0;
    char16_t* const wholeEnd = text - 1; // the digits of the whole part, lowest first, leftwards from here
    char16_t* digit = wholeEnd;
    while (magnitude != 0) {
        *digit-- = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        ++wholeCount;
    }
    while (wholeCount < required) {
        *digit-- = u'0';
        ++wholeCount;
    }
    // Laid against the pattern from the right, leftwards of the digits (the
    // room holds both); a separator only between two printed digits.
    char16_t* const wholeStop = digit + 1;
    char16_t* put = wholeStop;
    qsizetype next = 0;
    for (qsizetype i = integerPattern.size() - 1; i >= 0 && next < wholeCount; --i) {
        const char16_t c = integerPattern.utf16()[i];
        if (c == u'#' || c == u'0')
            *--put = wholeEnd[-next++];
        else if (c == u' ')
            *--put = u' ';
    }
    while (next < wholeCount)
        *--put = wholeEnd[-next++];
    if (negative)
        *--put = u'-';
    const qsizetype wholeLength = wholeStop - put;
    const qsizetype length = wholeLength + (patternDecimals > 0 ? separator.size() + patternDecimals : 0);
    out.appendSpaces(width - length);
    out.append(put, wholeLength);
    if (patternDecimals > 0) {
        out.append(separator);
        out.append(fraction, patternDecimals);
    }
}

// The year, month and day of a Julian day number on the proleptic Gregorian
// calendar QDate counts by; integer arithmetic on 400-year eras, without the
// calendar's general machinery.
void civilOfJulianDay(qint64 julianDay, qint64& year, int& month, int& day) {
    const qint64 z = julianDay - 1721120; // days from 0000-03-01
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097; // [0, 146096]
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;           // [0, 399]
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100); // from March 1
    const qint64 shifted = (5 * dayOfYear + 2) / 153;                                        // March = 0
    day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Appends "dd.MM.yy" of `date`; the common years without building a format.
void appendShortDate(LineBuffer& out, QDate date) {
    qint64 year = 0;
    int month = 0, day = 0;
    if (date.isValid())
        civilOfJulianDay(date.toJulianDay(), year, month, day);
    if (year <= 0) {
        out.append(date.toString(QStringLiteral("dd.MM.yy")));
        return;
    }
    const char16_t text[8] = {char16_t(u'0' + day / 10),        char16_t(u'0' + day % 10),   u'.',
                              char16_t(u'0' + month / 10),      char16_t(u'0' + month % 10), u'.',
                              char16_t(u'0' + year % 100 / 10), char16_t(u'0' + year % 10)};
    out.append(text, 8);
}

// The value of a summed column, as unitsOf, from a value known not to be null.
qint64 unitsOfPresent(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return static_cast<const Decimal*>(value.constData())->rescaled(4).units;
    return qint64(std::llround(value.toDouble() * 10000.0));
}

// An integer column's value without the general conversion for the common types.
qint64 integerOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(value.constData());
    case QMetaType::Int:
        return *static_cast<const int*>(value.constData());
    default:
        return value.toLongLong();
    }
}

} // namespace

QString formatPattern(qint64 units, int decimals, const QString& pattern, const QString& separator) {
    LineBuffer out;
    const QString point =
        separator.isEmpty() && pattern.contains(u'.') ? QLocale().decimalPoint() : separator;
    appendPattern(out, units, decimals, Pattern(pattern), point, 0);
    return out.toString();
}

qint64 unitsOf(const QVariant& value) {
    if (value.isNull())
        return 0;
    return unitsOfPresent(value);
}

QString formatTotal(qint64 units, const QString& point) {
    return formatPattern(units, 4, kMoneyPrinted, point);
}

QString formatValue(const Field& field, ColumnKind kind, bool forText, const QString& point) {
    LineBuffer out;
    appendValue(out, field, field.value(), kind, forText, point.isEmpty() ? QLocale().decimalPoint() : point);
    return out.toString();
}

qint64 appendValue(LineBuffer& out, const Field& field, const QVariant& value, ColumnKind kind, bool forText,
                   QStringView point, int width) {
    if (value.isNull()) {
        out.appendSpaces(width);
        return 0;
    }
    const qsizetype start = out.size();
    qint64 units = 0;
    switch (kind) {
    case ColumnKind::String: {
        // A string field's text is its value as it stands; read in place when the value holds a string.
        const bool isString = value.typeId() == QMetaType::QString;
        const QString converted = isString ? QString() : value.toString();
        const QStringView text =
            isString ? QStringView(*static_cast<const QString*>(value.constData())) : converted;
        appendText(out, text, forText, width);
        return 0;
    }
    case ColumnKind::SmallInt:
        appendPattern(out, integerOf(value), 0, forText ? kSmallIntTextPattern : kSmallIntPrintedPattern,
                      point, width);
        return 0;
    case ColumnKind::Integer:
        appendPattern(out, integerOf(value), 0, forText ? kIntegerTextPattern : kIntegerPrintedPattern, point,
                      width);
        return 0;
    case ColumnKind::Float:
    case ColumnKind::Currency:
        units = unitsOfPresent(value);
        appendPattern(out, units, 4, forText ? kMoneyTextPattern : kMoneyPrintedPattern, point, width);
        return units;
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        if (value.typeId() == QMetaType::QDate)
            appendShortDate(out, *static_cast<const QDate*>(value.constData()));
        else
            appendShortDate(out, kind == ColumnKind::Date ? value.toDate() : value.toDateTime().date());
        break;
    case ColumnKind::Other:
        out.append(field.asString());
        break;
    }
    // The left-aligned kinds: spaces after the text.
    out.appendSpaces(width - (out.size() - start));
    return units;
}

void appendText(LineBuffer& out, QStringView text, bool forText, int width) {
    if (!forText && text.size() >= 71)
        text = text.left(69);
    out.append(text);
    out.appendSpaces(width - text.size());
}

void LineBuffer::grow(qsizetype count) {
    const qsizetype used = size();
    const qsizetype capacity = std::max<qsizetype>(2 * (m_limit - m_data), used + count);
    auto heap = std::make_unique<char16_t[]>(size_t(capacity));
    std::memcpy(heap.get(), m_data, size_t(used) * sizeof(char16_t));
    m_heap = std::move(heap);
    m_data = m_heap.get();
    m_end = m_data + used;
    m_limit = m_data + capacity;
}

} // namespace folivo
