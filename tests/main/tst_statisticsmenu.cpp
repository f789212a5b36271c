// The main window's "Отчеты" / "Статистика": the statistics window of the
// build and project current in the window, for every role that may log in.

#include "ArchiveFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "data/DataMod.h"
#include "ui/dialogs/StatisticForm.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// Checks that the main window's statistics command opens the statistics dialog for the build and
// project current in the window, once for each login role in the data table. init fills the
// archive with two builds, each with one project, and notes in both projects. cleanup drops the
// archive again. Each row logs in through a scripted interaction and moves the builds query to the
// second build. It then waits for the projects query to follow and triggers the menu item, while a
// scripted dialog handler records the dialog's ids and texts.
class TestStatisticsMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void statisticsOfTheCurrentProject_data();
    void statisticsOfTheCurrentProject();

private:
    ArchiveFixture m_fx;
};

void TestStatisticsMenu::init() {
    // Project 2 gets two notes and project 1 only one, so the note count shows which project the
    // dialog took.
    QVERIFY(m_fx.create(
        {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Стройка 12')",
         "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 20, 'Стройка 20')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (1, 1, '3', 'Р', "
         "'Корпус', 'F')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (2, 2, '7', 'П', "
         "'Склад', 'F')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY) VALUES (1, 1, 5, 'Первая', 'ПЗ')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY) VALUES (2, 2, 4, 'Склада', 'ПЗ')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY) VALUES (3, 2, 9, 'Склада 2', 'ПЗ')"}));
}

void TestStatisticsMenu::cleanup() {
    m_fx.reset();
}

void TestStatisticsMenu::statisticsOfTheCurrentProject_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("full rights") << "ARCHOP"
                                 << "fadqeo";
    QTest::newRow("guest") << "GUEST"
                           << "735";
}

void TestStatisticsMenu::statisticsOfTheCurrentProject() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    ScriptedInteractionScope ui;
    m_fx.prepareLogin(ui.service(), {}, user, password);
    TMainForm form;
    QCOMPARE(form.Startup(), -1);
    // The second build becomes current; its project follows.
    QVERIFY(form.DM()->qBuilds()->locate(QStringLiteral("BUILDID"), 2));
    // QTRY_COMPARE keeps processing events until the projects query has moved to the new build's
    // project, or times out.
    QTRY_COMPARE(form.DM()->qProjects()->fieldByName(QStringLiteral("PROJID"))->asInteger(), 2);

    QStringList seen;
    // The handler takes the place of the dialog's own loop. A dialog of any other class makes the
    // reference dynamic_cast throw.
    ui->expectDialog([&seen](QDialog& dialog) {
        auto& statistics = dynamic_cast<TStatisticForm&>(dialog);
        seen << QString::number(statistics.BuildId()) << QString::number(statistics.ProjectId())
             << statistics.BuildName->text() << statistics.ProjectName->text()
             << statistics.NotesCount->text();
        return int(QDialog::Accepted);
    });
    QAction* item = form.MenuItem(QStringLiteral("Статистика"));
    // Checked for the guest too, so both roles must have the command enabled.
    QVERIFY(item->isEnabled());
    item->trigger();
    QCOMPARE(seen, (QStringList{"2", "2", "Стройка 20", "Склад", "2"}));
}

ARCHIVE_TEST_MAIN(TestStatisticsMenu)
#include "tst_statisticsmenu.moc"
