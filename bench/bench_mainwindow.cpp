// Measures the main window on a large archive against the same window on a
// tiny one and against a lone grid, in the same process and on the same
// databases.
//
// Two archives are made from db/archive.sql and db/sprav.sql, each filled by
// a few EXECUTE BLOCK statements:
//   big    N/100 builds of ten projects each (N/10 projects), N notes of
//          which N/10 in the start project (the first project of the first
//          build) and the rest spread over the other projects, N/4 drawing
//          sets over all projects, N/40 outgoing and N/40 incoming letters
//          of this year on the first build (N = --rows, 200,000 by default);
//   small  one build, one project, ten notes.
// Each round measures
//   first paint   the login answered to page 0 painted: the rest of the
//                 start (connection, schema checks, rights, the window's
//                 creation steps), the maximised show and its first paint
//                 (and, for information, the repaint Qt does at once after
//                 it: "settled");
//   page switch   page 0 to page 7 and back, each page painted;
//   build switch  the next build: the cascades to the projects and the
//                 notes, the projects and the notes painted;
// and the reference: a lone grid over the start project's notes (the notes
// page's statement), shown, from opening its query to its first paint.
// It prints the rows each of the window's datasets had read by its first
// paint on the big archive and fails when one had read the whole of a result
// longer than two screens of its grid (a dataset shown only in edits has a
// screen of one row).
//
//   bench_mainwindow [--rows N] [--repeat N]   (QT_QPA_PLATFORM=offscreen by default)

#include "BenchDatabase.h"
#include "TempDatabase.h"

#include "app/ArchiveCore.h"
#include "app/LoginForm.h"
#include "app/RegistrySettings.h"
#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "desktop/Interaction.h"
#include "desktop/SafeApplication.h"
#include "ui/controls/RGrids.h"
#include "ui/main/Cascades.h"
#include "ui/main/MainForm.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace platform::db;
using namespace bench;

namespace {

// --------------------------------------------------------------- the user

// Answers the login and notes the moment it was answered; any other question
// is an error of the run (it would stand in for the user's time).
class BenchInteraction : public platform::IInteraction {
public:
    QElapsedTimer answered;
    QStringList unexpected;

    void message(QWidget*, const QString& caption, const QString& text, platform::MessageIcon) override {
        note(caption, text);
    }
    bool confirm(QWidget*, const QString& caption, const QString& text, bool) override {
        note(caption, text);
        return false;
    }
    platform::Answer ask(QWidget*, const QString& caption, const QString& text) override {
        note(caption, text);
        return platform::Answer::Cancel;
    }
    void showError(QWidget*, const platform::ErrorReport& report) override {
        note(report.caption, report.text + u' ' + report.details);
    }
    QString chooseOpenFile(QWidget*, const QString& caption, const QString&, const QString&) override {
        note(caption, QString());
        return QString();
    }
    QString chooseSaveFile(QWidget*, const QString& caption, const QString&, const QString&) override {
        note(caption, QString());
        return QString();
    }
    QString chooseFolder(QWidget*, const QString& caption, const QString&) override {
        note(caption, QString());
        return QString();
    }
    int execDialog(QDialog* dialog) override {
        auto* login = dynamic_cast<TLoginForm*>(dialog);
        if (!login) {
            note(dialog->windowTitle(), QString());
            return QDialog::Rejected;
        }
        login->SetUserName(QStringLiteral("ARCHOP"));
        login->SetPassword(QStringLiteral("fadqeo"));
        answered.start();
        return QDialog::Accepted;
    }
    bool openPath(const QString& path) override {
        note(QStringLiteral("openPath"), path);
        return false;
    }
    platform::ProgramResult runProgram(const QString& program, const QStringList&, const QString&) override {
        note(QStringLiteral("runProgram"), program);
        return {};
    }

private:
    void note(const QString& caption, const QString& text) {
        unexpected << caption + QStringLiteral(": ") + text.simplified();
    }
};

BenchInteraction* g_user = nullptr;

// ------------------------------------------------------------- the archives

struct Sizes {
    int builds;
    int projects; // ten per build
    int notes;
    int startNotes; // in the first project of the first build
    int drafts;
    int letters; // of this year on the first build, outgoing and incoming each
};

// A pair of databases and the program's folder with its configuration file.
struct Archive {
    explicit Archive(const Sizes& sizes);

