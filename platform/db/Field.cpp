/*
 * Converts the values that users and code supply into what each field type holds, and formats them
 * back to text. convertTo is the single conversion path, used by Field::setValue and convertValue.
 * It throws DataSetError for text that does not parse and for numbers outside the type's range,
 * naming the field in range refusals when a label is known. NUMERIC values are held as Decimal,
 * 64-bit units at a decimal scale, and are rescaled with half-away-from-zero rounding. Dates are
 * read in several formats derived from the current locale. asString and displayText format values
 * with that locale or with a field's display format, and a Field reads and writes its value
 * through its DataSet.
 */
#include "db/Field.h"

#include "db/DataSet.h"
#include "db/Errors.h"
#include "db/Win1251.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace platform::db {

namespace {

// 10^18 is the largest power of ten that fits in qint64; tryRescale refuses any step above 18
// before calling this.
qint64 pow10(int n) {
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

QString typeError(const QVariant& value, const QString& what) {
    return QStringLiteral("'%1' не является %2").arg(value.toString(), what);
}

bool parseDouble(QString text, double* out) {
    text = text.trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    *out = text.toDouble(&ok);
    return ok;
}

// Two-digit years: this century up to 49, the last one from 50 (Qt reads
// "yy" as 19yy).
QDate placeCentury(const QDate& d) {
    // Example: Qt reads "05" as 1905, and yy = 5 gives 2005; "75" gives 1975 and stays there.
    const int yy = d.year() % 100;
    return QDate(yy < 50 ? 2000 + yy : 1900 + yy, d.month(), d.day());
}

struct DateFormat {
    QString format;
    bool twoDigitYear;
};

// A date format with the day and the month of one or two digits and the
// year written as `year` ("yyyy" or "yy"); literal parts stay as they are.
QString relaxedFormat(const QString& format, const QString& year) {
    // Example: "dd.MM.yyyy" with year "yy" gives "d.M.yy". Runs of three or more letters, such as
    // "MMM" or "dddd", and one- or three-letter runs of y are copied unchanged. An unterminated
    // quote copies the rest of the format.
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            const qsizetype end = format.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? format.size() : end + 1;
            out += format.mid(i, stop - i);
            i = stop;
            continue;
        }
        // The length of the run of one letter decides how that letter is rewritten.
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == u'd' && run <= 2)
            out += u'd';
        else if (c == u'M' && run <= 2)
            out += u'M';
        else if (c == u'y' && (run == 2 || run == 4))
            out += year;
        else
            out += format.mid(i, run);
        i += run;
    }
    return out;
}

// Whether the month comes before the day in a date format.
bool monthFirst(const QString& format) {
    // A quote toggles literal mode, so letters inside quotes are ignored. A format with neither
    // letter counts as day first.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'M')
            return true;
        else if (!quoted && c == u'd')
            return false;
    }
    return false;
}

// The formats a date is read in: ISO; the short format of the locale in
// force (the one dates are shown in), with the year in four or two digits;
// the Russian day.month.year always; and day/month/year with slashes unless
// the locale puts the month first.
QList<DateFormat> dateFormats() {
    // The list is rebuilt on every call, so a change of locale takes effect at the next parse.
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    QList<DateFormat> formats{{QStringLiteral("yyyy-MM-dd"), false}};
    // add skips a format already in the list, so a format that occurs twice is tried once, with
    // the twoDigitYear flag of its first entry.
    auto add = [&formats](const QString& format, bool twoDigitYear) {
        for (const DateFormat& f : formats)
            if (f.format == format)
                return;
        formats.append({format, twoDigitYear});
    };
    // The short format counts as a two-digit-year format when it has yy but not yyyy.
    add(shortFormat,
        shortFormat.contains(QLatin1String("yy")) && !shortFormat.contains(QLatin1String("yyyy")));
    add(relaxedFormat(shortFormat, QStringLiteral("yyyy")), false);
    add(relaxedFormat(shortFormat, QStringLiteral("yy")), true);
    add(QStringLiteral("d.M.yyyy"), false);
    add(QStringLiteral("d.M.yy"), true);
    // For a locale that puts the month first, slashed dates are read only through the locale's own
    // formats.
    if (!monthFirst(shortFormat)) {
        add(QStringLiteral("d/M/yyyy"), false);
        add(QStringLiteral("d/M/yy"), true);
    }
    return formats;
}

QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    // Formats are tried in order and the first valid date wins. ISO date-time text is the last
    // resort, and only its date is kept. Empty text gives an invalid date without any format being
    // tried. Example: a date that "d.M.yy" reads as 1924-03-05 is returned as 2024-03-05.
    for (const DateFormat& f : dateFormats()) {
        const QDate d = QDate::fromString(t, f.format);
        if (d.isValid())
            return f.twoDigitYear ? placeCentury(d) : d;
    }
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    return dt.isValid() ? dt.date() : QDate();
}

QTime parseTime(const QString& text) {
    const QString t = text.trimmed();
    // Hours of two digits are tried before hours of one digit, and seconds and milliseconds are
    // optional. Text that matches none gives an invalid QTime.
    for (const char* f : {"hh:mm:ss.zzz", "hh:mm:ss", "hh:mm", "h:mm:ss", "h:mm"}) {
        const QTime time = QTime::fromString(t, QLatin1String(f));
        if (time.isValid())
            return time;
    }
    return QTime();
}

// Display formats as the data module writes them: dd, mm (month), yyyy, yy,
// hh, nn (minutes), ss for dates and
// times; "0.00", "#,##0.00" for numbers.
QString qtDateFormat(QString format) {
    // The order matters: months become MM before minutes (nn) become mm, or the minutes would end
    // up as months. Example: "dd.mm.yyyy hh:nn" becomes "dd.MM.yyyy HH:mm", with hours on the
    // 24-hour clock.
    format.replace(QLatin1String("mm"), QLatin1String("MM"));
    format.replace(QLatin1String("nn"), QLatin1String("mm"));
    format.replace(QLatin1String("hh"), QLatin1String("HH"));
    return format;
}

QString formatNumber(double value, const QString& format) {
    // The number of decimals is the count of characters after the point: "#,##0.00" gives 2, and a
    // format without a point gives 0. A comma anywhere in the format turns group separators on.
    const int point = format.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(format.size()) - point - 1;
    QLocale locale;
    if (!format.contains(u','))
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

} // namespace

QString fieldTypeName(FieldType type) {
    // Numeric is named ftBCD, and Unknown, like any value not listed, ends as ftUnknown.
    switch (type) {
    case FieldType::String:
        return QStringLiteral("ftString");
    case FieldType::FixedChar:
        return QStringLiteral("ftFixedChar");
    case FieldType::SmallInt:
        return QStringLiteral("ftSmallint");
    case FieldType::Integer:
        return QStringLiteral("ftInteger");
    case FieldType::LargeInt:
        return QStringLiteral("ftLargeint");
    case FieldType::Float:
        return QStringLiteral("ftFloat");
    case FieldType::Numeric:
        return QStringLiteral("ftBCD");
    case FieldType::Boolean:
        return QStringLiteral("ftBoolean");
    case FieldType::Date:
        return QStringLiteral("ftDate");
    case FieldType::Time:
        return QStringLiteral("ftTime");
    case FieldType::DateTime:
        return QStringLiteral("ftDateTime");
    case FieldType::Memo:
        return QStringLiteral("ftMemo");
    case FieldType::Blob:
        return QStringLiteral("ftBlob");
    case FieldType::Unknown:
        break;
    }
    return QStringLiteral("ftUnknown");
}

// ------------------------------------------------------------------ Decimal

QString Decimal::toString() const {
    // Example: units -5 at scale 2 gives digits "5", padded to "005"; the point goes before the
    // last two digits, which gives "-0.05".
    const bool negative = units < 0;
    // Work with the magnitude as unsigned, so that the smallest value has one.
    quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - scale, u'.');
    }
    return negative ? QStringLiteral("-") + digits : digits;
}

double Decimal::toDouble() const {
    // Example: units 12345 at scale 2 gives 123.45.
    return double(units) / double(pow10(scale));
}

