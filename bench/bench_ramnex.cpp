// Measures the search and the column sum of the database helper library
// against a bare walk of the same query reading the same field, in the same
// process and on the same database.
//
// The table is the one of bench_dataset (100,000 rows by default). Each
// round opens the query afresh for every contender, so each reads every row
// from the server: the reference walks it with first/next reading NAME (for
// the search) or AMOUNT (for the sum); the library searches NAME from the
// first row for a text no row holds, under a grid as a host shows it, and
// sums AMOUNT.
//
//   bench_ramnex [--rows N] [--repeat N]     (QT_QPA_PLATFORM=offscreen by default)

#include "BenchDatabase.h"
#include "Ramnex.h"

#include "db/DataSource.h"
#include "db/Database.h"
#include "db/RTables.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

using namespace platform::db;
using namespace bench;

namespace {

volatile double g_sink = 0;

std::unique_ptr<TRQuery> openQuery(Database& db) {
    auto q = std::make_unique<TRQuery>(&db);
    q->setSql(kSelect);
    q->UniqueField = QStringLiteral("ID");
    q->UniqueFieldTable = kTable;
    q->open();
    return q;
}

// The reference: the dataset alone reading one field of every row.
Q_NEVER_INLINE double bareWalk(Database& db, const QString& fieldName, int* rowCount) {
    auto q = openQuery(db);
    const Field* field = q->fieldByName(fieldName);
    QElapsedTimer timer;
    timer.start();
    int rows = 0;
    for (q->first(); !q->eof(); q->next()) {
        const QVariant v = field->value();
        g_sink = g_sink + double(v.isNull() ? 0 : 1);
        ++rows;
    }
    q->first();
    const double ms = elapsedMs(timer);
    *rowCount = rows;
    return ms;
}

Q_NEVER_INLINE double searchNoMatch(Database& db) {
    auto q = openQuery(db);
    DataSource source(q.get());
    platform::widgets::DBGrid grid;
    grid.setDataSource(&source);
    platform::widgets::DBGrid* gridVariable = &grid;
    const QString text = QStringLiteral("такого текста нет ни в одной строке");
    QElapsedTimer timer;
    timer.start();
    Search(true, &gridVariable, q->fieldByName(QStringLiteral("NAME")), &text);
    const double ms = elapsedMs(timer);
    if (q->currentRow() != 0)
        throw DataSetError(QStringLiteral("the search moved to row %1").arg(q->currentRow()));
    grid.setDataSource(nullptr);
    return ms;
}

Q_NEVER_INLINE double columnSum(Database& db) {
    auto q = openQuery(db);
    DataSource source(q.get());
    const QString field = QStringLiteral("AMOUNT");
    double sum = 0;
    QString text;
    QElapsedTimer timer;
    timer.start();
    const bool ok = GetColumnSum(&source, &field, &sum, &text);
    const double ms = elapsedMs(timer);
    if (!ok)
        throw DataSetError(QStringLiteral("the column sum failed"));
    g_sink = g_sink + sum;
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
    int walked = 0;
    bareWalk(db, QStringLiteral("NAME"), &walked); // warm the page cache and the client library
    if (walked != rows)
        throw DataSetError(QStringLiteral("the query read %1 rows, expected %2").arg(walked).arg(rows));

    std::vector<double> nameWalk, amountWalk, search, sum;
    for (int i = 0; i < repeat; ++i) {
        nameWalk.push_back(bareWalk(db, QStringLiteral("NAME"), &walked));
        search.push_back(searchNoMatch(db));
        amountWalk.push_back(bareWalk(db, QStringLiteral("AMOUNT"), &walked));
        sum.push_back(columnSum(db));
    }
    const QByteArray label =
        rows % 1000 == 0 ? QByteArray::number(rows / 1000) + "k" : QByteArray::number(rows);
    std::printf("bare walk reading NAME ms: %.1f\n", median(nameWalk));
    std::printf("search without a match ms: %.1f\n", median(search));
    std::printf("bare walk reading AMOUNT ms: %.1f\n", median(amountWalk));
    std::printf("column sum ms: %.1f\n", median(sum));
    std::printf("ramnex search no match %s: %.2f\n", label.constData(), median(search) / median(nameWalk));
    std::printf("ramnex column sum %s: %.2f\n", label.constData(), median(sum) / median(amountWalk));
    db.close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // 100,000 rows unless told otherwise.
    QStringList arguments = app.arguments();
    if (!arguments.contains(QStringLiteral("--rows")))
        arguments << QStringLiteral("--rows") << QStringLiteral("100000");
    return benchMain("bench_ramnex", arguments, 5, run);
}
