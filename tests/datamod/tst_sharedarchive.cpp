// The data module when clerks share an archive: inventory numbers of notes
// added at the same moment stay unique, a lost connection is offered to be
// restored for both databases, and the program's grid shows an error of
// its dataset instead of stopping silently.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/Errors.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"

#include <QScrollBar>
#include <QTest>

using platform::db::DatabaseError;
using platform::db::DataSetState;

// Runs the data module against two temporary databases, the archive and the reference one, built
// afresh with seed rows before each test and dropped after it. Each test opens its own module
// through openModule, which yields null unless both databases open, so every caller checks the
// pointer before use. cutConnections ends every other attachment to both databases, which is how a
// lost connection reaches the module. A scripted interaction scope answers the module's questions
// and messages: each test announces the one it expects before the call that raises it, then checks
// the recorded text and the number of calls.
class TestSharedArchive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void notesAddedAtOnceGetUniqueNumbers();
    void lostConnectionIsRestoredForBothDatabases();
    void declinedReconnectKeepsTheEdit();
    void gridShowsAFailedFetchOnce();

private:
    std::unique_ptr<TDM> openModule();
    void cutConnections();

    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
};

// Both databases get one build with key 12, two projects of that build and two GIP rows, which the
// lookups and locates below depend on; NOTES starts empty, so inventory numbers begin from the
// first.
void TestSharedArchive::init() {
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    m_archive->exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Стройка')"));
    m_archive->exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, ISOLD) "
                                   "VALUES (1, 1, '3', 'Р', 'F')"));
    m_archive->exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, ISOLD) "
                                   "VALUES (2, 1, '4', 'Р', 'F')"));
    m_sprav->exec(QStringLiteral("INSERT INTO GIP (GIPID, NAME) VALUES (1, 'Петров')"));
    m_sprav->exec(QStringLiteral("INSERT INTO GIP (GIPID, NAME) VALUES (2, 'Сидоров')"));
}

// Releasing the temporary databases here gives each test a fresh pair from init.
void TestSharedArchive::cleanup() {
    m_archive.reset();
    m_sprav.reset();
}

// Returns null on any result other than OpenOk, so a failed open shows up as a failed pointer
// check rather than a crash later on.
std::unique_ptr<TDM> TestSharedArchive::openModule() {
    auto dm = std::make_unique<TDM>();
    if (dm->OpenDatabases(m_archive->path(), m_sprav->path(), QStringLiteral("ARCHOP"), QString()) !=
        TDM::OpenOk)
        return nullptr;
    return dm;
}

// Deleting from Firebird's mon$attachments ends every attachment except the one running the
// statement, so both modules' connections drop at once while the helper's own survives.
void TestSharedArchive::cutConnections() {
    for (TempDatabase* db : {m_archive.get(), m_sprav.get()})
        db->exec(QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection"));
}

// Two clerks, each with a program of his own on one archive, add a note at
// the same moment 500 times: both are shown the same next number while
// typing; the second save gets the next free one and says so.
void TestSharedArchive::notesAddedAtOnceGetUniqueNumbers() {
    ScriptedInteractionScope ui;
    auto first = openModule();
    auto second = openModule();
    QVERIFY(first && second);
    int project = 1;
    // The first module stands on project 1 and the second on project 2, so the two clerks add
    // notes under different projects while the uniqueness checks at the end count the whole NOTES
    // table.
    for (TDM* dm : {first.get(), second.get()}) {
        dm->qBuilds()->open();
        dm->qProjects()->paramByName(QStringLiteral("ID")).setValue(1);
        dm->qProjects()->open();
        QVERIFY(dm->qProjects()->locate(QStringLiteral("PROJID"), project++));
        ReopenDetail(dm->qProjects(), dm->qNotes(), QStringLiteral("PROJID"));
    }
    const int rounds = 500;
    for (int i = 0; i < rounds; ++i) {
        QVERIFY(SafeInsert(first->qNotes()));
        QVERIFY(SafeInsert(second->qNotes()));
        // Read after both inserts and before either post, so both rows show the same proposed
        // number.
        const qint64 shown = first->qNotes()->fieldByName(QStringLiteral("INVNUM"))->asInteger();
        QCOMPARE(second->qNotes()->fieldByName(QStringLiteral("INVNUM"))->asInteger(), shown);
        first->qNotes()->fieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("Записка А"));
        second->qNotes()->fieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("Записка Б"));
        QVERIFY(PostAndLocate(first->qNotes(), QStringLiteral("NOTEID")));
        // Only the second save finds its number taken, so the message is expected just before that
        // post.
        ui->expectMessage();
        QVERIFY(PostAndLocate(second->qNotes(), QStringLiteral("NOTEID")));
        QCOMPARE(ui->last().text,
                 QStringLiteral("Номер %1 уже занят, присвоен номер %2").arg(shown).arg(shown + 1));
        // The cursor stands on the row with the number given.
        QCOMPARE(second->qNotes()->fieldByName(QStringLiteral("INVNUM"))->asInteger(), shown + 1);
    }
    // Worked through: round one shows 1 to both, the first saves 1 and the second is moved to 2;
    // round two shows 3, and so on, so 500 rounds leave 1000 rows numbered 1 to 1000 with no gaps
    // or repeats.
    QCOMPARE(m_archive->scalar("SELECT COUNT(*) FROM NOTES"), QString::number(2 * rounds));
    QCOMPARE(m_archive->scalar("SELECT COUNT(DISTINCT INVNUM) FROM NOTES"), QString::number(2 * rounds));
    QCOMPARE(m_archive->scalar("SELECT MAX(INVNUM) FROM NOTES"), QString::number(2 * rounds));
}

