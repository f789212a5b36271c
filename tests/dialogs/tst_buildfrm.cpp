// The builds window over the data module's builds dataset: choosing a build
// by double click or leaving with Enter (the cursor moves either way),
// editing builds (the edited or new build stays current, a value the field
// refuses keeps the record editing, text is stored exactly), its columns,
// placement and rights.

#include "DialogTests.h"
#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "app/RegistrySettings.h"
#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/BuildFrm.h"
#include "ui/dialogs/Dictionaries.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

#include <functional>
#include <memory>

using namespace platform::db;

// Drives the builds window through ChooseBuild and checks both the value it returns and where it
// leaves the data module's qBuilds cursor; it also builds TBuildFrm directly on that dataset for
// layout and settings checks. Each ChooseBuild call is answered by a handler from playBuilds,
// queued on a ScriptedInteractionScope before the call, which waits for the window and its rows
// before acting. initTestCase creates the archive and reference databases once and opens one TDM
// on them. Before every test, init reseeds three builds with keys 10, 20 and 30, clears stored
// settings and grants urFull; cleanup drops any pending edit and revokes the role. Registering
// TUserRole as a metatype lets rights_data carry roles in a QTest data column.
Q_DECLARE_METATYPE(TUserRole)

namespace {

// Answers the builds window: shows it, lets `play` act, and returns the
// window's result.
ScriptedInteraction::DialogHandler playBuilds(std::function<void(TBuildFrm&)> play) {
    return [play](QDialog& dialog) {
        // The cast assumes the queued dialog is a TBuildFrm, which holds because only ChooseBuild
        // opens a window in these tests.
        auto& form = static_cast<TBuildFrm&>(dialog);
        form.show();
        // Key and mouse events sent by play go to the active window. A timeout here only warns, so
        // the checks inside play are what report the failure.
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the builds window did not become active");
        // The grid reads the rows it shows once it is laid out.
        if (!QTest::qWaitFor([&form] { return form.Grid->model()->rowCount() >= 3; }, 2000))
            qWarning("the builds grid did not read its rows");
        // By the time play returns it has decided the window through a double click, Enter, accept
        // or close, and ChooseBuild receives the result read below.
        play(form);
        return form.result();
    };
}

QPoint cellCenter(TrDBGrid* grid, int row, const QString& field) {
    // The field name is turned into a column through columnOfField, so the point stays right even
    // after columns are reordered. Rows count from 0 in the grid's model.
    return grid->visualRect(grid->model()->index(row, grid->columnOfField(field))).center();
}

// A user's double click: the first click moves to the cell.
void doubleClick(TrDBGrid* grid, int row, const QString& field) {
    const QPoint at = cellCenter(grid, row, field);
    // The plain click makes the cell current, as a user's first click would; the double click then
    // acts on that row. After init, row 1 is the build with key 20, which is BUILDID 2.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestBuildFrm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void doubleClickChoosesTheBuild();
    void enterLeavesWithCancelOnTheHighlightedBuild();
    void closedBuildsAreOpened();
    void editedAndNewBuildsStayCurrent();
    void lettersInTheBuildKeyKeepTheRecordEditing();
    void textIsStoredExactly();
    void nameTakesPlainTextUpToTheFieldSize();
    void columnsFitTheWidth();
    void placementIsKeptUnderItsName();
    void rights_data();
    void rights();

private:
    int currentBuildId() const {
        // Reads the shared qBuilds dataset that ChooseBuild receives, so it shows where the window
        // left the cursor even after the window is gone.
        return int(m_dm->qBuilds()->fieldByName(QStringLiteral("BUILDID"))->asInteger());
    }

    // Both temporary databases live for the whole test case; m_dm is opened on them once, in
    // initTestCase.
    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
    std::unique_ptr<TDM> m_dm;
};

void TestBuildFrm::initTestCase() {
    // Each database gets its schema from its script before the data module opens it. A failed
    // creation stops the run with the database's own error text.
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    m_dm = std::make_unique<TDM>();
    QCOMPARE(m_dm->OpenDatabases(m_archive->path(), m_sprav->path(), QStringLiteral("ARCHOP"), QString()),
             TDM::OpenOk);
}

void TestBuildFrm::cleanupTestCase() {
    // The data module is released first, while the databases it opened still exist.
    m_dm.reset();
    m_archive.reset();
    m_sprav.reset();
}

void TestBuildFrm::init() {
    // The dataset is closed before its rows are replaced and reopened last, so it reads only the
    // three rows below. Their keys 10, 20 and 30 put BUILDID 1, 2 and 3 on rows 0, 1 and 2, since
    // the grid follows key order.
    m_dm->qBuilds()->close();
    m_archive->exec(QStringLiteral("DELETE FROM BUILDS"));
    m_archive->exec(
        QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME, BKIND) VALUES (1, 10, 'Школа', 'Ж')"));
    m_archive->exec(
        QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME, BKIND) VALUES (2, 20, 'Больница', 'П')"));
    m_archive->exec(
        QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME, BKIND) VALUES (3, 30, 'Вокзал', 'П')"));
    auto store = TRegistrySettings::OpenStore();
    // Clearing the store keeps the size and column order saved by one test from reaching the next.
    store->clear();
    store->sync();
    // Every test starts with full rights; rights() lowers them for its own rows.
    TArchiveCore::Instance().SetUserRole(urFull);
    m_dm->qBuilds()->open();
}

void TestBuildFrm::cleanup() {
    // Without this, a test that fails mid-edit would leave qBuilds in edit state for the next
    // init.
    if (m_dm->qBuilds()->isEditing())
        SafeCancel(m_dm->qBuilds());
    // urNoAccess between tests means a test that forgets SetUserRole gets no rights, rather than
    // the rights of the test before it.
    TArchiveCore::Instance().SetUserRole(urNoAccess);
}

// --------------------------------------------------------------- choosing

void TestBuildFrm::doubleClickChoosesTheBuild() {
    ScriptedInteractionScope ui;
    ui->expectDialog(playBuilds([](TBuildFrm& form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Стройки"));
        // Row 1 is BUILDID 2, so ChooseBuild returns 2 and the shared cursor ends on that build.
        doubleClick(form.Grid, 1, "BNAME");
    }));
    QCOMPARE(ChooseBuild(nullptr, m_dm->qBuilds()), 2);
    QCOMPARE(currentBuildId(), 2);
}

void TestBuildFrm::enterLeavesWithCancelOnTheHighlightedBuild() {
    ScriptedInteractionScope ui;
    ui->expectDialog(playBuilds([](TBuildFrm& form) {
        // Focus goes to the grid so the key clicks below reach it.
        form.Grid->setFocus();
        // The release of an Enter pressed elsewhere (the key that opened the
        // window) does not close it.
        QTest::keyRelease(form.Grid, Qt::Key_Return);
        QVERIFY(form.isVisible());
        // Two Down presses move the cursor from row 0 to row 2, which is BUILDID 3.
        QTest::keyClick(form.Grid, Qt::Key_Down);
        QTest::keyClick(form.Grid, Qt::Key_Down);
        QTest::keyClick(form.Grid, Qt::Key_Return);
        QVERIFY(!form.isVisible());
    }));
    // Leaving with Enter is not a choice, so ChooseBuild returns 0. The last recorded interaction
    // is still the window itself, which shows that no message followed it.
    QCOMPARE(ChooseBuild(nullptr, m_dm->qBuilds()), 0);
    QCOMPARE(ui->last().kind, ScriptedInteraction::Kind::Dialog);
    // The main window's current build moved all the same.
    QCOMPARE(currentBuildId(), 3);
}

void TestBuildFrm::closedBuildsAreOpened() {
    // Closing the dataset first checks that the window opens it itself. Accepting on the first row
    // then returns BUILDID 1.
    m_dm->qBuilds()->close();
    ScriptedInteractionScope ui;
    ui->expectDialog(playBuilds([](TBuildFrm& form) {
        QVERIFY(form.DS->dataSet()->isActive());
        QCOMPARE(form.Grid->model()->rowCount(), 3);
        form.accept();
    }));
    QCOMPARE(ChooseBuild(nullptr, m_dm->qBuilds()), 1);
}

// ---------------------------------------------------------------- editing

void TestBuildFrm::editedAndNewBuildsStayCurrent() {
    TRQuery* builds = m_dm->qBuilds();
    // The edit below must change build 3, so the cursor is put on that build first.
    QVERIFY(builds->locate(QStringLiteral("BUILDID"), 3));
    ScriptedInteractionScope ui;
    ui->expectDialog(playBuilds([this, builds](TBuildFrm& form) {
        // An edited build moves to the front of the order and stays current.
        form.NEditClick();
        // Key 5 sorts before 10 and 20, so build 3 moves from row 2 to row 0, in the dataset and
        // in the grid alike.
        retype(form.BKeyEdit, QStringLiteral("5"));
        form.NPostClick();
        QVERIFY(!form.IsEditing());
        QCOMPARE(currentBuildId(), 3);
        QCOMPARE(builds->currentRow(), 0);
        QCOMPARE(form.Grid->currentIndex().row(), 0);

        // A new build gets its key from the server and becomes current.
        form.NAddClick();
        // Key 25 falls between 20 and 30. The check therefore goes by the name and by the BUILDID
        // the server assigned, not by row.
        retype(form.BKeyEdit, QStringLiteral("25"));
        retype(form.BNameEdit, QStringLiteral("Мост"));
        form.NPostClick();
        QVERIFY(!form.IsEditing());
        QCOMPARE(builds->fieldByName(QStringLiteral("BNAME"))->asString(), QStringLiteral("Мост"));
        QCOMPARE(builds->fieldByName(QStringLiteral("BUILDID"))->asString(),
                 m_archive->scalar(QStringLiteral("SELECT BUILDID FROM BUILDS WHERE BKEY = 25")));
        // close() succeeds because the post ended editing. A closed window makes ChooseBuild
        // return 0, yet the new build stays current in the shared dataset.
        QVERIFY(form.close());
    }));
    QCOMPARE(ChooseBuild(nullptr, builds), 0);
    QCOMPARE(builds->fieldByName(QStringLiteral("BNAME"))->asString(), QStringLiteral("Мост"));
    // The edited key reached the database under build 3's own id.
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT BKEY FROM BUILDS WHERE BUILDID = 3")),
             QStringLiteral("5"));
}

