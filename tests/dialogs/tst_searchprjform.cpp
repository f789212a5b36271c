// The build-and-project chooser over a real archive: the projects read once
// after a run of build moves, the project returned only when the projects
// shown are the chosen build's, the searches of F7 and Shift+F7 on the grid
// used last, grids that never edit, and ChooseBuildAndProject.

#include "DialogTests.h"
#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/SearchInputForm.h"
#include "ui/dialogs/SearchPrjForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace platform::db;

namespace {

constexpr int kBuilds = 25;

int currentInt(const DataSet* ds, const char* field) {
    return ds && ds->isActive() && ds->currentRow() >= 0
               ? int(ds->fieldByName(QLatin1String(field))->asInteger())
               : -1;
}

// Answers the search input: notes the text it was opened with, types `text`, OK.
ScriptedInteraction::DialogHandler typeAndConfirm(const QString& text, QString* openedWith = nullptr) {
    return [text, openedWith](QDialog& dialog) {
        auto* search = qobject_cast<TSearchInputForm*>(&dialog);
        if (!search)
            return int(QDialog::Rejected);
        if (openedWith)
            *openedWith = search->Text();
        search->TextEdit->clear();
        typeText(search->TextEdit, text);
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestSearchPrjForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void buildMovesReadTheProjectsOnce();
    void chosenProjectBelongsToTheChosenBuild();
    void f7SearchesTheGridUsedLast();
    void gridsNeverEdit();
    void chooseBuildAndProject_data();
    void chooseBuildAndProject();

private:
    // A shown, active chooser with its builds read.
    std::unique_ptr<TSearchPrjForm> open();

    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
    std::unique_ptr<TDM> m_dm;
};

// Builds 1..25 (BKEY 100 + i, "Стройка i"), each with the projects
// 10·i + 1 ("1") and 10·i + 2 ("2"); the even builds' projects are new ones
// (ISOLD 'F').
void TestSearchPrjForm::initTestCase() {
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    m_archive->exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN "
                       "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (:i, 100 + :i, 'Стройка ' || :i); "
                       "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (10 * :i + "
                       "1, :i, '1', 'Р', "
                       "'Корпус ' || :i, IIF(MOD(:i, 2) = 0, 'F', 'T')); "
                       "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (10 * :i + "
                       "2, :i, '2', 'П', "
                       "'Склад ' || :i, IIF(MOD(:i, 2) = 0, 'F', 'T')); "
                       "i = i + 1; END END")
            .arg(kBuilds));
    m_dm = std::make_unique<TDM>();
    QCOMPARE(m_dm->OpenDatabases(m_archive->path(), m_sprav->path(), QStringLiteral("ARCHOP"), QString()),
             TDM::OpenOk);
}

void TestSearchPrjForm::cleanupTestCase() {
    m_dm.reset();
    m_archive.reset();
    m_sprav.reset();
}

std::unique_ptr<TSearchPrjForm> TestSearchPrjForm::open() {
    auto form = std::make_unique<TSearchPrjForm>(*m_dm);
    form->show();
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the window did not become active");
    return form;
}