    QString programPath() const { return QDir(folder.path()).filePath(QStringLiteral("archive")); }

    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/archive-bench-XXXXXX")};
    std::unique_ptr<TempDatabase> archive;
    std::unique_ptr<TempDatabase> sprav;
};

void check(const TempDatabase& db) {
    if (!db.isValid())
        throw DatabaseError(QStringLiteral("cannot create a database: ") + db.errorString());
}

// Runs `body` (PL/SQL with :I as the row number) for rows from..to in
// batches of one EXECUTE BLOCK each.
void fillRows(TempDatabase& db, int from, int to, const QString& body) {
    const int batch = 50000;
    for (int first = from; first <= to; first += batch) {
        const int last = std::min(to, first + batch - 1);
        db.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I <= %2) DO BEGIN ")
                    .arg(first)
                    .arg(last) +
                body + QStringLiteral(" I = I + 1; END END"));
    }
}

Archive::Archive(const Sizes& s) {
    if (!folder.isValid())
        throw DatabaseError(QStringLiteral("cannot create a temporary folder: ") + folder.errorString());
    archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    check(*archive);
    check(*sprav);
    archive->runScriptFile(QStringLiteral("archive.sql"));
    sprav->runScriptFile(QStringLiteral("sprav.sql"));

    // Builds ordered by BKEY; projects ordered by PKEY within their build,
    // so the start project is PROJID 1.
    fillRows(*archive, 1, s.builds,
             QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME, BKIND) "
                            "VALUES (:I, :I, 'Стройка жилого квартала № ' || :I, 'Ж');"));
    fillRows(*archive, 1, s.projects,
             QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, GIP, ISOLD) "
                            "VALUES (:I, (:I - 1) / 10 + 1, LPAD(MOD(:I - 1, 10) + 1, 2, '0'), "
                            "IIF(MOD(:I, 3) = 0, 'П', 'Р'), 'Корпус ' || :I || ', наружные сети', "
                            "'Петров П.П.', IIF(MOD(:I, 7) = 0, 'T', 'F'));"));
    const QString startNotes = QString::number(s.startNotes);
    const QString otherProjects = QString::number(std::max(1, s.projects - 1));
    fillRows(
        *archive, 1, s.notes,
        QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE, NACLAD, DATA, DATE_OTPR, "
                       "W_FILE, F_PDF, PAGESCOUNT) VALUES (:I, IIF(:I <= %1, 1, 2 + MOD(:I - %1 - 1, %2)), "
                       ":I, 'ПЗ', 'Пояснительная записка к проекту насосной станции, том ' || :I, "
                       "'Н-' || :I, DATEADD(-MOD(:I, 9000) DAY TO DATE '2020-01-01'), "
                       "IIF(MOD(:I, 5) = 0, NULL, DATE '2021-03-01'), IIF(MOD(:I, 3) = 0, '+', NULL), "
                       "IIF(MOD(:I, 4) = 0, '+', NULL), MOD(:I, 200) + 1);")
            .arg(startNotes, otherProjects));
    fillRows(*archive, 1, s.drafts,
             QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, MARKA, NOMER, NOMENCLATURA, INVNUM, DRAFT, "
                            "DATA, FORMAT) VALUES (:I, MOD(:I - 1, %1) + 1, 'АР', MOD(:I, 40), 'Р', :I, "
                            "'Архитектурные решения, комплект ' || :I, DATE '2019-05-20', 'А1');")
                 .arg(s.projects));
    // This year's dates, worked out by the server.
    const QString thisYear =
        QStringLiteral("DATEADD(MOD(:I, 360) DAY TO CAST(EXTRACT(YEAR FROM CURRENT_DATE) "
                       "|| '-01-01' AS DATE))");
    fillRows(*archive, 1, s.letters,
             QStringLiteral("INSERT INTO LETTERISH (LETID, BUILDID, SHIFRNOM, INVNUM, ISPOLNIT, NAME, WHOM, "
                            "VIDOTPR, DATA, W_FILE) VALUES (:I, 1, 1, :I, 'Сидорова А.В.', "
                            "'О передаче документации, письмо ' || :I, 'Заказчику', 'Почта', %1, "
                            "IIF(MOD(:I, 2) = 0, '+', NULL));")
                 .arg(thisYear));
    fillRows(*archive, 1, s.letters,
             QStringLiteral("INSERT INTO LETTERVH (LETVHID, BUILDID, DATE_RECIVE, SHIFRNOM_VH, INVNUM, "
                            "INDEX_DOC, SENDER_VH, CONTENTS_VH, WHOM_VH) VALUES (:I, 1, %1, 1, :I, "
                            "'ВХ-' || :I, 'Заказчик', 'О замечаниях к проекту, письмо ' || :I, 'ГИПу');")
                 .arg(thisYear));

    QFile ini(QDir(folder.path()).filePath(QStringLiteral("archive.ini")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DatabaseError(QStringLiteral("cannot write ") + ini.fileName());
    ini.write(QStringLiteral("[Main]\ndatabasename_archive=%1\ndatabasename_sprav=%2\n")
                  .arg(archive->path(), sprav->path())
                  .toUtf8());
}

// ------------------------------------------------------------------ paints

// Counts the paint events of a widget since it was last marked. A change
// may paint before it returns (a keyed query lets the event loop run once it
// opened), so the mark is set before the change begins.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget)
        : m_widget(widget) {
        widget->installEventFilter(this);
    }
    ~PaintCount() override {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    void mark() { m_mark = m_count; }
    bool painted() const { return m_count > m_mark; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    int m_count = 0;
    int m_mark = 0;
};

// Runs the event loop until each widget was painted since its mark.
void waitFirstPaint(std::initializer_list<PaintCount*> watches) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QCoreApplication::processEvents();
        if (std::all_of(watches.begin(), watches.end(), [](PaintCount* w) { return w->painted(); }))
            return;
        if (timer.elapsed() > 60000)
            throw DataSetError(QStringLiteral("a widget was not painted within a minute"));
    }
}