void TestBuildFrm::lettersInTheBuildKeyKeepTheRecordEditing() {
    ScriptedInteractionScope ui;
    ui->expectDialog(playBuilds([&ui](TBuildFrm& form) {
        form.NEditClick();
        // The field refuses '1a', so the post below fails.
        retype(form.BKeyEdit, QStringLiteral("1a"));
        // The error has to be expected before the post that shows it. Its details quote the
        // refused value.
        ui->expectError();
        form.NPostClick();
        QCOMPARE(ui->last().caption, QStringLiteral("Archive"));
        QCOMPARE(ui->last().text, QStringLiteral("Ошибка при сохранении"));
        QVERIFY2(ui->last().details.contains(QStringLiteral("'1a'")), qPrintable(ui->last().details));
        // The record stays in Edit with the typed text, and close() is refused until the edit is
        // cancelled.
        QVERIFY(form.IsEditing());
        QCOMPARE(form.DS->dataSet()->state(), DataSetState::Edit);
        QCOMPARE(form.BKeyEdit->text(), QStringLiteral("1a"));
        QVERIFY(!form.close());
        QVERIFY(form.NCancel->isEnabled());
        form.NCancelClick();
        QVERIFY(form.close());
    }));
    // The result is not checked here; what matters is that build 1 still has key 10 after the
    // cancel.
    ChooseBuild(nullptr, m_dm->qBuilds());
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT BKEY FROM BUILDS WHERE BUILDID = 1")),
             QStringLiteral("10"));
}

