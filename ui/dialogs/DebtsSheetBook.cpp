/*
 * Turns a TDebtsSheet (cells, fonts, column widths, margins, fit settings) into an .xlsx file and
 * opens it. WriteDebtsBook builds the formats once, sets the columns and page, then writes each
 * cell with a format chosen by its row and its Bold and Wrap flags. SaveAndOpenDebtsBook picks a
 * free file name in the journals' folder, calls WriteDebtsBook, and then either hands the file to
 * the desktop or shows why it failed.
 */
#include "ui/dialogs/DebtsSheetBook.h"

#include "app/Clock.h"
#include "reports/ArchiveReports.h"
#include "ui/dialogs/DolgSotrForm.h"

#include "desktop/Interaction.h"
#include "office/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::office::CellFormat;
using platform::office::HAlign;
using platform::office::PageSetup;
using platform::office::VAlign;
using platform::office::XlsxWriter;

bool WriteDebtsBook(const TDebtsSheet& sheet, const QString& path, QString* error) {
    XlsxWriter book;
    // Every failure path takes the writer's error text, drops the book and deletes any partial
    // file, so no half-written file remains.
    auto failed = [&]() {
        if (error)
            *error = book.errorText();
        book.discard();
        QFile::remove(path);
        return false;
    };
    // Cells are written in any order, so the whole sheet is kept until the end.
    if (!book.open(path, QStringLiteral("Лист1"), false))
        return failed();

    // A cell's own format replaces its column's: every one carries the size.
    auto format = [&](double size, bool bold, bool italic, bool wrap, bool header) {
        CellFormat f;
        f.fontSize = size;
        f.bold = bold;
        f.italic = italic;
        f.wrap = wrap;
        if (header) {
            f.hAlign = HAlign::Center;
            f.vAlign = VAlign::Top;
        }
        return book.addFormat(f);
    };
    const double size = sheet.FontSize;
    const XlsxWriter::Format column = format(size, false, false, false, false);
    // Indexed as [bold][wrap]; the plain, unwrapped entry reuses the column format.
    const XlsxWriter::Format formats[2][2] = {
        {column, format(size, false, false, true, false)},
        {format(size, true, false, false, false), format(size, true, false, true, false)}};
    const XlsxWriter::Format title = format(sheet.TitleFontSize, true, true, false, false);
    const XlsxWriter::Format header = format(sheet.HeaderFontSize, true, false, true, true);

    // Only the first three columns get a width and the default format.
    for (int c = 0; c < 3; ++c)
        book.setColumn(c, sheet.ColumnWidths[c], column);
    PageSetup page;
    page.leftMargin = sheet.MarginLeft;
    page.rightMargin = sheet.MarginRight;
    page.topMargin = sheet.MarginTop;
    page.bottomMargin = sheet.MarginBottom;
    page.printGridlines = sheet.PrintGridLines;
    page.repeatFirstRow = 1; // the header row, "$2:$2"
    page.repeatLastRow = 1;
    page.fitPagesWide = sheet.FitPagesWide;
    page.fitPagesTall = sheet.FitPagesTall;
    book.setPageSetup(page);

    for (const TDebtsSheet::Cell& cell : sheet.Cells) {
        // Sheet rows and columns count from 1 but the writer's count from 0, so cells with a row
        // or column below 1 are dropped.
        const int r = cell.Row - 1;
        const int c = cell.Column - 1;
        if (r < 0 || c < 0)
            continue;
        // Row 1 is the title. In row 2, columns 1 to 3 are centred headers and later columns are
        // plain bold. From row 3 on, the cell's own flags decide: a cell at row 5 with Bold set
        // and Wrap unset gets formats[1][0].
        const XlsxWriter::Format f = cell.Row == 1                       ? title
                                     : cell.Row == 2 && cell.Column <= 3 ? header
                                     : cell.Row == 2                     ? formats[1][cell.Wrap]
                                                                         : formats[cell.Bold][cell.Wrap];
        const QVariant& v = cell.Value;
        if (v.isNull() || !v.isValid())
            continue;
        // Integers and doubles are written as numbers; anything else, digit strings included, is
        // written as text.
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
            v.typeId() == QMetaType::Double)
            book.writeNumber(r, c, v.toDouble(), f);
        else
            book.writeText(r, c, v.toString(), f);
    }
    // Write errors are checked only here, once all cells are in, and again by the close.
    if (book.failed() || !book.close())
        return failed();
    return true;
}

bool SaveAndOpenDebtsBook(const TDebtsSheet& sheet, QWidget* parent) {
    const QString folder = JournalFolder();
    QString error;
    QString path;
    if (!QDir().mkpath(folder)) {
        // No file name is tried when the folder can't be made; the error window shows this text.
        error = QStringLiteral("Путь \"%1\" не найден.").arg(folder);
    } else {
        const QString base =
            QDir(folder).filePath(QStringLiteral("Задолженность сотрудников ") +
                                  CurrentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
        path = base + QStringLiteral(".xlsx");
        // When the name exists, " (2)", then " (3)" and so on is added before the extension until
        // a free name is found.
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = base + QStringLiteral(" (%1).xlsx").arg(n);
        if (WriteDebtsBook(sheet, path, &error)) {
            platform::interaction().openPath(path);
            return true;
        }
    }
    platform::interaction().showError(
        parent, {QStringLiteral("Archive"), QStringLiteral("Таблица не записана!"), error});
    return false;
}
