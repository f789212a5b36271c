// Measures the notes journal computed by its stored procedure, from the
// parameter values to the written workbook, against a bare fetch of the same
// statement whose rows are written with libxlsxwriter directly, in the same
// process.
//
//   sp_journal_notes_100k: ratio   PRN_NOTES_J over 100,000 notes into the .xlsx
//
// Goal: at most 2. Run by hand: bench_procjournals [--rows N] [--repeat N].

#include "BenchDatabase.h"

#include "data/DataMod.h"
#include "db/Database.h"
#include "db/Field.h"
#include "db/Query.h"
#include "reports/ProcJournalBook.h"
#include "reports/URepCall.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <vector>

using namespace platform::db;

namespace {

// The same rows written cell by cell straight into a workbook: numbers and
// dates as numbers, the rest as text, a caption and the column names above.
void reference(Database& db, const QString& sql, const QString& path) {
    Query q(&db);
    q.setSql(sql);
    q.open();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format_index(date, 14);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
    worksheet_write_string(ws, 0, 0, "Печать журнала записок  01.01.2026", nullptr);
    const int count = q.fieldCount();
    for (int c = 0; c < count; ++c)
        worksheet_write_string(ws, 1, lxw_col_t(c), q.field(c)->fieldName().toUtf8().constData(), nullptr);
    lxw_row_t row = 2;
    for (q.first(); !q.eof(); q.next()) {
        for (int c = 0; c < count; ++c) {
            const Field* field = q.field(c);
            if (field->isNull())
                continue;
            switch (field->dataType()) {
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::LargeInt:
                worksheet_write_number(ws, row, lxw_col_t(c), double(field->asInteger()), nullptr);
                break;
            case FieldType::Date:
                worksheet_write_number(ws, row, lxw_col_t(c),
                                       double(QDate(1899, 12, 30).daysTo(field->asDate())), date);
                break;
            default:
                worksheet_write_string(ws, row, lxw_col_t(c), field->asString().toUtf8().constData(),
                                       nullptr);
                break;
            }
        }
        ++row;
    }
    workbook_close(wb);
}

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
    bench::fillArchiveNotes(scratch.attachment(), rows);
    std::printf("fill %d rows ms: %.0f\n", rows, bench::elapsedMs(timer));

    TDM dm;
    dm.Base()->adoptHandle(scratch.attachment().handle());

    // The journal of every note, as the form gives it with both boxes off.
    TInputParams params;
    FillJournalParams(TProcJournal::Notes, params);
    const QString sql = JournalStatement(TProcJournal::Notes, params);
    std::printf("statement: %s\n", qPrintable(sql));

    QTemporaryDir out;
    const QString journalPath = QDir(out.path()).filePath(QStringLiteral("journal.xlsx"));
    const QString referencePath = QDir(out.path()).filePath(QStringLiteral("reference.xlsx"));
    std::vector<double> journal, bare;
    for (int i = 0; i < repeat; ++i) {
        bare.push_back(timed([&] { reference(*dm.Base(), sql, referencePath); }));
        journal.push_back(timed([&] {
            const TJournalTable table = FetchJournal(dm, sql, JournalCaption(TProcJournal::Notes));
            QString error;
            if (!WriteProcJournalBook(table, journalPath, &error))
                std::fprintf(stderr, "journal failed: %s\n", qPrintable(error));
        }));
    }
    std::printf("bare fetch and write ms: %.0f, journal ms: %.0f\n", bench::median(bare),
                bench::median(journal));
    std::printf("sp_journal_notes_100k: %.2f\n", bench::median(journal) / bench::median(bare));
    dm.Base()->close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QStringList arguments = app.arguments();
    if (!arguments.contains(QStringLiteral("--rows")))
        arguments << QStringLiteral("--rows") << QStringLiteral("100000");
    return bench::benchMain("bench_procjournals", arguments, 3, run);
}