void TestBuildFrm::textIsStoredExactly() {
    // Quotes, an apostrophe, a semicolon and a trailing -- would change an SQL statement they were
    // pasted into. Reading the same text back shows they were stored as plain data.
    const QString name = QStringLiteral("Дом \"Восток\" д'Артаньяна; --");
    ScriptedInteractionScope ui;
    ui->expectDialog(playBuilds([&name](TBuildFrm& form) {
        form.NEditClick();
        retype(form.BNameEdit, name);
        // BKIND gets just the two quote characters.
        retype(form.BKindEdit, QStringLiteral("'\""));
        form.NPostClick();
        QVERIFY(!form.IsEditing());
        form.accept();
    }));
    QCOMPARE(ChooseBuild(nullptr, m_dm->qBuilds()), 1);
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT BNAME FROM BUILDS WHERE BUILDID = 1")), name);
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT BKIND FROM BUILDS WHERE BUILDID = 1")),
             QStringLiteral("'\""));
}

void TestBuildFrm::nameTakesPlainTextUpToTheFieldSize() {
    // The window is built without ChooseBuild and shown directly on qBuilds, so no scripted answer
    // is involved.
    TBuildFrm form;
    form.DS->setDataSet(m_dm->qBuilds());
    form.show();
    QVERIFY(form.BNameEdit->plainTextMode());
    QCOMPARE(form.BNameEdit->effectiveMaxLength(), 100);
    form.NEditClick();
    // Typing 120 characters leaves 100 in the editor. CHAR_LENGTH counts characters rather than
    // bytes, so the stored check holds for Cyrillic text.
    retype(form.BNameEdit, QString(120, QChar(u'ж')));
    QCOMPARE(form.BNameEdit->toPlainText().size(), 100);
    form.NPostClick();
    QCOMPARE(m_archive->scalar(QStringLiteral("SELECT CHAR_LENGTH(BNAME) FROM BUILDS WHERE BUILDID = 1")),
             QStringLiteral("100"));
}