// The same, then once more for whatever the paints left pending: a change
// that painted halfway (a keyed query lets the event loop run once it
// opened) is painted as it ends.
void waitPainted(std::initializer_list<PaintCount*> watches) {
    waitFirstPaint(watches);
    QCoreApplication::processEvents();
}

// ------------------------------------------------------------------ window

// Starts the window as the program does, the login answered, and shows it
// maximised: the time from the answer to the end of the first paint, and to
// the end of the paints that follow at once (Qt lays the grids' scroll bars
// out once more and repaints them after the window's first paint).
// `atFirstPaint` looks at the window as its first paint left it.
std::unique_ptr<TMainForm> startWindow(const Archive& archive, double* firstPaintMs,
                                       double* settledMs = nullptr,
                                       const std::function<void(TMainForm&)>& atFirstPaint = {}) {
    TRegistrySettings::OpenStore()->clear();
    TArchiveCore::Instance().Initialize(archive.programPath(), QStringList());
    g_user->answered.invalidate();
    auto form = std::make_unique<TMainForm>();
    const int code = form->Startup();
    if (code != -1)
        throw DataSetError(QStringLiteral("the window did not start (exit code %1): %2")
                               .arg(code)
                               .arg(g_user->unexpected.join(QStringLiteral("; "))));
    PaintCount page(form->View().NGrid->viewport());
    form->showMaximized();
    waitFirstPaint({&page});
    *firstPaintMs = elapsedMs(g_user->answered);
    if (atFirstPaint)
        atFirstPaint(*form);
    QCoreApplication::processEvents();
    if (settledMs)
        *settledMs = elapsedMs(g_user->answered);
    return form;
}

void closeWindow(std::unique_ptr<TMainForm> form) {
    form->close();
    form.reset();
    QCoreApplication::processEvents();
}