// Raising the scale multiplies by 10^n and fails only when the result would overflow. Lowering it
// divides and rounds half away from zero, and it never fails.
bool Decimal::tryRescale(int newScale, Decimal* out) const {
    if (newScale == scale) {
        *out = *this;
        return true;
    }
    if (newScale > scale) {
        const int n = newScale - scale;
        if (units == 0) {
            *out = Decimal{0, newScale};
            return true;
        }
        // 10^19 and more never fit in 64 bits.
        if (n > 18)
            return false;
        const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
        // The check comes before the multiplication: magnitude times 10^n must not pass the
        // largest qint64. Example: units 10^17 with n = 2 would be 10^19, so it is refused.
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) / quint64(pow10(n)))
            return false;
        *out = Decimal{units * pow10(n), newScale};
        return true;
    }
    const int n = scale - newScale;
    if (n > 18) {
        // The divisor 10^n exceeds every 64-bit value: the quotient is 0 and
        // rounds away from zero only from half of 10^19 on.
        const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
        const qint64 q = n == 19 && magnitude >= 5000000000000000000ull ? (units < 0 ? -1 : 1) : 0;
        *out = Decimal{q, newScale};
        return true;
    }
    const qint64 div = pow10(n);
    qint64 q = units / div;
    const qint64 r = units % div;
    // C++ division truncates toward zero, and the remainder takes the sign of units. Example:
    // 12355 at scale 3 to scale 1 gives div 100, q 123 and r 55; 110 ≥ 100 makes q 124, that is
    // 12.4. -12345 gives r -45; 90 < 100 keeps -123.
    if (2 * std::llabs(r) >= div)
        q += units < 0 ? -1 : 1;
    *out = Decimal{q, newScale};
    return true;
}

Decimal Decimal::rescaled(int newScale) const {
    // Throws a DataSetError where tryRescale would return false.
    Decimal d;
    if (!tryRescale(newScale, &d))
        throw DataSetError(QStringLiteral("Значение %1 не помещается в число с %2 знаками после запятой")
                               .arg(toString())
                               .arg(newScale));
    return d;
}

bool Decimal::equal(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.scale, b.scale);
    Decimal x;
    Decimal y;
    // One of the two is at the larger scale already; when the other cannot
    // get there it is larger than any 64-bit number at that scale.
    return a.tryRescale(s, &x) && b.tryRescale(s, &y) && x.units == y.units;
}

bool Decimal::parse(QStringView text, Decimal* out) {
    // Accepts an optional sign, digits and at most one point or comma; the scale is the number of
    // digits after it. Example: "-12,50" gives units -1250 at scale 2. ".5" and "5." are accepted,
    // while "-", "." and "1.2.3" are not.
    const QString t = text.trimmed().toString();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    quint64 units = 0;
    int scale = 0;
    bool point = false;
    bool digits = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' || c == u',') {
            if (point)
                return false;
            point = true;
            continue;
        }
        if (!c.isDigit())
            return false;
        digits = true;
        // The overflow check runs before each digit is added and keeps units at or below the
        // qint64 maximum, so negating it always fits. The minimum qint64 itself is refused.
        if (units > (quint64(std::numeric_limits<qint64>::max()) - quint64(c.digitValue())) / 10)
            return false;
        units = units * 10 + quint64(c.digitValue());
        if (point)
            ++scale;
    }
    if (!digits)
        return false;
    out->units = negative ? -qint64(units) : qint64(units);
    out->scale = scale;
    return true;
}

// -------------------------------------------------------------- conversion

QString outOfRangeMessage(const QString& value, const QString& low, const QString& high,
                          const QString& label) {
    // Without a label, the message states only the value and the range.
    if (label.isEmpty())
        return QStringLiteral("Значение %1 выходит за пределы допустимого: от %2 до %3.")
            .arg(value, low, high);
    return QStringLiteral("Значение %1 не помещается в поле \"%2\": допустимы числа от %3 до %4.")
        .arg(value, label, low, high);
}

QString textRefusal(QStringView text, int charSet, int length, const QString& label) {
    // Returns an empty string when the text fits. Otherwise it returns the first refusal that
    // applies: a character that Windows-1251 cannot hold, then a length over the limit. A length
    // of zero or less means no limit, and trailing blanks are not counted.
    if (charSet == kCharSetWin1251) {
        qsizetype bad = 0;
        if (!win1251::canEncode(text, &bad)) {
            // A surrogate pair is joined so the character is reported whole.
            const char32_t code = text[bad].isHighSurrogate() && bad + 1 < text.size()
                                      ? QChar::surrogateToUcs4(text[bad], text[bad + 1])
                                      : char32_t(text[bad].unicode());
            const QString character = QString::fromUcs4(&code, 1);
            // An invisible character is told by its code.
            const bool visible = QChar::isPrint(code) && !QChar::isSpace(code);
            const QString shown =
                visible ? character
                        : QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
            // The position counts code points from 1, so a surrogate pair counts once.
            const qsizetype position = text.left(bad).toUcs4().size() + 1;
            return QStringLiteral("Символ \"%1\" (позиция %2) нельзя сохранить в поле \"%3\": база данных "
                                  "хранит текст в кодировке Windows-1251.")
                .arg(shown)
                .arg(position)
                .arg(label);
        }
    }
    if (length <= 0)
        return QString();
    QStringView kept = text;
    while (!kept.isEmpty() && kept.back() == u' ')
        kept.chop(1);
    // For NONE and OCTETS the limit is in bytes of the UTF-8 form; every other charset counts
    // characters.
    const bool bytes = charSet == kCharSetNone || charSet == kCharSetOctets;
    const qsizetype entered = bytes ? kept.toUtf8().size() : kept.toUcs4().size();
    if (entered <= length)
        return QString();
    // "длиннее 21 символа", "длиннее 50 символов".
    const bool singular = length % 10 == 1 && length % 100 != 11;
    const QString unit = bytes ? (singular ? QStringLiteral("байта") : QStringLiteral("байт"))
                               : (singular ? QStringLiteral("символа") : QStringLiteral("символов"));
    return QStringLiteral("Значение поля \"%1\" длиннее %2 %3 (введено %4).")
        .arg(label)
        .arg(length)
        .arg(unit)
        .arg(entered);
}