// The reference lookup fails first and only marks its database lost; the archive lookup that
// follows asks once and brings both connections back.
void TestSharedArchive::lostConnectionIsRestoredForBothDatabases() {
    ScriptedInteractionScope ui;
    auto dm = openModule();
    QVERIFY(dm);
    dm->qBuilds()->open();
    dm->qGIP()->open();
    QVERIFY(dm->qGIP()->locate(QStringLiteral("GIPID"), 2));
    cutConnections();

    // The reference lookup meets the loss; the archive lookup after it asks.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, dm->GipName(1));
    QVERIFY(dm->SprBase()->isConnectionLost());
    ui->expectConfirm(true);
    QCOMPARE(dm->BuildName(1), QStringLiteral("Стройка"));
    QCOMPARE(ui->last().text, QStringLiteral("Соединение с базой данных потеряно. Подключиться заново?"));
    // Both databases came back with one question, their datasets on their rows.
    QVERIFY(dm->Base()->isConnected());
    QVERIFY(dm->SprBase()->isConnected());
    QCOMPARE(dm->GipName(1), QStringLiteral("Петров"));
    // The datasets opened before the cut keep their current rows: GIP stays on id 2 and builds on
    // key 12.
    QCOMPARE(dm->qGIP()->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Сидоров"));
    QCOMPARE(dm->qBuilds()->fieldByName(QStringLiteral("BKEY"))->asInteger(), 12);
    // A single recorded call proves one question covered both databases.
    QCOMPARE(ui->calls().size(), 1);
}

// Declining the reconnect must not drop the user's unsaved edit; accepting afterwards saves it.
void TestSharedArchive::declinedReconnectKeepsTheEdit() {
    ScriptedInteractionScope ui;
    auto dm = openModule();
    QVERIFY(dm);
    TRQuery* builds = dm->qBuilds();
    builds->open();
    QVERIFY(SafeEditWithDetails(builds));
    builds->fieldByName(QStringLiteral("BNAME"))->setValue(QStringLiteral("Новое имя"));
    cutConnections();
    // This lookup meets the lost connection, so the post below is the first save to face it.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, dm->BuildKey(1));

    ui->expectConfirm(false);
    // With the answer no, the post fails and the dataset stays in Edit holding the typed name.
    QVERIFY(!PostAndLocate(builds, QStringLiteral("BUILDID")));
    QCOMPARE(builds->state(), DataSetState::Edit);
    QCOMPARE(builds->fieldByName(QStringLiteral("BNAME"))->asString(), QStringLiteral("Новое имя"));

    ui->expectConfirm(true);
    QVERIFY(PostAndLocate(builds, QStringLiteral("BUILDID")));
    QCOMPARE(m_archive->scalar("SELECT BNAME FROM BUILDS WHERE BUILDID = 1"), QStringLiteral("Новое имя"));
}

// Fills NOTES with 20000 rows so the grid has many rows to scroll through after the cut.
void TestSharedArchive::gridShowsAFailedFetchOnce() {
    m_archive->exec(QStringLiteral("execute block as declare i integer = 1; begin "
                                   "while (i <= 20000) do begin "
                                   "insert into NOTES (PROJID, INVNUM, NOTE) values (1, :i, 'Записка'); "
                                   "i = i + 1; end end"));
    ScriptedInteractionScope ui;
    auto dm = openModule();
    QVERIFY(dm);
    auto notes = dm->NewArchiveQuery(QStringLiteral("SELECT * FROM NOTES ORDER BY INVNUM"));
    notes->open();
    platform::db::DataSource source(notes.get());
    TrDBGrid grid;
    grid.setObjectName(QStringLiteral("NGrid"));
    grid.setDataSource(&source);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The grid is shown and exposed before the cut, so the connection is lost only while
    // scrolling.
    cutConnections();

    ui->expectError();
    // Five scrolls to the end, each followed by event processing, while the connection is gone.
    for (int i = 0; i < 5; ++i) {
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    // Waits until the error has been shown, then requires that exactly one error was reported
    // across all the scrolls.
    QTRY_COMPARE(ui->calls().size(), 1);
    QCOMPARE(ui->last().caption, QStringLiteral("Orbanel"));
    QCOMPARE(ui->last().text, QStringLiteral("Ошибка при работе с данными!"));
    QVERIFY(dm->Base()->isConnectionLost());
    // The failed fetch leaves the query open.
    QVERIFY(notes->isActive());
}

ARCHIVE_TEST_MAIN(TestSharedArchive)
#include "tst_sharedarchive.moc"