// The window's datasets: those of its data sources.
std::vector<DataSet*> windowDataSets(TMainForm& form) {
    std::vector<DataSet*> result;
    for (DataSource* source : form.findChildren<DataSource*>()) {
        DataSet* ds = source->dataSet();
        if (ds && std::find(result.begin(), result.end(), ds) == result.end())
            result.push_back(ds);
    }
    return result;
}

// Rows a screen of the grid that shows a dataset holds; 1 for a dataset
// shown only in edits. A grid on a page not shown yet is measured by the
// notes grid, which fills the same place.
int screenRows(TMainForm& form, DataSet* ds) {
    for (TrDBGrid* grid : form.findChildren<TrDBGrid*>()) {
        if (grid->dataModel()->dataSet() != ds)
            continue;
        const TrDBGrid* measured = grid->isVisible() ? grid : form.View().NGrid;
        const int row = std::max(1, measured->verticalHeader()->defaultSectionSize());
        return std::max(1, measured->viewport()->height() / row);
    }
    return 1;
}

// Prints what each dataset read; false when one read the whole of a result
// longer than two screens.
bool reportRowsRead(TMainForm& form) {
    bool ok = true;
    std::printf("rows read by first paint:\n");
    for (DataSet* ds : windowDataSets(form)) {
        if (!ds->isActive()) {
            std::printf("  %s: closed\n", qPrintable(ds->objectName()));
            continue;
        }
        const int screen = screenRows(form, ds);
        const bool whole = ds->allRowsFetched();
        std::printf("  %s: %d%s\n", qPrintable(ds->objectName()), ds->rowCount(),
                    whole ? " (the whole result)" : "");
        if (whole && ds->rowCount() > 2 * screen) {
            std::printf("fail: %s read all %d rows of its result; two screens hold %d\n",
                        qPrintable(ds->objectName()), ds->rowCount(), 2 * screen);
            ok = false;
        }
    }
    return ok;
}

// Page 0 to the orders' page and back, each painted.
Q_NEVER_INLINE double pageSwitch(TMainForm& form, double* toOrders) {
    TMainView& v = form.View();
    PaintCount orders(v.PrikazGrid->viewport());
    PaintCount notes(v.NGrid->viewport());
    QElapsedTimer timer;
    timer.start();
    if (!form.SelectPage(pgOrders))
        throw DataSetError(QStringLiteral("the page did not change"));
    waitPainted({&orders});
    *toOrders = elapsedMs(timer);
    notes.mark();
    if (!form.SelectPage(pgNotes))
        throw DataSetError(QStringLiteral("the page did not change"));
    waitPainted({&notes});
    return elapsedMs(timer);
}

// Moves to a build (the next or the first) and waits until the cascades
// are done and the projects and notes painted.
Q_NEVER_INLINE double buildMove(TMainForm& form, bool next) {
    TMainView& v = form.View();
    TDM* dm = form.DM();
    PaintCount projects(v.PrjGrid->viewport());
    PaintCount notes(v.NGrid->viewport());
    const int runs = form.Cascades().ProjectRuns();
    QElapsedTimer timer;
    timer.start();
    if (next)
        dm->qBuilds()->next();
    else
        dm->qBuilds()->first();
    waitPainted({&projects, &notes});
    const double ms = elapsedMs(timer);
    if (form.Cascades().ProjectRuns() == runs)
        throw DataSetError(QStringLiteral("the project cascade did not run"));
    return ms;
}

// The reference: a lone grid over the start project's notes, the size of
// the window's notes grid, from opening the query to the first paint.
Q_NEVER_INLINE double loneGrid(TMainForm& form) {
    Query query(form.DM()->Base());
    query.setSql(form.DM()->qNotes()->sql());
    query.paramByName(QStringLiteral("ID")).setValue(QVariant(qlonglong(1)));
    DataSource source(&query);
    TrDBGrid grid;
    grid.setDataSource(&source);
    grid.resize(form.View().NGrid->size());
    PaintCount painted(grid.viewport());
    grid.show();
    waitPainted({&painted});
    painted.mark();
    QElapsedTimer timer;
    timer.start();
    query.open();
    waitPainted({&painted});
    const double ms = elapsedMs(timer);
    grid.setDataSource(nullptr);
    return ms;
}

