#pragma once

// How the list report prints the values of a dataset's fields: the kinds it
// knows, the column widths and the number and date patterns.

#include "db/Field.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <memory>

namespace folivo {

enum class ColumnKind { String, SmallInt, Integer, Float, Currency, Date, DateTime, Other };

ColumnKind kindOf(const platform::db::Field& field);
bool isSummed(ColumnKind kind);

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

// A line being built: characters written straight into storage that holds
// a usual line on the stack and goes to the heap only for a longer one.
class LineBuffer {
public:
    LineBuffer() = default;
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    qsizetype size() const { return m_end - m_data; }
    const char16_t* data() const { return m_data; }
    void clear() { m_end = m_data; }

    void append(char16_t c) {
        *room(1) = c;
        ++m_end;
    }
    void append(const char16_t* text, qsizetype count) {
        if (count <= 0)
            return;
        std::memcpy(room(count), text, size_t(count) * sizeof(char16_t));
        m_end += count;
    }
    void append(QStringView text) { append(text.utf16(), text.size()); }
    void appendSpaces(qsizetype count) {
        if (count <= 0)
            return;
        std::fill_n(room(count), count, u' ');
        m_end += count;
    }

    QString toString() const { return QString(reinterpret_cast<const QChar*>(m_data), size()); }
    void appendTo(QString& target) const { target.append(reinterpret_cast<const QChar*>(m_data), size()); }

private:
    // Where `count` more characters go.
    char16_t* room(qsizetype count) {
        if (m_limit - m_end < count)
            grow(count);
        return m_end;
    }
    void grow(qsizetype count);

    static constexpr qsizetype kInline = 512;
    char16_t m_inline[kInline];
    std::unique_ptr<char16_t[]> m_heap;
    char16_t* m_data = m_inline;
    char16_t* m_end = m_inline;
    char16_t* m_limit = m_inline + kInline;
};

// formatValue of `value` (the field's current value) appended to `out` and
// padded with spaces to `width` characters: before it for the right-aligned
// kinds, after it for the others; `point` is the decimal separator. Gives
// unitsOf the value for a summed kind, else 0.
qint64 appendValue(LineBuffer& out, const platform::db::Field& field, const QVariant& value, ColumnKind kind,
                   bool forText, QStringView point, int width = 0);

// A string column's text appended as appendValue does.
void appendText(LineBuffer& out, QStringView text, bool forText, int width);

// A total in ten-thousandths as the totals line prints it.
QString formatTotal(qint64 units, const QString& point = QString());

} // namespace folivo
