// Measures the spreadsheet journals against the least work that gives the
// same workbook: a loop over the same rows of the same statement that writes
// the same cells with the same formats through libxlsxwriter directly, in
// the same process.
//
//   journal_notes_100k: ratio          ExcelJournalNotes over VIEWNOTES (a statement with PAGESCOUNT)
//   journal_drafts_lists_100k: ratio   ExcelJournalDraftsLists over VIEWDRAFTS (sets of four sheets)
//
// Goal: at most 2 each. Run by hand: bench_journals [--rows N] [--repeat N].

#include "BenchDatabase.h"

#include "app/Clock.h"
#include "db/Database.h"
#include "db/Errors.h"
#include "db/Field.h"
#include "db/Query.h"
#include "db/SqlScript.h"
#include "desktop/Interaction.h"
#include "reports/ArchiveReports.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <vector>

using namespace platform::db;

namespace {

// Opens nothing and asks nothing.
class QuietInteraction : public platform::IInteraction {
public:
    // Messages go to stderr, so a journal's notices stay visible without a window.
    void message(QWidget*, const QString&, const QString& text, platform::MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    // Every question gets the negative answer, so nothing waits for a user.
    bool confirm(QWidget*, const QString&, const QString&, bool) override { return false; }
    platform::Answer ask(QWidget*, const QString&, const QString&) override {
        return platform::Answer::Cancel;
    }
    void showError(QWidget*, const platform::ErrorReport& report) override {
        std::fprintf(stderr, "error: %s %s\n", qPrintable(report.text), qPrintable(report.details));
    }
    // Each chooser returns an empty path, as if it had been cancelled.
    QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    // Returns 0 without showing the dialog.
    int execDialog(QDialog*) override { return 0; }
    // Reports success without opening anything.
    bool openPath(const QString&) override { return true; }
    platform::ProgramResult runProgram(const QString&, const QStringList&, const QString&) override {
        return {};
    }
};

void fill(FbAttachment& att, int rows) {
    // Beside the notes, rows / 4 drawing sets are made (at least one), each with four sheets.
    // LISTID = i * 4 + k gives set 1 the values 5..8 and set 2 the values 9..12, so the keys never
    // collide.
    bench::fillArchiveNotes(att, rows);
    const int sets = std::max(1, rows / 4);
    runSqlScript(att, QStringLiteral(R"(
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER = 1;
  DECLARE k INTEGER;
BEGIN
  WHILE (i <= %1) DO BEGIN
    INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, NOMENCLATURA, MARKA, SPEC, DRAFT, DATA, DATE_OTPR, NACLAD)
      VALUES (:i, 1 + MOD(:i / 50, 100), :i, 'N' || :i, 'АС', 'С', 'Комплект чертежей номер ' || :i,
              DATEADD(MOD(:i, 3000) DAY TO DATE '2000-01-01'), DATE '2001-02-03', 'Н-' || :i);
    k = 1;
    WHILE (k <= 4) DO BEGIN
      INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME) VALUES (:i * 4 + :k, :i, :k, 'Лист комплекта ' || :k);
      k = k + 1;
    END
    i = i + 1;
  END
END^
SET TERM ; ^
)")
                          .arg(sets));
}

// The workbook's formats, made once, as the journals make them.
struct Formats {
    // The formats belong to the workbook and stay valid until workbook_close.
    lxw_format *plain, *bold, *headerCentred, *centred, *wrapped, *date, *title;
    explicit Formats(lxw_workbook* wb) {
        auto make = [wb] {
            lxw_format* f = workbook_add_format(wb);
            format_set_font_size(f, 10);
            return f;
        };
        plain = make();
        bold = make();
        format_set_bold(bold);
        headerCentred = make();
        format_set_bold(headerCentred);
        format_set_align(headerCentred, LXW_ALIGN_CENTER);
        centred = make();
        format_set_align(centred, LXW_ALIGN_CENTER);
        wrapped = make();
        format_set_align(wrapped, LXW_ALIGN_VERTICAL_JUSTIFY);
        format_set_text_wrap(wrapped);
        date = make();
        format_set_num_format_index(date, 14);
        // The title is made without make, so it does not start from size 10 before getting its own
        // 12.
        title = workbook_add_format(wb);
        format_set_font_size(title, 12);
        format_set_bold(title);
        format_set_italic(title);
    }
};

