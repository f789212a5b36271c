#include "ListFormat.h"

#include <QDate>
#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>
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

void append(LineBuffer& out, const char16_t* text, qsizetype size) {
    out.append(text, size);
}

void append(LineBuffer& out, QStringView text) {
    out.append(text.utf16(), text.size());
}

// The digits and signs of `units` by `pattern`, appended to `out` (see formatPattern).
void appendPattern(LineBuffer& out, qint64 units, int decimals, const Pattern& pattern,
                   QStringView separator) {
    const QStringView integerPattern = pattern.integer;
    const qsizetype patternDecimals = pattern.decimals;
    const qsizetype required = pattern.required;
    const qint64 rounded = roundTo(units, decimals, int(patternDecimals));
    const bool negative = rounded < 0;
    quint64 magnitude = negative ? quint64(-(rounded + 1)) + 1 : quint64(rounded);

    // The digits from the lowest: first the fraction's, then the whole part's.
    QVarLengthArray<char16_t, 64> digitBuffer(
        std::max<qsizetype>(20, patternDecimals + std::max<qsizetype>(1, required)));
    char16_t* const digits = digitBuffer.data();
    qsizetype count = 0;
    do {
        digits[count++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count < patternDecimals + 1)
        digits[count++] = u'0';
    char16_t* const whole = digits + patternDecimals;
    qsizetype wholeCount = count - patternDecimals;
    if (wholeCount == 1 && whole[0] == u'0' && required == 0)
        wholeCount = 0;
    while (wholeCount < required)
        whole[wholeCount++] = u'0';

    // Digits from the right against the pattern; a separator only between two printed digits.
    QVarLengthArray<char16_t, 64> textBuffer(integerPattern.size() + wholeCount + 1);
    char16_t* const end = textBuffer.data() + textBuffer.size();
    char16_t* text = end;
    qsizetype next = 0;
    for (qsizetype i = integerPattern.size() - 1; i >= 0 && next < wholeCount; --i) {
        const char16_t c = integerPattern.utf16()[i];
        if (c == u'#' || c == u'0')
            *--text = whole[next++];
        else if (c == u' ')
            *--text = u' ';
    }
    while (next < wholeCount)
        *--text = whole[next++];
    if (negative)
        *--text = u'-';
    append(out, text, end - text);
    if (patternDecimals > 0) {
        append(out, separator);
        std::reverse(digits, digits + patternDecimals);
        append(out, digits, patternDecimals);
    }
}

// Appends "dd.MM.yy" of `date`; the common years without building a format.
void appendShortDate(LineBuffer& out, QDate date) {
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year <= 0) {
        append(out, date.toString(QStringLiteral("dd.MM.yy")));
        return;
    }
    const char16_t text[8] = {char16_t(u'0' + day / 10),        char16_t(u'0' + day % 10),   u'.',
                              char16_t(u'0' + month / 10),      char16_t(u'0' + month % 10), u'.',
                              char16_t(u'0' + year % 100 / 10), char16_t(u'0' + year % 10)};
    append(out, text, 8);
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
    appendPattern(out, units, decimals, Pattern(pattern), point);
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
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
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
}

qint64 appendValue(LineBuffer& out, const Field& field, const QVariant& value, ColumnKind kind, bool forText,
                   QStringView point) {
    if (value.isNull())
        return 0;
    switch (kind) {
    case ColumnKind::String: {
        // A string field's text is its value as it stands; read in place when the value holds a string.
        const bool isString = value.typeId() == QMetaType::QString;
        const QString converted = isString ? QString() : value.toString();
        const QStringView text =
            isString ? QStringView(*static_cast<const QString*>(value.constData())) : converted;
        append(out, !forText && text.size() >= 71 ? text.left(69) : text);
        return 0;
    }
    case ColumnKind::SmallInt:
        appendPattern(out, integerOf(value), 0, forText ? kSmallIntTextPattern : kSmallIntPrintedPattern,
                      point);
        return 0;
    case ColumnKind::Integer:
        appendPattern(out, integerOf(value), 0, forText ? kIntegerTextPattern : kIntegerPrintedPattern,
                      point);
        return 0;
    case ColumnKind::Float:
    case ColumnKind::Currency: {
        const qint64 units = unitsOfPresent(value);
        appendPattern(out, units, 4, forText ? kMoneyTextPattern : kMoneyPrintedPattern, point);
        return units;
    }
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        if (value.typeId() == QMetaType::QDate)
            appendShortDate(out, *static_cast<const QDate*>(value.constData()));
        else
            appendShortDate(out, kind == ColumnKind::Date ? value.toDate() : value.toDateTime().date());
        return 0;
    case ColumnKind::Other:
        append(out, field.asString());
        return 0;
    }
    return 0;
}

} // namespace folivo
