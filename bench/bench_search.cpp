// Measures the record search of the editable-table windows against the
// dataset's own scan of the same field, in the same process and on the same
// database.
//
// The table is the one of bench_dataset (200,000 rows shaped like an archive
// list). Each round opens the query under a shown editable-table window and
// runs its search from the first record for a text that only the last row's
// NAME holds, until the grid has painted the found row; the reference opens
// the same query and reads NAME of every row with first/next. Both start on
// a freshly opened query, so both read every row from the server.
//
//   bench_search [--rows N] [--repeat N]     (QT_QPA_PLATFORM=offscreen by default)

#include "BenchDatabase.h"

#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Query.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/BlankFrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <cstdio>
#include <vector>

using namespace platform::db;
using namespace bench;

namespace {

volatile quint64 g_sink = 0;

// The reference: the dataset alone reading NAME of every row.
Q_NEVER_INLINE double fullScan(Database& db, int* rowCount) {
    Query q(&db);
    q.setSql(kSelect);
    q.open();
    const Field* name = q.fieldByName(QStringLiteral("NAME"));
    QElapsedTimer timer;
    timer.start();
    int rows = 0;
    for (q.first(); !q.eof(); q.next()) {
        g_sink = g_sink + quint64(name->value().toString().size());
        ++rows;
    }
    const double ms = elapsedMs(timer);
    *rowCount = rows;
    return ms;
}

// The search in a shown window whose grid shows the query.
Q_NEVER_INLINE double searchToLastRow(Database& db, int rows) {
    Query q(&db);
    q.setSql(kSelect);
    TBlankFrm form;
    form.setObjectName(QStringLiteral("BenchSearchFrm"));
    form.resize(1000, 700);
    form.DS->setDataSet(&q);
    form.show();
    QApplication::processEvents();
    form.Search().SearchField = TSearchField{&q, QStringLiteral("NAME")};
    // Every NAME ends with " " and its row number: only the last row has this one.
    form.Search().SearchText = QLocale().toLower(QStringLiteral(" %1").arg(rows));

    QElapsedTimer timer;
    timer.start();
    form.RunSearch(true);
    QApplication::processEvents();
    const double ms = elapsedMs(timer);
    if (q.currentRow() != rows - 1 || form.Grid->currentIndex().row() != rows - 1)
        throw DataSetError(
            QStringLiteral("the search stopped on row %1, expected %2").arg(q.currentRow()).arg(rows - 1));
    form.DS->setDataSet(nullptr);
    return ms;
}

int run(int rows, int repeat) {
    ScratchDatabase scratch;
    FbAttachment& att = scratch.attachment();
    QElapsedTimer timer;
    timer.start();
    createSchema(att);
    fillTable(att, rows);
    std::printf("fill %d rows ms: %.0f\n", rows, elapsedMs(timer));

    Database db;
    db.adoptHandle(att.handle());

    int scanned = 0;
    fullScan(db, &scanned); // warm the page cache and the client library
    if (scanned != rows)
        throw DataSetError(QStringLiteral("the query read %1 rows, expected %2").arg(scanned).arg(rows));

    std::vector<double> scan, search;
    for (int i = 0; i < repeat; ++i) {
        scan.push_back(fullScan(db, &scanned));
        search.push_back(searchToLastRow(db, rows));
    }
    const double ref = median(scan);
    std::printf("reference scan of NAME ms: %.1f\n", ref);
    std::printf("search to the last row ms: %.1f\n", median(search));
    std::printf("search_vs_full_scan: %.2f\n", median(search) / ref);
    db.close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchMain("bench_search", app.arguments(), 5, run);
}
