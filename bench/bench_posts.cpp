// What keeping inventory numbers unique between clerks costs a post: new
// rows posted through a live query that takes its table's lock row, checks
// the number and then inserts, against the same posts without the
// numbering, in the same process and on the same database.
//
// The table holds --rows rows (default 200,000); a hundredth of that many
// rows is posted per measurement, each with the largest number + 1.
//
//   bench_posts [--rows N] [--repeat N]

#include "BenchDatabase.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QCoreApplication>

#include <cstdio>

using namespace platform::db;
using namespace bench;

namespace {

Q_NEVER_INLINE double postRows(Database& db, int first, int count, bool numbered) {
    Query q(&db);
    q.setRequestLive(true);
    q.setSql(QStringLiteral("SELECT * FROM NOTES_BENCH WHERE ID = 0"));
    if (numbered)
        q.setNumbering({QStringLiteral("NUMLOCKS"), QStringLiteral("INVNUM"), QString()});
    q.open();
    // Numbers go on from the largest, as the program shows them.
    Query largest(&db);
    largest.setSql(QStringLiteral("SELECT MAX(INVNUM) FROM NOTES_BENCH"));
    largest.open();
    const qint64 number = largest.field(0)->asInteger() + 1;
    largest.close();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        q.append();
        q.fieldByName(QStringLiteral("ID"))->setValue(first + i);
        q.fieldByName(QStringLiteral("INVNUM"))->setValue(number + i);
        q.fieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("Пояснительная записка"));
        q.post();
    }
    return elapsedMs(timer);
}

int run(int rows, int repeat) {
    ScratchDatabase scratch;
    createSchema(scratch.attachment());
    fillTable(scratch.attachment(), rows);
    scratch.attachment().execute(
        QStringLiteral("CREATE TABLE NUMLOCKS (NAME VARCHAR(63) NOT NULL PRIMARY KEY, TAKEN INTEGER)"));
    Database db;
    db.setParams({QStringLiteral("SERVER NAME=") + scratch.path(), QStringLiteral("USER NAME=SYSDBA")});
    db.open();

    const int posts = std::max(1, rows / 100);
    int next = rows + 1;
    std::vector<double> plain, numbered;
    for (int r = 0; r < repeat; ++r) {
        plain.push_back(postRows(db, next, posts, false));
        next += posts;
        numbered.push_back(postRows(db, next, posts, true));
        next += posts;
    }
    const double plainMs = median(plain);
    const double numberedMs = median(numbered);
    std::printf("posts per run: %d\n", posts);
    std::printf("reference plain posts ms: %.1f\n", plainMs);
    std::printf("numbered posts ms: %.1f\n", numberedMs);
    std::printf("numbered post: %.2f\n", numberedMs / plainMs);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return benchMain("bench_posts", app.arguments(), 5, run);
}