namespace {

// The limits of the integer types.
struct IntRange {
    qint64 low;
    qint64 high;
};

IntRange intRange(FieldType type) {
    // Types that are not integers get the full 64-bit range.
    switch (type) {
    case FieldType::SmallInt:
        return {std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()};
    case FieldType::Integer:
        return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    default:
        return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    }
}

QString numberText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    // 17 significant digits keep every double distinct from its neighbours.
    return QString::number(value, 'g', 17);
}

[[noreturn]] void throwIntRange(const QString& value, FieldType type, const QString& label) {
    const IntRange r = intRange(type);
    throw DataSetError(outOfRangeMessage(value, QString::number(r.low), QString::number(r.high), label));
}

QString decimalText(const Decimal& d) {
    // Formats the value with the locale's decimal point, as the field itself shows it.
    return Field::asString(QVariant::fromValue(d), FieldType::Numeric, d.scale);
}

// The limits of a NUMERIC of `scale` held in 64 bits.
[[noreturn]] void throwNumericRange(const QString& value, int scale, const QString& label) {
    // Example: at scale 2 the limits are -92233720368547758.08 and 92233720368547758.07, written
    // with the locale's decimal point.
    throw DataSetError(
        outOfRangeMessage(value, decimalText(Decimal{std::numeric_limits<qint64>::min(), scale}),
                          decimalText(Decimal{std::numeric_limits<qint64>::max(), scale}), label));
}

