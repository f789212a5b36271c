// Measures "В конец" of the notes inventory list against last() on the same
// query opened bare, in the same process and on the same database.
//
// An archive made from db/archive.sql and db/sprav.sql gets N notes (N =
// --rows, 200,000 by default) in one project. Each round reads the data
// module's notes inventory query afresh under the shown list ("Подробно"
// off) and times "В конец" until the grid has painted the last row; the
// reference opens a bare query with the same statement and times its
// last(). Both start on a freshly opened query, so both read every row from
// the database. It prints
//   inventory_end_200k: ratio   (the medians, list / bare query; goal ≤ 1.5)
//
//   bench_inventory [--rows N] [--repeat N]   (QT_QPA_PLATFORM=offscreen by default)

#include "BenchDatabase.h"
#include "TempDatabase.h"

#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/Errors.h"
#include "db/Query.h"
#include "desktop/SafeApplication.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/InvNumb.h"
#include "ui/dialogs/InventoryHost.h"
#include "ui/dialogs/InventoryLists.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace platform::db;
using namespace bench;

namespace {

// The list's host: the data module alone, the main window's cursors absent.
struct BenchHost : IInventoryHost {
    TDM* dm = nullptr;
    QWidget* HostWindow() const override { return nullptr; }
    TDM* DataModule() const override { return dm; }
    int CurrentPage() const override { return 0; }
    bool Locate(TInventoryCursor, const QString&, const QVariant&) override { return false; }
};

void check(const TempDatabase& db) {
    if (!db.isValid())
        throw DatabaseError(QStringLiteral("cannot create a database: ") + db.errorString());
}

// The reference: the same statement on a bare query, last().
Q_NEVER_INLINE double bareLast(TDM& dm, int rows) {
    std::unique_ptr<Query> q = dm.NewArchiveQuery(dm.qInvNotes()->sql());
    q->open();
    QElapsedTimer timer;
    timer.start();
    q->last();
    const double ms = elapsedMs(timer);
    if (q->currentRow() != rows - 1)
        throw DataSetError(QStringLiteral("last() stopped on row %1").arg(q->currentRow()));
    return ms;
}

// "В конец" in the shown list, until the grid has painted it.
Q_NEVER_INLINE double listEnd(TInvNumb& form, int rows) {
    DataSet* ds = form.DS->dataSet();
    ds->close();
    ds->open();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    form.NLastClick();
    QApplication::processEvents();
    const double ms = elapsedMs(timer);
    if (ds->currentRow() != rows - 1 || form.Grid->currentIndex().row() != rows - 1)
        throw DataSetError(QStringLiteral("\"В конец\" stopped on row %1").arg(ds->currentRow()));
    return ms;
}

int run(int rows, int repeat) {
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/archive-bench-XXXXXX"));
    auto archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    auto sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    check(*archive);
    check(*sprav);
    archive->runScriptFile(QStringLiteral("archive.sql"));
    sprav->runScriptFile(QStringLiteral("sprav.sql"));
    archive->exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 1, 'Стройка')"));
    archive->exec(QStringLiteral(
        "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME) VALUES (1, 1, '1', 'Р', 'Корпус')"));
    const int batch = 50000;
    for (int first = 1; first <= rows; first += batch) {
        const int last = std::min(rows, first + batch - 1);
        archive->exec(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I <= %2) DO BEGIN "
                           "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (:I, 1, :I, "
                           "'ПЗ', 'Пояснительная записка к проекту насосной станции, том ' || :I); "
                           "I = I + 1; END END")
                .arg(first)
                .arg(last));
    }

    TDM dm;
    if (dm.OpenDatabases(archive->path(), sprav->path(), QStringLiteral("ARCHOP"), QString()) != TDM::OpenOk)
        throw DatabaseError(QStringLiteral("cannot open the archive"));
    BenchHost host;
    host.dm = &dm;
    std::unique_ptr<TInvNumb> form = MakeInventoryList(0, host);
    form->resize(700, 600);
    form->DS->dataSet()->open();
    form->show();
    QApplication::processEvents();

    std::vector<double> list, bare;
    for (int i = 0; i < repeat; ++i) {
        bare.push_back(bareLast(dm, rows));
        list.push_back(listEnd(*form, rows));
    }
    form->close();
    form->DS->setDataSet(nullptr);
    form.reset();
    std::printf("rows: %d\n", rows);
    std::printf("list \"В конец\" ms: %.1f\n", median(list));
    std::printf("bare last() ms: %.1f\n", median(bare));
    std::printf("inventory_end_200k: %.2f\n", median(list) / median(bare));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/archive-bench-home-XXXXXX"));
    if (!home.isValid()) {
        std::fprintf(stderr, "bench_inventory: cannot create a temporary folder\n");
        return 1;
    }
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toLocal8Bit());
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, home.path());

    platform::SafeApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Archive"));
    QApplication::setApplicationName(QStringLiteral("Archive"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    return benchMain("bench_inventory", app.arguments(), 5, run);
}