void TestSearchPrjForm::buildMovesReadTheProjectsOnce() {
    ScriptedInteractionScope ui;
    auto form = open();
    Query* builds = form->Builds();
    QVERIFY(builds->isActive());
    // The first build's projects, once the wait is over.
    QTRY_COMPARE_WITH_TIMEOUT(form->ProjectReads(), 1, 10000);
    QCOMPARE(form->ProjectsBuildID(), 1);
    form->DBGrid1->setFocus();
    form->DBGrid1->setCurrentIndex(form->DBGrid1->dataModel()->index(0, 0));
    QCOMPARE(currentInt(builds, "BUILDID"), 1);

    // Twenty moves one after another, as fast as keys repeat.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(form->DBGrid1, Qt::Key_Down);
        QVERIFY(form->Timer1->isActive());
    }
    QCOMPARE(currentInt(builds, "BUILDID"), 21);
    QCOMPARE(form->ProjectReads(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(form->ProjectReads(), 2, 10000);
    QCOMPARE(form->ProjectsBuildID(), 21);
    QCOMPARE(form->Projects()->recordCount(), 2);
    QCOMPARE(currentInt(form->Projects(), "BUILDID"), 21);
    // Single-shot: nothing more comes of it.
    QVERIFY(!form->Timer1->isActive());
    QTest::qWait(700);
    QCOMPARE(form->ProjectReads(), 2);
    // The order of a newer project (ISOLD "F") is the build key and its number.
    QVERIFY(form->LocateBuild(4));
    form->Timer1Timer();
    QCOMPARE(form->Projects()->fieldByName(QStringLiteral("kod"))->asString(), QStringLiteral("104.1"));
    QVERIFY(form->LocateBuild(3));
    form->Timer1Timer();
    QCOMPARE(form->Projects()->fieldByName(QStringLiteral("kod"))->asString(), QStringLiteral("1"));
}

void TestSearchPrjForm::chosenProjectBelongsToTheChosenBuild() {
    ScriptedInteractionScope ui;
    auto form = open();
    QVERIFY(form->LocateBuild(5));
    QVERIFY(form->LocateProject(52));
    QCOMPARE(form->ChosenBuildID(), 5);
    QCOMPARE(form->ChosenProjectID(), 52);
    // Another build: the projects shown are still the fifth's until the timer fires.
    QVERIFY(form->LocateBuild(6));
    QVERIFY(form->Timer1->isActive());
    QCOMPARE(form->ChosenBuildID(), 6);
    QCOMPARE(form->ChosenProjectID(), 0);
    form->Timer1->stop();
    form->Timer1Timer();
    QCOMPARE(form->ChosenProjectID(), 61);
    // A build that is not there leaves the builds where they were.
    QVERIFY(!form->LocateBuild(999));
    QCOMPARE(form->ChosenBuildID(), 6);
    QCOMPARE(form->ChosenProjectID(), 61);
    QVERIFY(!form->LocateProject(11));
}

void TestSearchPrjForm::f7SearchesTheGridUsedLast() {
    ScriptedInteractionScope ui;
    {
        // No grid used yet: Shift+F7 does nothing, F7 searches the builds.
        TSearchPrjForm fresh(*m_dm);
        fresh.Open();
        QCOMPARE(fresh.LastGrid(), TSearchPrjForm::TGridUsed::None);
        fresh.NRepeatSearchClick();
        QCOMPARE(ui->calls().size(), 0);
        fresh.DBGrid1->setCurrentIndex(fresh.DBGrid1->dataModel()->index(0, 1));
        ui->expectDialog(typeAndConfirm(QStringLiteral("стройка 2")));
        fresh.NSearchClick();
        QCOMPARE(fresh.LastGrid(), TSearchPrjForm::TGridUsed::Builds);
        QCOMPARE(currentInt(fresh.Builds(), "BUILDID"), 2);
        ui->clear();
    }

    auto form = open();
    Query* builds = form->Builds();
    // F7 and Shift+F7 by their keys, on the grid's selected column.
    form->DBGrid1->setFocus();
    form->DBGrid1->setCurrentIndex(form->DBGrid1->dataModel()->index(0, 1));
    QString openedWith;
    ui->expectDialog(typeAndConfirm(QStringLiteral("стройка 1"), &openedWith));
    QTest::keyClick(form.get(), Qt::Key_F7);
    QCOMPARE(openedWith.toLower(), QStringLiteral("стройка 1"));
    QCOMPARE(form->LastGrid(), TSearchPrjForm::TGridUsed::Builds);
    QCOMPARE(currentInt(builds, "BUILDID"), 1);
    // Shift+F7: the next build whose name holds the text.
    QTest::keyClick(form.get(), Qt::Key_F7, Qt::ShiftModifier);
    QCOMPARE(currentInt(builds, "BUILDID"), 10);
    QCOMPARE(form->SearchText(), QStringLiteral("стройка 1"));

    // A click in the projects grid makes it the one F7 searches.
    form->LocateProject(0);
    const QModelIndex name = form->DBGrid2->dataModel()->index(0, 3);
    QTest::mouseClick(form->DBGrid2->viewport(), Qt::LeftButton, {},
                      form->DBGrid2->visualRect(name).center());
    QCOMPARE(form->LastGrid(), TSearchPrjForm::TGridUsed::Projects);
    ui->expectDialog(typeAndConfirm(QStringLiteral("склад")));
    QTest::keyClick(form.get(), Qt::Key_F7);
    QCOMPARE(currentInt(form->Projects(), "PROJID"), 102);
    // The builds did not move.
    QCOMPARE(currentInt(builds, "BUILDID"), 10);
}

void TestSearchPrjForm::gridsNeverEdit() {
    ScriptedInteractionScope ui;
    auto form = open();
    form->LocateProject(11);
    for (TrDBGrid* grid : {form->DBGrid1, form->DBGrid2}) {
        QVERIFY(grid->isReadOnly());
        const QModelIndex cell = grid->dataModel()->index(0, 1);
        QVERIFY(!(grid->dataModel()->flags(cell) & Qt::ItemIsEditable));
        grid->setFocus();
        grid->setCurrentIndex(cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::keyClick(grid, Qt::Key_F2);
        typeText(grid, QStringLiteral("x"));
        QCOMPARE(grid->dataSource()->state(), DataSetState::Browse);
    }
    QCOMPARE(form->Builds()->fieldByName(QStringLiteral("BKEY"))->asInteger(), 101);
}

void TestSearchPrjForm::chooseBuildAndProject_data() {
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("project");
    QTest::addColumn<QString>("action"); // what the user does in the window
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<int>("chosenBuild");
    QTest::addColumn<int>("chosenProject");

    QTest::newRow("as placed") << 7 << 72 << "ok" << true << 7 << 72;
    QTest::newRow("another project") << 7 << 72 << "up, ok" << true << 7 << 71;
    // "Выбрать" before the projects of the new build were read: no project.
    QTest::newRow("another build at once") << 7 << 72 << "build down, ok" << true << 8 << 0;
    QTest::newRow("cancelled") << 7 << 72 << "cancel" << false << -5 << -5;
}

void TestSearchPrjForm::chooseBuildAndProject() {
    QFETCH(int, build);
    QFETCH(int, project);
    QFETCH(QString, action);
    QFETCH(bool, chosen);
    QFETCH(int, chosenBuild);
    QFETCH(int, chosenProject);
    ScriptedInteractionScope ui;
    int placedBuild = 0;
    int placedProject = 0;
    QString title;
    ui->expectDialog([&](QDialog& dialog) {
        auto* form = qobject_cast<TSearchPrjForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        title = form->windowTitle();
        placedBuild = form->ChosenBuildID();
        placedProject = form->ChosenProjectID();
        if (action == QLatin1String("cancel"))
            return int(QDialog::Rejected);
        if (action.startsWith(QLatin1String("up")))
            form->Projects()->prior();
        if (action.startsWith(QLatin1String("build down")))
            form->Builds()->next();
        form->OkButton->click();
        return form->result();
    });
    int buildId = -5;
    int projId = -5;
    QCOMPARE(ChooseBuildAndProject(*m_dm, nullptr, QStringLiteral("Перенос записки"), build, project,
                                   &buildId, &projId),
             chosen);
    QCOMPARE(title, QStringLiteral("Перенос записки"));
    QCOMPARE(placedBuild, build);
    QCOMPARE(placedProject, project);
    QCOMPARE(buildId, chosenBuild);
    QCOMPARE(projId, chosenProject);
}

ARCHIVE_TEST_MAIN(TestSearchPrjForm)
#include "tst_searchprjform.moc"