// convertValue with the field named in the refusals of values out of range.
QVariant convertTo(const QVariant& value, FieldType type, int scale, const QString& label) {
    // A null or invalid value becomes null for every type.
    if (value.isNull() || !value.isValid())
        return QVariant();
    const int id = value.userType();
    const bool isDecimal = id == qMetaTypeId<Decimal>();
    const bool isText = id == QMetaType::QString || id == QMetaType::QByteArray;
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        // A Decimal keeps its exact digits and a date takes its ISO form, not QVariant's own
        // conversion of them.
        if (isDecimal)
            return value.value<Decimal>().toString();
        if (id == QMetaType::QDate)
            return value.toDate().toString(Qt::ISODate);
        return value.toString();
    case FieldType::Blob:
        return value.toByteArray();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        qint64 n = 0;
        if (isDecimal) {
            const Decimal d = value.value<Decimal>();
            Decimal whole;
            // Rounded half away from zero to a whole number, so 2.5 becomes 3.
            if (!d.tryRescale(0, &whole))
                throwIntRange(decimalText(d), type, label);
            n = whole.units;
        } else if (isText) {
            bool ok = false;
            // Text must be a plain integer: "12.0" is refused, not rounded.
            n = value.toString().trimmed().toLongLong(&ok);
            if (!ok)
                throw DataSetError(typeError(value, QStringLiteral("целым числом")));
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = value.toDouble();
            // 2^63 is exact in a double; everything from it on is too large,
            // and NaN fails both comparisons.
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
                throwIntRange(numberText(d), type, label);
            // llround rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
            n = qint64(std::llround(d));
        } else {
            bool ok = false;
            n = value.toLongLong(&ok);
            if (!ok)
                throw DataSetError(typeError(value, QStringLiteral("целым числом")));
        }
        // The range of the target type is checked last, whatever the source was. Example: 40000
        // for a SmallInt is refused.
        const IntRange r = intRange(type);
        if (n < r.low || n > r.high)
            throwIntRange(QString::number(n), type, label);
        if (type == FieldType::LargeInt)
            return QVariant(qlonglong(n));
        // SmallInt and Integer values come back as int, and LargeInt values as qlonglong.
        return QVariant(int(n));
    }
    case FieldType::Float: {
        if (isDecimal)
            return value.value<Decimal>().toDouble();
        // Text may use a comma as the decimal point, through parseDouble.
        if (isText) {
            double d;
            if (!parseDouble(value.toString(), &d))
                throw DataSetError(typeError(value, QStringLiteral("числом")));
            return d;
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            throw DataSetError(typeError(value, QStringLiteral("числом")));
        return d;
    }
    case FieldType::Numeric: {
        Decimal d;
        if (isDecimal) {
            d = value.value<Decimal>();
        } else if (isText) {
            if (!Decimal::parse(value.toString(), &d)) {
                // A number of more digits than 64 bits hold is out of range, not wrong.
                static const QRegularExpression plain(
                    QStringLiteral("^[+-]?(?=[.,]?[0-9])[0-9]*[.,]?[0-9]*$"));
                const QString t = value.toString().trimmed();
                // Only text shaped like a number is refused as out of range; anything else is a
                // type error. Example: a number of 25 digits makes parse fail and is reported out
                // of range.
                if (plain.match(t).hasMatch())
                    throwNumericRange(t, scale, label);
                throw DataSetError(typeError(value, QStringLiteral("числом")));
            }
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            // A double is scaled to units and then rounded. The bound 9.2e18 lies below the
            // largest qint64, so llround cannot overflow.
            const double x = value.toDouble() * double(pow10(scale));
            if (!std::isfinite(x) || std::fabs(x) >= 9.2e18)
                throwNumericRange(numberText(value.toDouble()), scale, label);
            d = Decimal{qint64(std::llround(x)), scale};
        } else {
            // Any other value is taken as a whole number at scale 0.
            d = Decimal{value.toLongLong(), 0};
        }
        // More digits after the point must not overflow the 64-bit units.
        Decimal atScale;
        // Example: 1.234 parsed at scale 3, for a field of scale 2, rounds to 1.23.
        if (!d.tryRescale(scale, &atScale))
            throwNumericRange(decimalText(d), scale, label);
        return QVariant::fromValue(atScale);
    }
    case FieldType::Boolean: {
        if (isText) {
            const QString t = value.toString().trimmed().toUpper();
            // Any other text is false, never an error.
            return t == u"T" || t == u"TRUE" || t == u"Y" || t == u"1";
        }
        return value.toBool();
    }
    // An invalid date or time (QDate() and the like) is no value: null.
    case FieldType::Date: {
        if (id == QMetaType::QDate)
            return value.toDate().isValid() ? value : QVariant();
        if (id == QMetaType::QDateTime)
            return value.toDateTime().isValid() ? QVariant(value.toDateTime().date()) : QVariant();
        // Any other value goes through its text, which must parse.
        const QDate d = parseDate(value.toString());
        if (!d.isValid())
            throw DataSetError(typeError(value, QStringLiteral("датой")));
        return d;
    }
    case FieldType::Time: {
        if (id == QMetaType::QTime)
            return value.toTime().isValid() ? value : QVariant();
        if (id == QMetaType::QDateTime)
            return value.toDateTime().isValid() ? QVariant(value.toDateTime().time()) : QVariant();
        const QTime t = parseTime(value.toString());
        if (!t.isValid())
            throw DataSetError(typeError(value, QStringLiteral("временем")));
        return t;
    }
    case FieldType::DateTime: {
        if (id == QMetaType::QDateTime)
            return value.toDateTime().isValid() ? value : QVariant();
        // A date on its own becomes midnight of that day.
        if (id == QMetaType::QDate)
            return value.toDate().isValid() ? QVariant(QDateTime(value.toDate(), QTime(0, 0))) : QVariant();
        const QString t = value.toString().trimmed();
        const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
        if (iso.isValid())
            return iso;
        // A date alone, or a date and a time after the last blank.
        if (const QDate d = parseDate(t); d.isValid())
            return QDateTime(d, QTime(0, 0));
        // Splitting at the last blank lets the date part contain blanks of its own.
        const qsizetype space = t.lastIndexOf(u' ');
        if (space > 0) {
            const QDate d = parseDate(t.left(space));
            const QTime time = parseTime(t.mid(space + 1));
            if (d.isValid() && time.isValid())
                return QDateTime(d, time);
        }
        throw DataSetError(typeError(value, QStringLiteral("датой и временем")));
    }
    case FieldType::Unknown:
        break;
    }
    return value;
}

} // namespace

