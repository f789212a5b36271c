// Measures the database check report ("Проверка целостности") on a large
// archive against one bare read of the four tables' keys and inventory
// numbers, in the same process and on the same database.
//
// The archive holds 100,000 notes and 20,000 estimates, drawing sets and
// equipment positions; every hundredth row of each repeats the number of
// the row before it. The report reads each table once and its duplicates
// with one grouped query, so it should cost a small multiple of the bare
// read, never a query per row.
//
//   bench_folders [--notes N] [--others N] [--repeat N]
//
// Prints `check_report_100k: ratio` (goal: at most 3).

#include "TempDatabase.h"

#include "app/ArchiveCore.h"
#include "app/FolderMaintenance.h"
#include "data/DataMod.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

volatile qint64 g_sink = 0;

// Runs `body` (PL/SQL with :I as the row number) for rows 1..count in
// batches of one EXECUTE BLOCK each.
void fillRows(TempDatabase& db, int count, const QString& body) {
    const int batch = 50000;
    for (int first = 1; first <= count; first += batch) {
        const int last = std::min(count, first + batch - 1);
        db.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I <= %2) DO BEGIN ")
                    .arg(first)
                    .arg(last) +
                body + QStringLiteral(" I = I + 1; END END"));
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The four tables' keys and numbers, read once each.
void bareRead(TDM& dm) {
    const char* statements[] = {"SELECT NOTEID, INVNUM FROM NOTES", "SELECT SMETID, INVNUM FROM SMETS2",
                                "SELECT DRAFTID, INVNUM FROM DRAFTS", "SELECT POSITID, INVNUM FROM D2POSIT"};
    for (const char* sql : statements) {
        platform::db::Query q(dm.Base());
        q.setSql(QString::fromLatin1(sql));
        q.open();
        for (q.first(); !q.eof(); q.next())
            g_sink += q.field(0)->asInteger() + q.field(1)->asInteger();
    }
}

int argument(const QStringList& args, const QString& name, int fallback) {
    const int at = int(args.indexOf(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int notes = argument(args, QStringLiteral("--notes"), 100000);
    const int others = argument(args, QStringLiteral("--others"), 20000);
    const int repeat = std::max(1, argument(args, QStringLiteral("--repeat"), 3));

    TempDatabase db(QStringLiteral("archive.fdb"));
    if (!db.isValid()) {
        std::fprintf(stderr, "bench_folders: %s\n", qPrintable(db.errorString()));
        return 1;
    }
    db.runScriptFile(QStringLiteral("archive.sql"));
    // Every hundredth row repeats the number of the row before it.
    const QString number = QStringLiteral("IIF(MOD(:I, 100) = 0, :I - 1, :I)");
    fillRows(db, notes,
             QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM) VALUES (:I, 1, %1);").arg(number));
    fillRows(db, others,
             QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER) VALUES (:I, 1, %1, :I);")
                 .arg(number));
    fillRows(db, others,
             QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (:I, 1, %1);").arg(number));
    fillRows(db, others,
             QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID, INVNUM) VALUES (:I, 1, %1);").arg(number));

    TDM dm;
    dm.Base()->setParams({QStringLiteral("SERVER NAME=") + db.path(), QStringLiteral("USER NAME=ARCHOP")});
    dm.Base()->open();

    std::vector<double> report;
    std::vector<double> bare;
    qint64 lines = 0;
    bareRead(dm); // warms the cache for both
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        bareRead(dm);
        bare.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        lines = 0;
        folders::WriteCheckReport(
            dm,
            [&lines](const QString& line) {
                ++lines;
                g_sink += line.size();
                return true;
            },
            QDateTime::currentDateTime());
        report.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    dm.Base()->close();
    std::printf("report lines: %lld\n", lines);
    std::printf("bare read ms: %.1f\n", median(bare));
    std::printf("check report ms: %.1f\n", median(report));
    std::printf("check_report_100k: %.2f\n", median(report) / median(bare));
    return 0;
}