// Lays out the sheet in row order: the title in row 0, column 2, then the headers in row 1. That
// row is repeated on every printed page, so data starts in row 2. Margins are in points divided by
// 72, which gives inches: 30 / 72 ≈ 0.42.
lxw_worksheet* frame(lxw_workbook* wb, const Formats& f, const std::vector<double>& widths,
                     const QStringList& headers) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
    worksheet_set_margins(ws, 30 / 72.0, 30 / 72.0, 40 / 72.0, 30 / 72.0);
    worksheet_set_landscape(ws);
    worksheet_gridlines(ws, LXW_SHOW_ALL_GRIDLINES);
    worksheet_repeat_rows(ws, 1, 1);
    for (size_t i = 0; i < widths.size(); ++i)
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), widths[i], f.plain);
    worksheet_write_string(ws, 0, 2, QStringLiteral(" Журнал за 01.01.2026 г.").toUtf8().constData(),
                           f.title);
    for (int i = 0; i < headers.size(); ++i)
        worksheet_write_string(ws, 1, lxw_col_t(i), headers.at(i).toUtf8().constData(), f.headerCentred);
    return ws;
}

// Null fields leave the cell empty. Integer types become numbers, and other types become text.
// Dates become serial days from 1899-12-30 in the date format, whatever format is passed:
// 2000-01-01 gives 36526.
void cell(lxw_worksheet* ws, int row, int col, const Field* field, lxw_format* format, const Formats& f) {
    if (field->isNull())
        return;
    switch (field->dataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), double(field->asInteger()), format);
        break;
    case FieldType::Date:
        worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col),
                               double(QDate(1899, 12, 30).daysTo(field->asDate())), f.date);
        break;
    default:
        worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), field->asString().toUtf8().constData(),
                               format);
        break;
    }
}

QString str(const Field* field) {
    // A null field becomes an empty string, so the designations concatenated from several fields
    // still build.
    return field->isNull() ? QString() : field->asString();
}

void text(lxw_worksheet* ws, int row, int col, const QString& value, lxw_format* format) {
    worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), value.toUtf8().constData(), format);
}

lxw_workbook* newBook(const QString& path) {
    // In constant_memory mode libxlsxwriter writes each row out once a later row is started,
    // keeping memory flat. Cells must therefore come in ascending row order, as frame and the
    // loops keep.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    return workbook_new_opt(path.toUtf8().constData(), &options);
}

