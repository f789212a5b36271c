/*
 * Wraps libxlsxwriter in a small one-sheet writer. open() builds an Impl holding the workbook, its
 * worksheet, the UTF-8 path and a table of created formats, and every later call works through
 * that Impl. Formats are handed out as indices into the table, and slot 0 stays null so that
 * handle 0 means no format. Each write first checks that a workbook is open and that no error has
 * been recorded, so calls after the first failure do nothing. close() writes and frees the
 * workbook, while discard() frees it without writing.
 */
#include "XlsxWriter.h"

#include <xlsxwriter.h>

#include <vector>

namespace platform::office {

struct XlsxWriter::Impl {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    std::vector<lxw_format*> formats{nullptr}; // handle 0 is "no format"
    QByteArray path;
};

XlsxWriter::XlsxWriter() = default;

XlsxWriter::~XlsxWriter() {
    discard();
}

// Any earlier workbook is dropped unwritten and the old error is cleared, so one writer can be
// opened again.
bool XlsxWriter::open(const QString& path, const QString& sheetName, bool constantMemory) {
    discard();
    m_error.clear();
    d = new Impl;
    d->path = path.toUtf8();
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = nullptr;
    options.use_zip64 = LXW_FALSE;
    d->workbook = workbook_new_opt(d->path.constData(), &options);
    // Here there is no workbook to free, so the Impl is deleted directly rather than through
    // discard().
    if (!d->workbook) {
        m_error = QStringLiteral("не удалось создать книгу");
        delete d;
        d = nullptr;
        return false;
    }
    const QByteArray name = sheetName.toUtf8();
    // An empty name passes null, so the library picks its own default sheet name.
    d->sheet = workbook_add_worksheet(d->workbook, name.isEmpty() ? nullptr : name.constData());
    // A rejected name leaves no sheet; discard() then frees the workbook, so isOpen() is false and
    // failed() is true.
    if (!d->sheet) {
        m_error = QStringLiteral("недопустимое имя листа: ") + sheetName;
        discard();
        return false;
    }
    return true;
}

bool XlsxWriter::isOpen() const {
    return d != nullptr;
}

// Keeps only the first error: a success code, or an error already recorded, leaves m_error as it
// is. This is what makes later calls no-ops and what close() reports.
void XlsxWriter::fail(int error, const char* what) {
    if (error == LXW_NO_ERROR || failed())
        return;
    m_error = QString::fromUtf8(what) + QStringLiteral(": ") +
              QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error)));
}

// Handle 0, a negative handle, an out-of-range handle, or no open workbook all give null, and the
// library treats null as no format.
void* XlsxWriter::formatAt(Format format) const {
    if (!d || format <= 0 || format >= static_cast<int>(d->formats.size()))
        return nullptr;
    return d->formats[static_cast<size_t>(format)];
}

// Returns 0 when no workbook is open or after a failure, so the caller's cells are then written
// unformatted. The first format added gets handle 1, because slot 0 already holds null.
XlsxWriter::Format XlsxWriter::addFormat(const CellFormat& spec) {
    if (!d || failed())
        return 0;
    lxw_format* format = workbook_add_format(d->workbook);
    if (!format) {
        m_error = QStringLiteral("не удалось создать формат ячейки");
        return 0;
    }
    // A size of zero or less leaves the workbook default.
    if (spec.fontSize > 0)
        format_set_font_size(format, spec.fontSize);
    if (spec.bold)
        format_set_bold(format);
    if (spec.italic)
        format_set_italic(format);
    switch (spec.hAlign) {
    case HAlign::General:
        break;
    case HAlign::Left:
        format_set_align(format, LXW_ALIGN_LEFT);
        break;
    case HAlign::Center:
        format_set_align(format, LXW_ALIGN_CENTER);
        break;
    case HAlign::Right:
        format_set_align(format, LXW_ALIGN_RIGHT);
        break;
    }
    switch (spec.vAlign) {
    case VAlign::Default:
        break;
    case VAlign::Top:
        format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        break;
    case VAlign::Center:
        format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        break;
    case VAlign::Bottom:
        format_set_align(format, LXW_ALIGN_VERTICAL_BOTTOM);
        break;
    case VAlign::Justify:
        format_set_align(format, LXW_ALIGN_VERTICAL_JUSTIFY);
        break;
    }
    if (spec.wrap)
        format_set_text_wrap(format);
    // Any negative index skips the number format; the index is narrowed to uint8_t.
    if (spec.numFormatIndex >= 0)
        format_set_num_format_index(format, static_cast<uint8_t>(spec.numFormatIndex));
    d->formats.push_back(format);
    return static_cast<Format>(d->formats.size() - 1);
}

