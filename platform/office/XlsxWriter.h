#pragma once

// A small writer of .xlsx workbooks with one sheet, on libxlsxwriter. It
// writes rows strictly in order in constant-memory mode by default (memory
// stays flat however many rows), so a cell of an earlier row can no longer be
// written once a later row has been started.
//
// Rows and columns count from 0, as in the library. Formats are made once with
// addFormat() and then referred to by their handle; a cell's own format
// replaces its column's, so a cell format repeats what the column's had
// (font size, for example).
//
// Errors: every call after the first failure does nothing; close() reports
// false and errorText() the library's message. A writer destroyed without
// close(), or discarded with discard(), writes no file.

#include "PlatformExport.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace platform::office {

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Default, Top, Center, Bottom, Justify };

struct CellFormat {
    double fontSize = 0; // 0: the workbook's default (11)
    bool bold = false;
    bool italic = false;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Default;
    bool wrap = false;
    int numFormatIndex = -1; // a built-in number format (14 is the short date); -1: none
};

// Page setup of the sheet; margins in points (1/72 inch).
struct PageSetup {
    double leftMargin = 54;
    double rightMargin = 54;
    double topMargin = 54;
    double bottomMargin = 54;
    bool landscape = false;
    bool printGridlines = false;
    int repeatFirstRow = -1; // rows repeated on every printed page; -1: none
    int repeatLastRow = -1;
    int fitPagesWide = 0; // printed to fit so many pages across and down; 0 and 0: no fitting
    int fitPagesTall = 0;
};

class PLATFORM_EXPORT XlsxWriter {
public:
    using Format = int; // a handle from addFormat(); 0 is "no format"

    XlsxWriter();
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Starts a workbook that close() writes to path, with one sheet of that name.
    bool open(const QString& path, const QString& sheetName, bool constantMemory = true);
    bool isOpen() const;

    Format addFormat(const CellFormat& format);
    // Column width in character units, and the column's format (call before writing rows).
    void setColumn(int col, double width, Format format = 0);
    void setPageSetup(const PageSetup& setup);

    // Text is written as it stands (never converted to a number or date).
    void writeText(int row, int col, const QString& text, Format format = 0);
    void writeNumber(int row, int col, double value, Format format = 0);
    // A date is written as a serial date number; give it a format with a date number format.
    void writeDate(int row, int col, const QDate& date, Format format = 0);
    void writeDateTime(int row, int col, const QDateTime& value, Format format = 0);

    // Writes the file. False on failure (see errorText()); the file may then be incomplete.
    bool close();
    // Drops the workbook without writing anything.
    void discard();

    bool failed() const { return !m_error.isEmpty(); }
    QString errorText() const { return m_error; }

    // Serial date number of a date, days since 30.12.1899 (the spreadsheet's 1900 system).
    static double serialDate(const QDate& date);

private:
    void fail(int error, const char* what);
    void* formatAt(Format format) const;
    void writeDateValue(int row, int col, const QDate& date, const QTime& time, Format format);

    struct Impl;
    Impl* d = nullptr;
    QString m_error;
};

} // namespace platform::office
