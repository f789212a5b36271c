// The main window's journal commands: "Отчеты" reaches the journal of the
// build current in the window; "Параметры архива" and "О программе" open
// their windows.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"
#include "XlsxReader.h"

#include "app/ArchiveCore.h"
#include "app/LoginForm.h"
#include "app/RegistrySettings.h"
#include "data/DataMod.h"
#include "reports/ArchiveReports.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/DBParamsForm.h"
#include "ui/dialogs/DateFltFrm.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestJournalsMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void commandsReachTheirWindows();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
};

void TestJournalsMenu::init() {
    QVERIFY(m_dir.isValid());
    TRegistrySettings::OpenStore()->clear();
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    for (const char* sql :
         {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Стройка 12')",
          "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 20, 'Стройка 20')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (1, 1, '3', 'Р', "
          "'Корпус', 'F')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (2, 2, '7', 'П', "
          "'Склад', 'F')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY) VALUES (1, 1, 5, 'Первая', 'ПЗ')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY) VALUES (2, 2, 4, 'Склада', 'ПЗ')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY) VALUES (3, 2, 9, 'Склада 2', 'ПЗ')"})
        m_archive->exec(QString::fromUtf8(sql));
    QFile ini(m_dir.filePath(QStringLiteral("archive.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QStringLiteral("[Main]\ndatabasename_archive=%1\ndatabasename_sprav=%2\n")
                  .arg(m_archive->path(), m_sprav->path())
                  .toUtf8());
}

void TestJournalsMenu::cleanup() {
    m_archive.reset();
    m_sprav.reset();
}

void TestJournalsMenu::commandsReachTheirWindows() {
    ScriptedInteractionScope ui;
    SetJournalFolder(m_dir.filePath(QStringLiteral("journals")));
    SetJournalProgressTiming(24 * 3600 * 1000, 100);
    TArchiveCore::Instance().Initialize(m_dir.filePath(QStringLiteral("archive")), {});
    ui->expectDialog([](QDialog& dialog) {
        auto& login = dynamic_cast<TLoginForm&>(dialog);
        login.SetUserName(QStringLiteral("ARCHOP"));
        login.SetPassword(QStringLiteral("fadqeo"));
        return int(QDialog::Accepted);
    });
    TMainForm form;
    QCOMPARE(form.Startup(), -1);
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
    QCOMPARE(book.lastRow(), 6);

    ui->expectDialog([](QDialog& dialog) { return dynamic_cast<TDBParamsForm*>(&dialog) ? 1 : 0; });
    form.MenuItem(QStringLiteral("Параметры архива"))->trigger();
    QCOMPARE(ui->last().text, QStringLiteral("TDBParamsForm"));
    ui->expectDialog([](QDialog& dialog) { return dynamic_cast<TAboutBox*>(&dialog) ? 1 : 0; });
    form.MenuItem(QStringLiteral("О программе"))->trigger();
    QCOMPARE(ui->last().text, QStringLiteral("TAboutBox"));
    SetJournalFolder(QString());
}

ARCHIVE_TEST_MAIN(TestJournalsMenu)
#include "tst_journalsmenu.moc"