// The first and last column passed are the same, so width and format apply to col alone.
void XlsxWriter::setColumn(int col, double width, Format format) {
    if (!d || failed())
        return;
    const auto c = static_cast<lxw_col_t>(col);
    fail(worksheet_set_column(d->sheet, c, c, width, static_cast<lxw_format*>(formatAt(format))),
         "ширина столбца");
}

void XlsxWriter::setPageSetup(const PageSetup& setup) {
    if (!d || failed())
        return;
    // The library takes margins in inches.
    worksheet_set_margins(d->sheet, setup.leftMargin / 72.0, setup.rightMargin / 72.0, setup.topMargin / 72.0,
                          setup.bottomMargin / 72.0);
    // Exactly one orientation is always set explicitly, so calling again with the other value
    // switches back.
    if (setup.landscape)
        worksheet_set_landscape(d->sheet);
    else
        worksheet_set_portrait(d->sheet);
    // Gridlines always show on screen; printGridlines only adds them to print.
    worksheet_gridlines(d->sheet, setup.printGridlines ? LXW_SHOW_ALL_GRIDLINES : LXW_SHOW_SCREEN_GRIDLINES);
    // A last row below the first is raised to the first, so repeatFirstRow 2 with repeatLastRow -1
    // repeats row 2 alone.
    if (setup.repeatFirstRow >= 0) {
        const int last =
            setup.repeatLastRow >= setup.repeatFirstRow ? setup.repeatLastRow : setup.repeatFirstRow;
        fail(worksheet_repeat_rows(d->sheet, static_cast<lxw_row_t>(setup.repeatFirstRow),
                                   static_cast<lxw_row_t>(last)),
             "печатаемые заголовки");
    }
    // Fitting is turned on when either count is positive; the other count is passed through as it
    // stands, possibly 0.
    if (setup.fitPagesWide > 0 || setup.fitPagesTall > 0)
        worksheet_fit_to_pages(d->sheet, static_cast<uint16_t>(setup.fitPagesWide),
                               static_cast<uint16_t>(setup.fitPagesTall));
}

void XlsxWriter::writeText(int row, int col, const QString& text, Format format) {
    if (!d || failed())
        return;
    const QByteArray utf8 = text.toUtf8();
    fail(worksheet_write_string(d->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                utf8.constData(), static_cast<lxw_format*>(formatAt(format))),
         "запись ячейки");
}

void XlsxWriter::writeNumber(int row, int col, double value, Format format) {
    if (!d || failed())
        return;
    fail(worksheet_write_number(d->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value,
                                static_cast<lxw_format*>(formatAt(format))),
         "запись ячейки");
}

// The serial number is the whole days from serialDate() plus the time of day as a fraction: 18:00
// adds 64800000 / 86400000 = 0.75. An invalid time adds nothing, which is how writeDate() writes
// midnight.
void XlsxWriter::writeDateValue(int row, int col, const QDate& date, const QTime& time, Format format) {
    if (!d || failed())
        return;
    double serial = serialDate(date);
    if (time.isValid())
        serial += time.msecsSinceStartOfDay() / 86400000.0;
    writeNumber(row, col, serial, format);
}

void XlsxWriter::writeDate(int row, int col, const QDate& date, Format format) {
    writeDateValue(row, col, date, QTime(), format);
}

void XlsxWriter::writeDateTime(int row, int col, const QDateTime& value, Format format) {
    writeDateValue(row, col, value.date(), value.time(), format);
}

// For example, 1.1.2000 is 36526 days after 30.12.1899, so it is written as 36526.
double XlsxWriter::serialDate(const QDate& date) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

// With no open workbook, close() only reports the error already recorded. Otherwise the library's
// result goes through fail(), so a write error appears in errorText() after the Impl is gone.
bool XlsxWriter::close() {
    if (!d)
        return !failed();
    const lxw_error error = workbook_close(d->workbook); // frees the workbook too
    d->workbook = nullptr;
    delete d;
    d = nullptr;
    fail(error, "запись файла");
    return !failed();
}

// Frees an unwritten workbook with lxw_workbook_free; any recorded error stays for errorText().
void XlsxWriter::discard() {
    if (!d)
        return;
    if (d->workbook)
        lxw_workbook_free(d->workbook);
    delete d;
    d = nullptr;
}

} // namespace platform::office
