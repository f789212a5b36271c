// The main window's "Отчеты" / "Статистика": the statistics window of the
// build and project current in the window, for every role that may log in.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "app/LoginForm.h"
#include "app/RegistrySettings.h"
#include "data/DataMod.h"
#include "ui/dialogs/StatisticForm.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestStatisticsMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void statisticsOfTheCurrentProject_data();
    void statisticsOfTheCurrentProject();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
};

void TestStatisticsMenu::init() {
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

void TestStatisticsMenu::cleanup() {
    m_archive.reset();
    m_sprav.reset();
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
    TArchiveCore::Instance().Initialize(m_dir.filePath(QStringLiteral("archive")), {});
    ui->expectDialog([=](QDialog& dialog) {
        auto& login = dynamic_cast<TLoginForm&>(dialog);
        login.SetUserName(user);
        login.SetPassword(password);
        return int(QDialog::Accepted);
    });
    TMainForm form;
    QCOMPARE(form.Startup(), -1);
    // The second build becomes current; its project follows.
    QVERIFY(form.DM()->qBuilds()->locate(QStringLiteral("BUILDID"), 2));
    QTRY_COMPARE(form.DM()->qProjects()->fieldByName(QStringLiteral("PROJID"))->asInteger(), 2);

    QStringList seen;
    ui->expectDialog([&seen](QDialog& dialog) {
        auto& statistics = dynamic_cast<TStatisticForm&>(dialog);
        seen << QString::number(statistics.BuildId()) << QString::number(statistics.ProjectId())
             << statistics.BuildName->text() << statistics.ProjectName->text()
             << statistics.NotesCount->text();
        return int(QDialog::Accepted);
    });
    QAction* item = form.MenuItem(QStringLiteral("Статистика"));
    QVERIFY(item->isEnabled());
    item->trigger();
    QCOMPARE(seen, (QStringList{"2", "2", "Стройка 20", "Склад", "2"}));
}

ARCHIVE_TEST_MAIN(TestStatisticsMenu)
#include "tst_statisticsmenu.moc"