// The notes journal's cells, written directly (rows 0-based).
void referenceNotes(Query& q, const QString& path) {
    lxw_workbook* wb = newBook(path);
    const Formats f(wb);
    lxw_worksheet* ws = frame(wb, f, {5.57, 18, 71, 11.86, 10, 10, 10, 10},
                              {"Инв.№", "Обозначение", "Проект", "Вид докум-та", "Дата", "Дата отпраки",
                               "Накладная", "Кол-во страниц"});
    // Fields are looked up once by name, outside the row loop.
    const Field* bkey = q.fieldByName("BKEY");
    const Field* bname = q.fieldByName("BNAME");
    const Field* pname = q.fieldByName("PNAME");
    const Field* invnum = q.fieldByName("INVNUM");
    const Field* pkind = q.fieldByName("PKIND");
    const Field* pkey = q.fieldByName("PKEY");
    const Field* nkey = q.fieldByName("NKEY");
    const Field* note = q.fieldByName("NOTE");
    const Field* data = q.fieldByName("DATA");
    const Field* sent = q.fieldByName("DATE_OTPR");
    const Field* naclad = q.fieldByName("NACLAD");
    const Field* pages = q.fieldByName("PAGESCOUNT");
    int row = 2;
    qint64 previous = -1;
    for (q.first(); !q.eof(); q.next()) {
        // previous starts at -1, so the first row always opens a group. Each change of BKEY writes
        // the build and project names in two bold rows: the first note lands in row 4.
        if (bkey->asInteger() != previous) {
            text(ws, row, 1, str(bname), f.bold);
            text(ws, row + 1, 1, str(pname), f.bold);
            row += 2;
        }
        previous = bkey->asInteger();
        cell(ws, row, 0, invnum, f.plain, f);
        // The designation is PKIND, BKEY, '.', PKEY, '-' and NKEY joined, with null parts empty.
        text(ws, row, 1, str(pkind) + str(bkey) + u'.' + str(pkey) + u'-' + str(nkey), f.plain);
        cell(ws, row, 2, note, f.wrapped, f);
        cell(ws, row, 3, pkind, f.centred, f);
        cell(ws, row, 4, data, f.plain, f);
        cell(ws, row, 5, sent, f.plain, f);
        cell(ws, row, 6, naclad, f.plain, f);
        // A null page count is written as 0 instead of being left blank.
        worksheet_write_number(ws, lxw_row_t(row), 7, pages->isNull() ? 0.0 : double(pages->asInteger()),
                               f.plain);
        ++row;
    }
    workbook_close(wb);
}

// The drawing sets journal's cells, written directly.
void referenceDraftsLists(Query& q, const QString& path) {
    lxw_workbook* wb = newBook(path);
    const Formats f(wb);
    lxw_worksheet* ws = frame(wb, f, {6, 19, 90, 10, 11, 10},
                              {"Инв.№", "Обозначение", "Чертеж", "Дата отпр", "Накладная", "Дата"});
    const Field* bkey = q.fieldByName("BKEY");
    const Field* bname = q.fieldByName("BNAME");
    const Field* pname = q.fieldByName("PNAME");
    const Field* invnum = q.fieldByName("INVNUM");
    const Field* pkey = q.fieldByName("PKEY");
    const Field* nomenclature = q.fieldByName("NOMENCLATURA");
    const Field* marka = q.fieldByName("MARKA");
    const Field* spec = q.fieldByName("SPEC");
    const Field* draft = q.fieldByName("DRAFT");
    const Field* sent = q.fieldByName("DAT_OTPR");
    const Field* naclad = q.fieldByName("N_NACLAD");
    const Field* data = q.fieldByName("DATA");
    const Field* lkey = q.fieldByName("LKEY");
    const Field* name = q.fieldByName("NAME");
    const Field* listId = q.fieldByName("LISTID");
    int row = 2;
    qint64 previous = -1;
    qint64 previousInv = -1;
    // The view gives one row per sheet, ordered by INVNUM and LKEY. The set's own line is written
    // only when INVNUM changes, and each sheet adds a line under it, so a set with four sheets
    // takes five rows. A row with null LISTID writes only the set line.
    for (q.first(); !q.eof(); q.next()) {
        if (bkey->asInteger() != previous) {
            text(ws, row, 1, str(bname), f.bold);
            text(ws, row + 1, 1, str(pname), f.bold);
            row += 2;
        }
        previous = bkey->asInteger();
        const qint64 inv = invnum->asInteger();
        if (inv != previousInv) {
            cell(ws, row, 0, invnum, f.plain, f);
            text(ws, row, 1,
                 u'P' + str(bkey) + u'.' + str(pkey) + u'-' + str(nomenclature) + u'-' + str(marka) + u' ' +
                     str(spec),
                 f.centred);
            cell(ws, row, 2, draft, f.wrapped, f);
            cell(ws, row, 3, sent, f.plain, f);
            cell(ws, row, 4, naclad, f.plain, f);
            cell(ws, row, 5, data, f.plain, f);
            ++row;
        }
        if (!listId->isNull()) {
            text(ws, row, 1, QStringLiteral("Лист ") + str(lkey), f.centred);
            cell(ws, row, 2, name, f.wrapped, f);
            ++row;
        }
        previousInv = inv;
    }
    workbook_close(wb);
}

