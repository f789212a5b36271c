// Measures the main window's search and its list of all notes on a large
// archive against a bare fetch loop of the client library over the same
// statement, in the same process and on the same database.
//
// The archive (db/archive.sql) holds N notes (--rows, 200,000 by default) in
// N/100 builds of ten projects each; INVNUM is the note's number, so the
// last row of the list of all notes (ordered by INVNUM) is note N, and only
// its NOTE holds "том N".
//   search notes text    the list of all notes opened anew and bound to the
//                        notes grid, the search of "том N" in NOTE from the
//                        first row until the grid shows the found row;
//                        reference: the bare loop fetching the same
//                        statement, decoding NOTE and comparing it lower-cased
//                        in the same way;
//   search notes invnum  the same for INVNUM = N (integer equality);
//   all notes first screen  "Список всех документов" on the notes page until
//                        the grid is painted, against the bare loop fetching
//                        the whole statement.
//
//   bench_mainsearch [--rows N] [--repeat N]   (QT_QPA_PLATFORM=offscreen by default)

#include "BenchDatabase.h"
#include "TempDatabase.h"

#include "app/ArchiveCore.h"
#include "app/LoginForm.h"
#include "app/RegistrySettings.h"
#include "data/DataMod.h"
#include "db/FbClient.h"
#include "db/FbStatus.h"
#include "db/Query.h"
#include "desktop/Interaction.h"
#include "desktop/SafeApplication.h"
#include "ui/controls/RGrids.h"
#include "ui/main/MainForm.h"
#include "ui/main/SearchAndLists.h"

#include <firebird/Interface.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

using namespace platform::db;
using namespace bench;
using platform::db::fb::Status;

namespace {

volatile quint64 g_sink = 0;

// Answers the login; any other question fails the run.
class BenchUser : public platform::IInteraction {
public:
    QStringList unexpected;
    void message(QWidget*, const QString& c, const QString& t, platform::MessageIcon) override { note(c, t); }
    bool confirm(QWidget*, const QString& c, const QString& t, bool) override {
        note(c, t);
        return false;
    }
    platform::Answer ask(QWidget*, const QString& c, const QString& t) override {
        note(c, t);
        return platform::Answer::Cancel;
    }
    void showError(QWidget*, const platform::ErrorReport& r) override { note(r.caption, r.text + r.details); }
    QString chooseOpenFile(QWidget*, const QString& c, const QString&, const QString&) override {
        note(c, {});
        return {};
    }
    QString chooseSaveFile(QWidget*, const QString& c, const QString&, const QString&) override {
        note(c, {});
        return {};
    }
    QString chooseFolder(QWidget*, const QString& c, const QString&) override {
        note(c, {});
        return {};
    }
    int execDialog(QDialog* dialog) override {
        auto* login = dynamic_cast<TLoginForm*>(dialog);
        if (!login) {
            note(dialog->windowTitle(), {});
            return QDialog::Rejected;
        }
        login->SetUserName(QStringLiteral("ARCHOP"));
        login->SetPassword(QStringLiteral("fadqeo"));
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
    void note(const QString& caption, const QString& text) { unexpected << caption + u": " + text; }
};

void fillRows(TempDatabase& db, int from, int to, const QString& body) {
    for (int first = from; first <= to; first += 50000) {
        const int last = std::min(to, first + 49999);
        db.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I <= %2) DO BEGIN ")
                    .arg(first)
                    .arg(last) +
                body + QStringLiteral(" I = I + 1; END END"));
    }
}

// What the bare loop compares: NOTE lower-cased holding a text, or INVNUM equal to a number.
struct Target {
    bool text = true;
    QString lowered;
    qint64 number = 0;
};

