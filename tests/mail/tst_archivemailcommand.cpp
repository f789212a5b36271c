// The main window's "Заархивировать и отправить по  e-mail": an empty notes
// page asks for a document; a note with its folder opens the archiving
// window with that folder and the inventory number, and the same window is
// used again; a note without a folder opens nothing.

#include "ArchiveFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "data/DataMod.h"
#include "mail/ArchiveRarForm.h"
#include "ui/main/ArchiveMailHook.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QDir>
#include <QtTest>

class TestArchiveMailCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandOnTheNotesPage();
};

void TestArchiveMailCommand::commandOnTheNotesPage() {
    ArchiveFixture fx;
    QVERIFY(fx.create());
    const QString share = fx.filePath(QStringLiteral("share"));
    for (const QString& sql : {
             QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 7, 'Цех')"),
             QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 8, 'Пустая')"),
             QStringLiteral(
                 "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, BKEY, PNAME, ISOLD) VALUES (1, 1, "
                 "'12', 'Р', 7, 'Корпус', 'F')"),
             QStringLiteral(
                 "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, BKEY, PNAME, ISOLD) VALUES (2, 2, "
                 "'1', 'П', 8, 'Ничего', 'F')"),
             QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY) VALUES (1, 1, 5678, 'ПЗ')"),
             QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY) VALUES (2, 1, 999, 'ПЗ')"),
             QStringLiteral("UPDATE OR INSERT INTO DBPARAMS (PARAM, NAME) VALUES (1, '%1') MATCHING (PARAM)")
                 .arg(share),
             QStringLiteral(
                 "UPDATE OR INSERT INTO DBPARAMS (PARAM, NAME) VALUES (2, 'store') MATCHING (PARAM)"),
             QStringLiteral("UPDATE OR INSERT INTO DBPARAMS (PARAM, NAME) VALUES (3, 'ПЗ') MATCHING (PARAM)"),
         })
        fx.archive().exec(sql);
    const QString folder = share + QStringLiteral("/store/007_Цех/12-Р_Корпус/ПЗ/5678_Записка");
    QVERIFY(QDir().mkpath(folder));

    ScriptedInteractionScope ui;
    fx.prepareLogin(ui.service());
    TMainForm form;
    QCOMPARE(form.Startup(), -1);
    QAction* command = form.MenuItem(QStringLiteral("Заархивировать и отправить по  e-mail"));
    QVERIFY(command);

    // The build without notes: nothing to archive.
    QVERIFY(form.DM()->qBuilds()->locate(QStringLiteral("BUILDID"), 2));
    QTRY_COMPARE(form.DM()->qProjects()->fieldByName(QStringLiteral("PROJID"))->asInteger(), 2);
    ui->expectMessage();
    command->trigger();
    QCOMPARE(ui->last().text, QStringLiteral("Выберите документ!"));
    QVERIFY(!CurrentArchiveWindow(form));

    // The first build's note 5678 has its folder.
    QVERIFY(form.DM()->qBuilds()->locate(QStringLiteral("BUILDID"), 1));
    QTRY_COMPARE(form.DM()->qProjects()->fieldByName(QStringLiteral("PROJID"))->asInteger(), 1);
    QTRY_VERIFY(form.DM()->qNotes()->isActive() && !form.DM()->qNotes()->isEmpty());
    QVERIFY(form.DM()->qNotes()->locate(QStringLiteral("NOTEID"), 1));
    command->trigger();
    TArchiveRarForm* window = CurrentArchiveWindow(form);
    QVERIFY(window);
    QCOMPARE(window->Source(), QDir::toNativeSeparators(folder));
    QCOMPARE(window->ArchiveName(), QStringLiteral("5678"));
    QVERIFY(window->isVisible());

    // Closed by its close box, the window comes back for the next document.
    window->close();
    QVERIFY(form.DM()->qNotes()->locate(QStringLiteral("NOTEID"), 2));
    ui->expectMessage().expectMessage();
    command->trigger();
    QCOMPARE(ui->last().text, QStringLiteral("Директория с документами не найдена!"));
    QVERIFY(!window->isVisible());
    QVERIFY(form.DM()->qNotes()->locate(QStringLiteral("NOTEID"), 1));
    command->trigger();
    QCOMPARE(CurrentArchiveWindow(form), window);
    QVERIFY(window->isVisible());
}

ARCHIVE_TEST_MAIN(TestArchiveMailCommand)
#include "tst_archivemailcommand.moc"