// ------------------------------------------------------ columns, placement

void TestBuildFrm::columnsFitTheWidth() {
    TBuildFrm form;
    form.DS->setDataSet(m_dm->qBuilds());
    form.show();
    TrDBGrid* grid = form.Grid;
    QStringList titles;
    // Header titles are read in column order.
    for (int c = 0; c < grid->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles,
             (QStringList{QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Вид")}));
    // Two widths check that the columns are refit on every resize, not just once when the window
    // is shown.
    for (int width : {430, 900}) {
        form.resize(width, form.height());
        // The short wait lets the resize reach the grid before its width is read.
        QTest::qWait(10);
        // Columns are fit to the grid's own width, not the window's. BNAME uses the numbers 150,
        // 1000 and 0.8, and the other two columns use 50, 100 and 0.1.
        const int available = grid->width();
        QCOMPARE(grid->columnWidth(grid->columnOfField(QStringLiteral("BKEY"))),
                 FitColumnWidth(available, 50, 100, 0.1));
        QCOMPARE(grid->columnWidth(grid->columnOfField(QStringLiteral("BNAME"))),
                 FitColumnWidth(available, 150, 1000, 0.8));
        QCOMPARE(grid->columnWidth(grid->columnOfField(QStringLiteral("BKIND"))),
                 FitColumnWidth(available, 50, 100, 0.1));
    }
}

void TestBuildFrm::placementIsKeptUnderItsName() {
    {
        // The inner scope destroys the form, so nothing of it is alive when the settings are read.
        TBuildFrm form;
        form.DS->setDataSet(m_dm->qBuilds());
        form.show();
        form.resize(640, 480);
        // Ticking Подробно before closing lets the test check that closing unticks it.
        form.NDetailClick();
        QVERIFY(form.close());
        // Closing unticks "Подробно".
        QVERIFY(!form.NDetail->isChecked());
    }
    // Settings are stored under the window's own key. Index 1 under Grid\BNAME is the name
    // column's place in the grid.
    const QString key = QStringLiteral("\\Software\\Archive\\BuildFrm");
    TRegistrySettings settings;
    QCOMPARE(settings.ReadInteger(key, QStringLiteral("Width"), -1), 640);
    QCOMPARE(settings.ReadInteger(key, QStringLiteral("Height"), -1), 480);
    QCOMPARE(settings.ReadInteger(key + QStringLiteral("\\Grid\\BNAME"), QStringLiteral("Index"), -1), 1);
    // A second window on the same dataset reads the stored size back when it is shown.
    TBuildFrm again;
    again.DS->setDataSet(m_dm->qBuilds());
    again.show();
    QCOMPARE(again.size(), QSize(640, 480));
}

void TestBuildFrm::rights_data() {
    QTest::addColumn<TUserRole>("role");
    QTest::addColumn<bool>("editing");

    // Only full rights allow editing; read-only users and guests may only choose.
    QTest::newRow("full") << urFull << true;
    QTest::newRow("read-only") << urReadOnly << false;
    QTest::newRow("guest") << urGuest << false;
}

void TestBuildFrm::rights() {
    QFETCH(TUserRole, role);
    QFETCH(bool, editing);

    // The role is set before the window opens, so its actions are enabled or disabled from the
    // start.
    TArchiveCore::Instance().SetUserRole(role);
    ScriptedInteractionScope ui;
    ui->expectDialog(playBuilds([editing](TBuildFrm& form) {
        QCOMPARE(form.N1->isEnabled(), editing);
        for (QAction* item : {form.NAdd, form.NEdit, form.NDel})
            QCOMPARE(item->isEnabled(), editing);
        // Insert starts a new record only with full rights.
        QTest::keyClick(form.Grid, Qt::Key_Insert);
        QCOMPARE(form.IsEditing(), editing);
        // Cancelling ends the new record, so the choice below is made on a window that is
        // browsing.
        if (editing)
            form.NCancelClick();
        // Choosing stays.
        doubleClick(form.Grid, 2, "BKEY");
    }));
    // Row 2 is BUILDID 3, and every role may choose it.
    QCOMPARE(ChooseBuild(nullptr, m_dm->qBuilds()), 3);
}

ARCHIVE_TEST_MAIN(TestBuildFrm)
#include "tst_buildfrm.moc"