// Wall time of work in milliseconds.
double timed(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return bench::elapsedMs(timer);
}

int run(int rows, int repeat) {
    bench::ScratchDatabase scratch;
    QElapsedTimer timer;
    timer.start();
    // The fill is timed and printed on its own, outside the compared measurements.
    fill(scratch.attachment(), rows);
    std::printf("fill %d rows ms: %.0f\n", rows, bench::elapsedMs(timer));

    Database db;
    // Queries run on the scratch attachment's handle instead of a second attachment to the file.
    db.adoptHandle(scratch.attachment().handle());
    QTemporaryDir out;
    // Journals write into the temporary folder; the folder setting is cleared again at the end of
    // run.
    SetJournalFolder(out.path());
    platform::setInteraction(std::make_unique<QuietInteraction>());
    // TClockScope pins the clock to one fixed moment for the rest of run.
    TClockScope clock(QDateTime(QDate(2026, 1, 1), QTime(10, 0)));

    const QString notesSql = QStringLiteral("SELECT * FROM VIEWNOTES ORDER BY INVNUM");
    const QString draftsSql = QStringLiteral("SELECT * FROM VIEWDRAFTS ORDER BY INVNUM, LKEY");
    // Each measurement opens a fresh Query, and the time includes open and reading every row, for
    // the reference and the journal alike.
    auto over = [&](const QString& sql, const std::function<void(Query&)>& work) {
        return timed([&] {
            Query q(&db);
            q.setSql(sql);
            q.open();
            work(q);
        });
    };

    std::vector<double> notes, notesRef, drafts, draftsRef;
    const QString refPath = QDir(out.path()).filePath(QStringLiteral("reference.xlsx"));
    // In every round the reference and the journal run back to back on the same statement, so both
    // face the same database state.
    for (int i = 0; i < repeat; ++i) {
        notesRef.push_back(over(notesSql, [&](Query& q) { referenceNotes(q, refPath); }));
        notes.push_back(over(notesSql, [&](Query& q) {
            // A journal that does not report Written throws DataSetError, which benchMain turns
            // into exit code 1.
            if (ExcelJournalNotes(q, 255).outcome != TJournalOutcome::Written)
                throw DataSetError(QStringLiteral("the notes journal failed"));
        }));
        draftsRef.push_back(over(draftsSql, [&](Query& q) { referenceDraftsLists(q, refPath); }));
        drafts.push_back(over(draftsSql, [&](Query& q) {
            if (ExcelJournalDraftsLists(q, true).outcome != TJournalOutcome::Written)
                throw DataSetError(QStringLiteral("the drawing sets journal failed"));
        }));
        // Output files are removed each round, so later rounds do not write beside earlier
        // workbooks.
        for (const QString& name : QDir(out.path()).entryList(QDir::Files))
            QFile::remove(QDir(out.path()).filePath(name));
    }
    std::printf("notes reference ms: %.0f, journal ms: %.0f\n", bench::median(notesRef),
                bench::median(notes));
    std::printf("drafts reference ms: %.0f, journal ms: %.0f\n", bench::median(draftsRef),
                bench::median(drafts));
    // Medians of journal over reference: above 1 means the journal is slower.
    std::printf("journal_notes_100k: %.2f\n", bench::median(notes) / bench::median(notesRef));
    std::printf("journal_drafts_lists_100k: %.2f\n", bench::median(drafts) / bench::median(draftsRef));
    // Closed here, before scratch's destructor drops the database under it.
    db.close();
    SetJournalFolder(QString());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QStringList arguments = app.arguments();
    // --rows 100000 is appended only when absent, overriding benchMain's 200000. For example,
    // "--repeat 5" becomes "--repeat 5 --rows 100000", which benchMain still reads as pairs.
    if (!arguments.contains(QStringLiteral("--rows")))
        arguments << QStringLiteral("--rows") << QStringLiteral("100000");
    return bench::benchMain("bench_journals", arguments, 3, run);
}