int run(int rows, int repeat) {
    const Sizes bigSizes{std::max(1, rows / 100), std::max(1, rows / 100) * 10, rows,
                         std::max(1, rows / 10),  std::max(1, rows / 4),        std::max(1, rows / 40)};
    const Sizes smallSizes{1, 1, 10, 10, 0, 0};
    QElapsedTimer timer;
    timer.start();
    Archive big(bigSizes);
    Archive small(smallSizes);
    std::printf("fill ms: %.0f\n", elapsedMs(timer));

    // Warm the page cache, the client library and Qt's first uses.
    double ms = 0;
    closeWindow(startWindow(small, &ms));
    closeWindow(startWindow(big, &ms));

    // Starts are quick: several of each archive per round, in turns.
    std::vector<double> firstBig, firstSmall, settledBig, settledSmall;
    bool rowsOk = true;
    for (int i = 0; i < repeat; ++i) {
        for (int k = 0; k < 5; ++k) {
            double settled = 0;
            closeWindow(startWindow(small, &ms, &settled));
            firstSmall.push_back(ms);
            settledSmall.push_back(settled);
            std::function<void(TMainForm&)> report;
            if (i == 0 && k == 0)
                report = [&rowsOk](TMainForm& form) {
                    rowsOk = reportRowsRead(form);
                };
            closeWindow(startWindow(big, &ms, &settled, report));
            firstBig.push_back(ms);
            settledBig.push_back(settled);
        }
    }

    // The switches on one window of the big archive.
    auto form = startWindow(big, &ms);
    std::vector<double> reference, pages, toOrders, builds, backToStart;
    double leg = 0;
    pageSwitch(*form, &leg); // each page shown once before measuring
    for (int i = 0; i < repeat; ++i) {
        for (int k = 0; k < 3; ++k) {
            reference.push_back(loneGrid(*form));
            pages.push_back(pageSwitch(*form, &leg));
            toOrders.push_back(leg);
            builds.push_back(buildMove(*form, true));
            backToStart.push_back(buildMove(*form, false));
        }
    }
    closeWindow(std::move(form));

    if (!g_user->unexpected.isEmpty()) {
        for (const QString& call : g_user->unexpected)
            std::fprintf(stderr, "unexpected question: %s\n", qPrintable(call));
        return 1;
    }

    const double ref = median(reference);
    std::printf("first paint big ms: %.1f (settled: %.1f)\n", median(firstBig), median(settledBig));
    std::printf("first paint small ms: %.1f (settled: %.1f)\n", median(firstSmall), median(settledSmall));
    std::printf("reference lone grid open to first paint ms: %.1f\n", ref);
    std::printf("page switch 0->7->0 ms: %.1f (0->7: %.1f)\n", median(pages), median(toOrders));
    std::printf("build switch ms: %.1f (back to the start build: %.1f)\n", median(builds),
                median(backToStart));
    std::printf("main window first paint: %.2f\n", median(firstBig) / median(firstSmall));
    std::printf("page switch: %.2f\n", median(pages) / ref);
    std::printf("build switch: %.2f\n", median(builds) / ref);
    if (!rowsOk) {
        std::printf("fail\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings and the program's log go to a folder of this run.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/archive-bench-home-XXXXXX"));
    if (!home.isValid()) {
        std::fprintf(stderr, "bench_mainwindow: cannot create a temporary folder\n");
        return 1;
    }
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toLocal8Bit());
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, home.path());

    platform::SafeApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QApplication::setOrganizationName(QStringLiteral("Archive"));
    QApplication::setApplicationName(QStringLiteral("Archive"));
    QApplication::setApplicationDisplayName(QStringLiteral("Архив"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto user = std::make_unique<BenchInteraction>();
    g_user = user.get();
    auto previous = platform::setInteraction(std::move(user));
    const int code = benchMain("bench_mainwindow", app.arguments(), 5, run);
    platform::setInteraction(std::move(previous));
    return code;
}
