/*
 * Writes a journal table into an .xlsx workbook with one sheet: a title row, a header row and then
 * the data rows, each cell written according to its value's type. Formats are registered with the
 * writer before any cell uses them, and column widths are worked out from the whole table before
 * any row is written. Any failure, whether at open or at close, discards the book and removes the
 * file at path, so the caller never finds a partial workbook.
 */
#include "reports/ProcJournalBook.h"

#include "office/XlsxWriter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QMetaType>

#include <algorithm>

using platform::office::CellFormat;
using platform::office::HAlign;
using platform::office::PageSetup;
using platform::office::VAlign;
using platform::office::XlsxWriter;

namespace {

// Font size for header and body cells; the title row sets its own size.
constexpr double kFontSize = 10;
// Width bounds in the writer's column units. No column is narrower than 6 or wider than 60.
constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 60;

// Only these types are written as numbers. Strings holding digits, booleans and every other type
// go out as text.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A column as wide as its longest text, within bounds.
QList<double> columnWidths(const TJournalTable& table) {
    // Starts from the header: each name's length plus 2, but never below kMinWidth. Example: a
    // 3-character name gives max(6, 5) = 6.
    QList<double> widths;
    for (const QString& name : table.columns)
        widths << std::max(kMinWidth, double(name.size()) + 2);
    for (const QVariantList& row : table.rows) {
        // Cells beyond the header's column count get no width here, but WriteProcJournalBook still
        // writes them.
        for (int c = 0; c < row.size() && c < widths.size(); ++c) {
            const QVariant& v = row.at(c);
            // Dates and date-times count as 10 characters whatever their text; other values use
            // the length of toString().
            const int length = v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime
                                   ? 10
                                   : int(v.toString().size());
            widths[c] = std::max(widths[c], double(length) + 2);
        }
    }
    // The cap is applied last, so a 200-character text ends at width 60.
    for (double& w : widths)
        w = std::min(w, kMaxWidth);
    return widths;
}

} // namespace

bool WriteProcJournalBook(const TJournalTable& table, const QString& path, QString* error) {
    XlsxWriter book;
    // Shared exit for every failure: copies the writer's error text, drops the book and deletes
    // whatever was written at path.
    auto failed = [&]() {
        if (error)
            *error = book.errorText();
        book.discard();
        QFile::remove(path);
        return false;
    };
    if (!book.open(path, QStringLiteral("Лист1")))
        return failed();

    CellFormat titleFormat;
    titleFormat.fontSize = 12;
    titleFormat.bold = true;
    titleFormat.italic = true;
    CellFormat headFormat;
    headFormat.fontSize = kFontSize;
    headFormat.bold = true;
    headFormat.hAlign = HAlign::Center;
    headFormat.vAlign = VAlign::Justify;
    headFormat.wrap = true;
    CellFormat plainFormat;
    plainFormat.fontSize = kFontSize;
    plainFormat.vAlign = VAlign::Top;
    CellFormat dateFormat = plainFormat;
    // Date and date-time cells differ from plain cells only in the number format index.
    dateFormat.numFormatIndex = 14;
    CellFormat dateTimeFormat = plainFormat;
    dateTimeFormat.numFormatIndex = 22;
    const XlsxWriter::Format title = book.addFormat(titleFormat);
    const XlsxWriter::Format head = book.addFormat(headFormat);
    const XlsxWriter::Format plain = book.addFormat(plainFormat);
    const XlsxWriter::Format date = book.addFormat(dateFormat);
    const XlsxWriter::Format dateTime = book.addFormat(dateTimeFormat);

    const QList<double> widths = columnWidths(table);
    // Each column gets its computed width and the plain format as its default.
    for (int c = 0; c < widths.size(); ++c)
        book.setColumn(c, widths.at(c), plain);
    PageSetup page;
    page.leftMargin = 30;
    page.rightMargin = 30;
    page.topMargin = 40;
    page.bottomMargin = 30;
    page.landscape = true;
    page.printGridlines = true;
    // Repeats row 1, the header row, at the top of each printed page.
    page.repeatFirstRow = 1;
    page.repeatLastRow = 1;
    book.setPageSetup(page);

    book.writeText(0, 0,
                   table.caption + QStringLiteral("  ") + table.date.toString(QStringLiteral("dd.MM.yyyy")),
                   title);
    for (int c = 0; c < table.columns.size(); ++c)
        book.writeText(1, c, table.columns.at(c), head);
    // Data starts at row 2, below the title in row 0 and the header in row 1.
    int r = 2;
    for (const QVariantList& row : table.rows) {
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row.at(c);
            // Null and invalid values leave the cell empty.
            if (v.isNull() || !v.isValid())
                continue;
            if (v.typeId() == QMetaType::QDate)
                book.writeDate(r, c, v.toDate(), date);
            else if (v.typeId() == QMetaType::QDateTime)
                book.writeDateTime(r, c, v.toDateTime(), dateTime);
            else if (isNumber(v))
                book.writeNumber(r, c, v.toDouble(), plain);
            else
                book.writeText(r, c, v.toString(), plain);
        }
        ++r;
    }
    // Write errors are checked once here, after all rows, through failed(). A failing close()
    // takes the same path.
    if (book.failed() || !book.close())
        return failed();
    return true;
}