QVariant convertValue(const QVariant& value, FieldType type, int scale) {
    return convertTo(value, type, scale, QString());
}

// -------------------------------------------------------------------- Field

Field::Field(DataSet* dataSet, const FieldDef& def, int index)
    : m_dataSet(dataSet)
    , m_def(def)
    , m_type(def.type)
    , m_index(index) {}

int Field::displayWidth() const {
    // Default widths are in characters and apply only when the definition gives none. A string is
    // as wide as its size, and at least 1.
    if (m_def.displayWidth > 0)
        return m_def.displayWidth;
    switch (m_type) {
    case FieldType::String:
    case FieldType::FixedChar:
        return std::max(1, m_def.size);
    case FieldType::Date:
        return 10;
    case FieldType::DateTime:
        return 18;
    case FieldType::SmallInt:
        return 6;
    case FieldType::Boolean:
        return 5;
    default:
        return 10;
    }
}

QVariant Field::convert(const QVariant& value) const {
    // m_scale sets the scale of Numeric values, and the display label names the field in range
    // refusals.
    return convertTo(value, m_type, m_scale, displayLabel());
}

QVariant Field::value() const {
    // Values are held by the dataset, and reads and writes go through it.
    return m_dataSet->fieldValue(*this);
}

void Field::setValue(const QVariant& value) {
    // The value is converted before it reaches the dataset, so a refused value never reaches
    // setFieldValue.
    m_dataSet->setFieldValue(*this, convert(value));
}

// Produces locale text without group separators. A Numeric takes the locale's decimal point, a
// Float 15 significant digits, and a date the short format. A DateTime at midnight shows only its
// date, and a Boolean is always True or False.
QString Field::asString(const QVariant& value, FieldType type, int scale) {
    if (value.isNull())
        return QString();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (type) {
    case FieldType::Numeric: {
        QString text = value.value<Decimal>().toString();
        return text.replace(u'.', locale.decimalPoint());
    }
    case FieldType::Float:
        return locale.toString(value.toDouble(), 'g', 15);
    case FieldType::Date:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        const QString date = locale.toString(dt.date(), QLocale::ShortFormat);
        return dt.time() == QTime(0, 0) ? date : date + u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        Q_UNUSED(scale);
        return value.toString();
    }
}

QString Field::asString() const {
    return asString(value(), m_type, m_scale);
}

void Field::setAsString(const QString& text) {
    // An empty text clears every field but a string field.
    if (text.isEmpty() && m_type != FieldType::String && m_type != FieldType::FixedChar &&
        m_type != FieldType::Memo)
        setValue(QVariant());
    else
        setValue(QVariant(text));
}

qint64 Field::asInteger() const {
    const QVariant v = value();
    // NULL reads as 0. Any other value is converted, so text that is not a number throws.
    if (v.isNull())
        return 0;
    return convertValue(v, FieldType::LargeInt, 0).toLongLong();
}

double Field::asFloat() const {
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    return convertValue(v, FieldType::Float, 0).toDouble();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    if (v.isNull())
        return QDateTime();
    return convertValue(v, FieldType::DateTime, 0).toDateTime();
}

QDate Field::asDate() const {
    // NULL gives an invalid date, taken from the invalid QDateTime.
    return asDateTime().date();
}

bool Field::asBoolean() const {
    const QVariant v = value();
    // NULL reads as false.
    return !v.isNull() && convertValue(v, FieldType::Boolean, 0).toBool();
}

QString Field::displayText(const Field& field, const QVariant& value) {
    // A display format applies only to dates, times and numbers, and every numeric type is
    // formatted through a double. Without a format, or for any other type, the text is that of
    // asString.
    if (value.isNull())
        return QString();
    const QString& format = field.displayFormat();
    if (!format.isEmpty()) {
        switch (field.dataType()) {
        case FieldType::Date:
            return value.toDate().toString(qtDateFormat(format));
        case FieldType::DateTime:
            return value.toDateTime().toString(qtDateFormat(format));
        case FieldType::Time:
            return value.toTime().toString(qtDateFormat(format));
        case FieldType::Float:
        case FieldType::Numeric:
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            return formatNumber(convertValue(value, FieldType::Float, 0).toDouble(), format);
        default:
            break;
        }
    }
    return asString(value, field.dataType(), field.scale());
}

QString Field::displayText() const {
    return displayText(*this, value());
}

} // namespace platform::db
