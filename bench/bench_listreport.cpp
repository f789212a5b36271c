// The list report over a large query: laying out all pages (with the totals)
// and the text export, each against a bare first..next walk of the same open
// query reading the same four fields, in the same process.
//
//   bench_listreport [--rows N] [--repeat N]     (QT_QPA_PLATFORM=offscreen by default)
//
// Prints "list report 100k prepare: ratio" and "list report 100k text export:
// ratio" (the row count in the name follows --rows); the goal is 3 or less.

#include "BenchDatabase.h"

#include "Library.h"
#include "StdReport.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace platform::db;
using namespace bench;

namespace {

volatile quint64 g_sink = 0;

const QString kListSelect =
    QStringLiteral("SELECT NAME, INVNUM, AMOUNT, DOCDATE FROM NOTES_BENCH ORDER BY ID");

// The reference: every row of the open query, the four fields read.
Q_NEVER_INLINE double walk(Query& q) {
    QElapsedTimer timer;
    timer.start();
    for (q.first(); !q.eof(); q.next())
        for (int i = 0; i < 4; ++i) {
            const QVariant v = q.field(i)->value();
            g_sink = g_sink + quint64(v.typeId()) + (v.isNull() ? 1 : 0);
        }
    return elapsedMs(timer);
}

Q_NEVER_INLINE double prepare(folivo::TStdReport& report, int* pages) {
    QElapsedTimer timer;
    timer.start();
    report.Form = std::make_unique<folivo::TQRListForm>(&report);
    report.Report = &report.Form->report();
    report.Report->prepare();
    const double ms = elapsedMs(timer);
    *pages = folivo::libraryPrinter()->pageCount();
    report.Form.reset();
    report.Report = nullptr;
    folivo::libraryPrinter()->release();
    return ms;
}

Q_NEVER_INLINE double textExport(folivo::TStdReport& report, const QString& path) {
    QElapsedTimer timer;
    timer.start();
    report.SaveAsText(path);
    return elapsedMs(timer);
}

int run(int rows, int repeat) {
    ScratchDatabase scratch;
    FbAttachment& att = scratch.attachment();
    createSchema(att);
    fillTable(att, rows);
    Database db;
    db.adoptHandle(att.handle());
    Query q(&db);
    q.setSql(kListSelect);
    q.open();
    walk(q); // reads every row once: all runs below work on the same fetched rows

    QList<Field*> fields;
    for (int i = 0; i < 4; ++i)
        fields << q.field(i);
    folivo::TStdReport report(&q, fields, QStringLiteral("Опись"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));

    std::vector<double> reference, prepared, exported;
    int pages = 0;
    for (int i = 0; i < repeat; ++i) {
        reference.push_back(walk(q));
        prepared.push_back(prepare(report, &pages));
        exported.push_back(textExport(report, path));
    }
    const double ref = median(reference);
    const QByteArray label =
        rows % 1000 == 0 ? QByteArray::number(rows / 1000) + "k" : QByteArray::number(rows);
    std::printf("reference walk ms: %.1f\n", ref);
    std::printf("prepare ms: %.1f (%d pages)\n", median(prepared), pages);
    std::printf("text export ms: %.1f\n", median(exported));
    std::printf("list report %s prepare: %.2f\n", label.constData(), median(prepared) / ref);
    std::printf("list report %s text export: %.2f\n", label.constData(), median(exported) / ref);
    q.close();
    db.close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = app.arguments();
    if (!arguments.contains(QStringLiteral("--rows")))
        arguments << QStringLiteral("--rows") << QStringLiteral("100000");
    return benchMain("bench_listreport", arguments, 3, run);
}
