// The main window's journal commands: "Отчеты" reaches the journal of the
// build current in the window; "Параметры архива" and "О программе" open
// their windows.

#include "ArchiveFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"
#include "XlsxReader.h"

#include "data/DataMod.h"
#include "reports/ArchiveReports.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/DBParamsForm.h"
#include "ui/dialogs/DateFltFrm.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// One test walks three menu commands on a single main window that it builds itself, using a scope
// local to the test.
class TestJournalsMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void commandsReachTheirWindows();

private:
    ArchiveFixture m_fx;
};

void TestJournalsMenu::init() {
    // Build 20 holds notes with inventory numbers 4 and 9, and build 12 has one with 5. The
    // journal must list only the first two.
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

void TestJournalsMenu::cleanup() {
    m_fx.reset();
}

void TestJournalsMenu::commandsReachTheirWindows() {
    ScriptedInteractionScope ui;
    // The journal is written under the fixture's folder; the setting is reset at the end of the
    // test.
    SetJournalFolder(m_fx.filePath(QStringLiteral("journals")));
    SetJournalProgressTiming(24 * 3600 * 1000, 100);
    m_fx.prepareLogin(ui.service());
    TMainForm form;
    QCOMPARE(form.Startup(), -1);
    // Moving to build 2 reaches its only project, 2, through a cascade, so QTRY_COMPARE waits for
    // it instead of reading it at once.
    QVERIFY(form.DM()->qBuilds()->locate(QStringLiteral("BUILDID"), 2));
    QTRY_COMPARE(form.DM()->qProjects()->fieldByName(QStringLiteral("PROJID"))->asInteger(), 2);

    // "Записки по ..." / "стройке": the notes of the current build, all dates.
    ui->expectDialog([](QDialog& dialog) {
          auto& filter = dynamic_cast<TDateFltFrm&>(dialog);
          filter.CBAll->setChecked(true);
          filter.done(QDialog::Accepted);
          return int(QDialog::Accepted);
      }).expectOpenPath(true);
    form.MenuItem(QStringLiteral("стройке"))->trigger();
    XlsxReader book;
    QVERIFY2(book.load(ui->last().path), qPrintable(book.error()));
    QCOMPARE(book.value(QStringLiteral("B3")), QStringLiteral("Стройка 20"));
    QCOMPARE(book.value(QStringLiteral("A5")), QStringLiteral("4"));
    QCOMPARE(book.value(QStringLiteral("A6")), QStringLiteral("9"));
    // Row 6 is the last row, so the note of build 12 (number 5) was not included.
    QCOMPARE(book.lastRow(), 6);

    // Returning 1 only for the right dialog type; last().text then records the class name of the
    // window that was shown.
    ui->expectDialog([](QDialog& dialog) { return dynamic_cast<TDBParamsForm*>(&dialog) ? 1 : 0; });
    form.MenuItem(QStringLiteral("Параметры архива"))->trigger();
    QCOMPARE(ui->last().text, QStringLiteral("TDBParamsForm"));
    ui->expectDialog([](QDialog& dialog) { return dynamic_cast<TAboutBox*>(&dialog) ? 1 : 0; });
    form.MenuItem(QStringLiteral("О программе"))->trigger();
    QCOMPARE(ui->last().text, QStringLiteral("TAboutBox"));
    // Clears the journal folder so it does not point into this fixture's files after the test.
    SetJournalFolder(QString());
}

ARCHIVE_TEST_MAIN(TestJournalsMenu)
#include "tst_journalsmenu.moc"