// The reference: the client library alone over the statement, decoding the
// column of the target and comparing each row as the search does. Returns the
// time; `found` is the 0-based row of the first match (-1 for none), or the
// row count when `target` is null (a full fetch).
Q_NEVER_INLINE double bareLoop(FbAttachment& att, const QString& sql, const Target* target, qint64* found) {
    QElapsedTimer timer;
    timer.start();
    auto tra = att.startTransaction(TransactionKind::ReadOnly);
    Status st;
    const QByteArray text = sql.toUtf8();
    fb::Ref<Firebird::IStatement> stmt(
        att.handle()->prepare(&st, tra->handle(), unsigned(text.size()), text.constData(), 3,
                              Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    st.ok();
    fb::Ref<Firebird::IMessageMetadata> meta(stmt->getOutputMetadata(&st));
    st.ok();
    const char* wanted = target && !target->text ? "INVNUM" : "NOTE";
    unsigned column = 0;
    const unsigned count = meta->getCount(&st);
    for (unsigned i = 0; i < count; ++i)
        if (qstrcmp(meta->getField(&st, i), wanted) == 0) {
            column = i;
            break;
        }
    const unsigned offset = meta->getOffset(&st, column);
    const unsigned nullOffset = meta->getNullOffset(&st, column);
    const unsigned length = meta->getLength(&st, column);
    const unsigned type = meta->getType(&st, column) & ~1u;
    std::vector<unsigned char> buffer(meta->getMessageLength(&st));
    st.ok();
    fb::Ref<Firebird::IResultSet> rs(stmt->openCursor(&st, tra->handle(), nullptr, nullptr, meta.get(), 0));
    st.ok();
    const QLocale locale;
    qint64 row = 0;
    qint64 match = -1;
    while (rs->fetchNext(&st, buffer.data()) == Firebird::IStatus::RESULT_OK) {
        const unsigned char* msg = buffer.data();
        if (target && !*reinterpret_cast<const short*>(msg + nullOffset)) {
            const unsigned char* data = msg + offset;
            if (target->text) {
                unsigned n = length;
                if (type == SQL_VARYING) {
                    n = *reinterpret_cast<const unsigned short*>(data);
                    data += 2;
                }
                const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), int(n));
                if (!value.isEmpty() && locale.toLower(value).contains(target->lowered)) {
                    match = row;
                    break;
                }
            } else if (*reinterpret_cast<const qint32*>(data) == target->number) {
                match = row;
                break;
            }
        }
        ++row;
    }
    st.ok();
    rs->close(&st);
    st.ok();
    (void)rs.release();
    tra->commit();
    const double ms = elapsedMs(timer);
    *found = target ? match : row;
    g_sink = g_sink + quint64(row);
    return ms;
}

const QString kNotesAll =
    QStringLiteral("SELECT a.*, b.PROJID, b.BUILDID, b.PKEY, b.PKIND, c.BUILDID, c.BKEY\n"
                   "FROM NOTES a, PROJECTS b, BUILDS c\n"
                   "WHERE (a.PROJID = b.PROJID) and (b.BUILDID = c.BUILDID)\n"
                   "ORDER BY a.INVNUM");

// The window's search over the list of all notes opened anew, until the grid has shown the found row.
Q_NEVER_INLINE double windowSearch(TMainForm& form, TSearchAndLists& search, const QString& field,
                                   const QString& text, int expectedRow) {
    TDM* dm = form.DM();
    QElapsedTimer timer;
    timer.start();
    dm->qNotesAll()->close();
    dm->qNotesAll()->open();
    TWindowState& s = form.State();
    s.SearchDataSet = dm->qNotesAll();
    s.SearchFieldName = field;
    s.SearchText = text;
    search.RunSearch(true);
    QCoreApplication::processEvents();
    const double ms = elapsedMs(timer);
    if (dm->qNotesAll()->currentRow() != expectedRow ||
        form.View().NGrid->currentIndex().row() != expectedRow)
        throw DataSetError(QStringLiteral("the search stopped on row %1, expected %2")
                               .arg(dm->qNotesAll()->currentRow())
                               .arg(expectedRow));
    return ms;
}

int run(int rows, int repeat) {
    QTemporaryDir folder;
    TempDatabase archive(QStringLiteral("archive.fdb"));
    TempDatabase sprav(QStringLiteral("sprav.fdb"));
    if (!folder.isValid() || !archive.isValid() || !sprav.isValid())
        throw DatabaseError(QStringLiteral("cannot create the databases: ") + archive.errorString());
    archive.runScriptFile(QStringLiteral("archive.sql"));
    sprav.runScriptFile(QStringLiteral("sprav.sql"));
    const int builds = std::max(1, rows / 100);
    QElapsedTimer fill;
    fill.start();
    fillRows(
        archive, 1, builds,
        QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (:I, :I, 'Стройка № ' || :I);"));
    fillRows(
        archive, 1, builds * 10,
        QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (:I, "
                       "(:I - 1) / 10 + 1, LPAD(MOD(:I - 1, 10) + 1, 2, '0'), 'Р', 'Корпус ' || :I, 'F');"));
    fillRows(archive, 1, rows,
             QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE, DATA) VALUES (:I, "
                            "MOD(:I - 1, %1) + 1, :I, 'ПЗ', 'Пояснительная записка насосной станции, том ' "
                            "|| :I, DATE '2020-01-01');")
                 .arg(builds * 10));
    std::printf("fill %d notes in %d builds ms: %.0f\n", rows, builds, elapsedMs(fill));

    QFile ini(QDir(folder.path()).filePath(QStringLiteral("archive.ini")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DatabaseError(QStringLiteral("cannot write ") + ini.fileName());
    ini.write(QStringLiteral("[Main]\ndatabasename_archive=%1\ndatabasename_sprav=%2\n")
                  .arg(archive.path(), sprav.path())
                  .toUtf8());
    ini.close();
    TRegistrySettings::OpenStore()->clear();
    TArchiveCore::Instance().Initialize(QDir(folder.path()).filePath(QStringLiteral("archive")), {});
    auto form = std::make_unique<TMainForm>();
    if (form->Startup() != -1)
        throw DataSetError(QStringLiteral("the window did not start"));
    form->resize(1200, 900);
    form->show();
    QCoreApplication::processEvents();
    auto* search = form->findChild<TSearchAndLists*>();
    if (!search)
        throw DataSetError(QStringLiteral("no search part in the window"));
    form->SelectPage(0);
    form->SetCurrentKind(ekNote);
    QAction* allItem = form->MenuItem(QStringLiteral("Список всех документов"));

    const QString text = QLocale().toLower(QStringLiteral("том %1").arg(rows));
    const Target textTarget{true, text, 0};
    const Target numberTarget{false, QString(), rows};
    FbAttachment& att = archive.attachment();
    qint64 found = 0;
    bareLoop(att, kNotesAll, nullptr, &found); // warm the page cache
    if (found != rows)
        throw DataSetError(QStringLiteral("the list holds %1 notes, expected %2").arg(found).arg(rows));

    std::vector<double> refText, refNumber, refFull, winText, winNumber, firstScreen;
    for (int i = 0; i < repeat; ++i) {
        // The list of all notes from the per-project list, first screen painted.
        form->View().NGrid->viewport()->repaint();
        form->DM()->qBuilds()->locate(QStringLiteral("BUILDID"), 1 + (i % 2));
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        allItem->trigger();
        form->View().NGrid->viewport()->repaint();
        firstScreen.push_back(elapsedMs(t));
        if (form->DM()->qNotesAll()->allRowsFetched())
            throw DataSetError(QStringLiteral("the list of all notes read every row for its first screen"));
        refFull.push_back(bareLoop(att, kNotesAll, nullptr, &found));

        refText.push_back(bareLoop(att, kNotesAll, &textTarget, &found));
        if (found != rows - 1)
            throw DataSetError(QStringLiteral("the bare loop found row %1").arg(found));
        winText.push_back(windowSearch(*form, *search, QStringLiteral("NOTE"), text, rows - 1));
        refNumber.push_back(bareLoop(att, kNotesAll, &numberTarget, &found));
        winNumber.push_back(
            windowSearch(*form, *search, QStringLiteral("INVNUM"), QString::number(rows), rows - 1));
    }
    std::printf("bare text search ms: %.1f, window: %.1f\n", median(refText), median(winText));
    std::printf("bare invnum search ms: %.1f, window: %.1f\n", median(refNumber), median(winNumber));
    std::printf("bare full fetch ms: %.1f, first screen: %.2f\n", median(refFull), median(firstScreen));
    std::printf("search notes text 200k: ratio: %.2f\n", median(winText) / median(refText));
    std::printf("search notes invnum 200k: ratio: %.2f\n", median(winNumber) / median(refNumber));
    std::printf("all notes first screen: ratio: %.4f\n", median(firstScreen) / median(refFull));
    form->close();
    form.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/archive-bench-home-XXXXXX"));
    if (!home.isValid())
        return 1;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toLocal8Bit());
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, home.path());
    platform::SafeApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Archive"));
    QApplication::setApplicationName(QStringLiteral("Archive"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto user = std::make_unique<BenchUser>();
    auto previous = platform::setInteraction(std::move(user));
    const int code = benchMain("bench_mainsearch", app.arguments(), 3, run);
    platform::setInteraction(std::move(previous));
    return code;
}
