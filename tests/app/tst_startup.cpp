// Start-up: the core's program path and switches, the configuration file,
// the connection of both databases, the login and the user's rights, and the
// way every failure ends the start.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "app/DocumentStore.h"
#include "app/LoginForm.h"
#include "app/PathForm.h"
#include "data/DataMod.h"
#include "ui/main/MainForm.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 31 characters, the most a server's user name holds.
const QString kLongestName = QStringLiteral("READER") + QString(25, u'X');

// Answers the login dialog as a user would.
ScriptedInteraction::DialogHandler logIn(const QString& user, const QString& password) {
    return [=](QDialog& dialog) {
        auto& login = dynamic_cast<TLoginForm&>(dialog);
        login.SetUserName(user);
        login.SetPassword(password);
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void debugSwitch_data();
    void debugSwitch();
    void privilegesGiveRoles_data();
    void privilegesGiveRoles();
    void rolesOfUsers_data();
    void rolesOfUsers();
    void serverPaths_data();
    void serverPaths();
    void pathDialogListsDbSections();

    void loginConnectsAndAppliesRights_data();
    void loginConnectsAndAppliesRights();
    void cancelledLoginEndsWithCodeOne();
    void emptyArchivePathShowsBothMessages();
    void referenceDatabaseFailureEnds();
    void archiveParametersAreRead();
    void unreadableParametersAreReportedAndStartGoesOn();
    void userNameTakesAtMostServerLength();
    void errorInStartEndsInErrorWindow();
    void errorWhileConnectingCountsAsFailedConnection();

private:
    // Writes the configuration file beside a program in the temporary folder
    // and sets the core up for that program.
    void configure(const QString& archivePath, const QString& referencePath, const QString& extra = {});
    void createDatabases();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
};

void TestStartup::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_archive.reset();
    m_sprav.reset();
}

// Truncates and rewrites the file on each call, so a test's last configure wins; extra is written
// straight after the [Main] keys, so it can add keys to [Main] or start further sections.
void TestStartup::configure(const QString& archivePath, const QString& referencePath, const QString& extra) {
    QFile ini(m_dir->filePath(QStringLiteral("archive.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Main]\ndatabasename_archive=%1\ndatabasename_sprav=%2\n%3")
                  .arg(archivePath, referencePath, extra)
                  .toUtf8());
    // The file is closed, and so flushed, before Initialize below, so the core sees the complete
    // contents when it reads the configuration beside the program path.
    ini.close();
    // The program path is "archive" in the temporary folder, and these tests expect the
    // configuration named after that base name, archive.ini, to be read from beside it.
    TArchiveCore::Instance().Initialize(m_dir->filePath(QStringLiteral("archive")), {});
}

// Builds fresh archive and reference databases from their SQL scripts for tests that need real
// connections; tests that skip it keep both pointers null after init.
void TestStartup::createDatabases() {
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    // The fixture's own attachments would keep the databases open beside the program's.
    m_archive->detach();
    m_sprav->detach();
}

// The switch is expected to be found with either a minus or a slash, in any letter case and at any
// position in the list, but only as exactly that word: "--debug", "/debugger" and a bare "debug"
// do not count.
void TestStartup::debugSwitch_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("debug");
    QTest::newRow("minus, lower case") << QStringList{"-debug"} << true;
    QTest::newRow("slash, upper case") << QStringList{"/DEBUG"} << true;
    QTest::newRow("mixed case among others") << QStringList{"x", "-DeBuG"} << true;
    QTest::newRow("no introducer") << QStringList{"debug"} << false;
    QTest::newRow("double minus") << QStringList{"--debug"} << false;
    QTest::newRow("longer word") << QStringList{"/debugger"} << false;
    QTest::newRow("none") << QStringList{} << false;
}

// Besides the switch, Initialize is expected to split the program path into a name and base name
// of "archive" and a folder that keeps its trailing separator.
void TestStartup::debugSwitch() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, debug);
    TArchiveCore& core = TArchiveCore::Instance();
    core.Initialize(m_dir->filePath(QStringLiteral("archive")), arguments);
    QCOMPARE(core.DebugMode(), debug);
    QCOMPARE(core.ExeName(), QStringLiteral("archive"));
    QCOMPARE(core.BaseName(), QStringLiteral("archive"));
    QVERIFY(core.ExePath().endsWith(QDir::separator()));
}

// Privileges are letters S, I, U, D and R; every one of the five present, in any order, with
// blanks or repeats, gives urFull, S alone (even twice) gives urReadOnly, and any other set, the
// empty one included, gives urGuest.
void TestStartup::privilegesGiveRoles_data() {
    QTest::addColumn<QString>("privileges");
    QTest::addColumn<int>("role");
    QTest::newRow("full, usual order") << "SIUDR" << int(urFull);
    QTest::newRow("full, another order") << "SUIDR" << int(urFull);
    // Blanks between the letters do not count against a full set.
    QTest::newRow("full, reversed, padded") << "R     D     U     I     S     " << int(urFull);
    QTest::newRow("full with duplicates") << "SSIUDRR" << int(urFull);
    QTest::newRow("select alone") << "S" << int(urReadOnly);
    QTest::newRow("select twice") << "SS" << int(urReadOnly);
    QTest::newRow("select and insert") << "SI" << int(urGuest);
    QTest::newRow("no references") << "SIUD" << int(urGuest);
    QTest::newRow("nothing") << "" << int(urGuest);
}

void TestStartup::privilegesGiveRoles() {
    QFETCH(QString, privileges);
    QFETCH(int, role);
    QCOMPARE(int(TArchiveCore::RoleFromPrivileges(privileges)), role);
}

// A row gives the name and password typed at login and the role DetermineRole must return against
// the grants made in rolesOfUsers.
void TestStartup::rolesOfUsers_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("role");
    // The guest name is matched in any letter case, together with TArchiveCore::GuestPassword.
    QTest::newRow("guest, lower case") << "guest" << TArchiveCore::GuestPassword << int(urGuest);
    QTest::newRow("guest, mixed case") << "GuEsT" << TArchiveCore::GuestPassword << int(urGuest);
    // With the wrong password the guest account is no longer special; no grant names it, so it
    // still ends as urGuest.
    QTest::newRow("guest, wrong password: privileges decide") << "guest"
                                                              << "736" << int(urGuest);
    QTest::newRow("archop") << "archop"
                            << "fadqeo" << int(urFull);
    // The name is matched after trimming blanks and in any case, while the password is compared
    // exactly: "FADQEO" in capitals is refused with urNoAccess.
    QTest::newRow("archop with blanks around") << " ARCHOP "
                                               << "fadqeo" << int(urFull);
    // The owner has every privilege on BUILDS: only the password may decide.
    QTest::newRow("archop, wrong password: refused") << "ARCHOP"
                                                     << "FADQEO" << int(urNoAccess);
    QTest::newRow("archop with a blank, wrong password: refused") << "archop "
                                                                  << "x" << int(urNoAccess);
    QTest::newRow("archop, no password: refused") << "ARCHOP"
                                                  << "" << int(urNoAccess);
    // A local file has no accounts: the privileges alone decide, whatever the password.
    QTest::newRow("reader") << "reader"
                            << "x" << int(urReadOnly);
    // Five separate grants covering all five privileges add up to the full role.
    QTest::newRow("editor, granted one by one") << "Editor"
                                                << "" << int(urFull);
    QTest::newRow("no rows") << "stranger"
                             << "x" << int(urGuest);
    // Only the 31-character name was granted select; one character more no longer matches that
    // grant, so the user falls back to urGuest.
    QTest::newRow("longest name the server holds") << kLongestName << "x" << int(urReadOnly);
    QTest::newRow("name longer than the server holds") << kLongestName + u'X' << "x" << int(urGuest);
    QTest::newRow("31 Cyrillic letters") << QString(31, u'Ж') << "x" << int(urGuest);
    QTest::newRow("very long name") << QString(300, u'A') << "x" << int(urGuest);
}

// Grants rights on BUILDS to several users, opens the data module on the test archive and asks the
// core for the role of the row's user.
void TestStartup::rolesOfUsers() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, role);
    createDatabases();
    TempDatabase& archive = *m_archive;
    {
        // The block limits the administrator's attachment to issuing the grants, before the data
        // module opens its own.
        auto sysdba = platform::db::FbAttachment::attach(archive.connectParams());
        sysdba->execute(QStringLiteral("grant all on BUILDS to ARCHOP"));
        sysdba->execute(QStringLiteral("grant select on BUILDS to READER"));
        for (const char* p : {"update", "references", "select", "delete", "insert"})
            sysdba->execute(QStringLiteral("grant %1 on BUILDS to EDITOR").arg(QLatin1String(p)));
        // Double quotes keep the long name's exact case and length as the grantee.
        sysdba->execute(QStringLiteral("grant select on BUILDS to \"%1\"").arg(kLongestName));
    }
    TDM dm;
    // The data module connects as ARCHOP; DetermineRole is asked about the row's user over that
    // open connection.
    dm.Base()->setParams(
        {QStringLiteral("SERVER NAME=") + archive.path(), QStringLiteral("USER NAME=ARCHOP")});
    dm.Base()->open();
    TArchiveCore& core = TArchiveCore::Instance();
    core.Initialize(m_dir->filePath(QStringLiteral("archive")), {});
    core.SetDataModule(&dm);
    QCOMPARE(int(core.DetermineRole(user, password)), role);
    // The core keeps the user name exactly as given, blanks and case included.
    QCOMPARE(core.UserName(), user);
    // Detaches the data module before dm is destroyed at the end of the test, so the shared core
    // does not keep pointing at it.
    core.SetDataModule(nullptr);
}

// A name counts as a server path when it starts with a host (name, address, bracketed IPv6,
// optionally with /port or /service) and a colon, with an inet, inet4, wnet or xnet URL scheme, or
// as a \\host share; surrounding blanks are ignored.
void TestStartup::serverPaths_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("server");
    QTest::newRow("host and path") << "fbserver:/srv/archive/archive.fdb" << true;
    QTest::newRow("host and Windows path") << "fbserver:C:\\Archive\\ARCHIVE.FDB" << true;
    QTest::newRow("host and alias") << "localhost:archive" << true;
    QTest::newRow("host and port") << "fbserver/3051:/srv/archive.fdb" << true;
    QTest::newRow("address and service") << "10.0.0.5/gds_db:/srv/archive.fdb" << true;
    QTest::newRow("IPv6 address") << "[::1]:/srv/archive.fdb" << true;
    QTest::newRow("IPv6 address and port") << "[fe80::1]/3050:/srv/archive.fdb" << true;
    QTest::newRow("inet URL") << "inet://fbserver/srv/archive.fdb" << true;
    QTest::newRow("inet4 URL, upper case") << "INET4://fbserver:3050/archive" << true;
    QTest::newRow("wnet URL") << "wnet://fbserver/archive" << true;
    QTest::newRow("xnet URL") << "xnet://archive" << true;
    QTest::newRow("named pipe share") << "\\\\fbserver\\d:\\archive.fdb" << true;
    QTest::newRow("blanks around") << "  fbserver:/srv/a.fdb " << true;
    QTest::newRow("local file") << "/srv/archive/archive.fdb" << false;
    QTest::newRow("relative file") << "demo/archive.fdb" << false;
    // A single letter before the colon is a drive, not a host.
    QTest::newRow("drive letter") << "C:\\Archive\\archive.fdb" << false;
    QTest::newRow("drive letter, forward slashes") << "d:/archive/archive.fdb" << false;
    // A colon after the first path separator does not make a host.
    QTest::newRow("colon further on in a local path") << "/srv/odd:name.fdb" << false;
    QTest::newRow("colon further on in a Windows path") << "C:\\x\\y:z.fdb" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("colon first") << ":archive" << false;
    // A slash followed directly by the colon gives an empty port, which is not a server.
    QTest::newRow("empty port") << "fbserver/:/srv/a.fdb" << false;
}

void TestStartup::serverPaths() {
    QFETCH(QString, name);
    QFETCH(bool, server);
    QCOMPARE(TArchiveCore::IsServerPath(name), server);
}

// Besides [Main], the configuration holds four sections; only those whose names begin with
// upper-case DB and go on after it are expected in the list, so DB and dbLower are left out.
void TestStartup::pathDialogListsDbSections() {
    configure(QStringLiteral("Server:/data/ARCHIVE.fdb"), QStringLiteral("server:/data/sprav.fdb"),
              QStringLiteral("[DB]\nArchive=a\n[dbLower]\nArchive=b\n[DB_Test]\nArchive=Host:/Test/A.FDB\n"
                             "[DBOnlyArchive]\nArchive=x:/only\n"));
    TArchiveCore& core = TArchiveCore::Instance();
    QCOMPARE(core.DatabaseSections(), (QStringList{"DB_Test", "DBOnlyArchive"}));
    TPathForm form(core.Settings(), core.DatabaseSections(), QStringLiteral("Server:/data/ARCHIVE.fdb"),
                   QStringLiteral("S:/Sprav.FDB"));
    // The form is expected to show both given paths in lower case.
    QCOMPARE(form.ArchiveBox()->text(), QStringLiteral("server:/data/archive.fdb"));
    QCOMPARE(form.ReferenceBox()->text(), QStringLiteral("s:/sprav.fdb"));
    QCOMPARE(form.SectionList()->count(), 2);
    // Choosing a section copies its Archive path, lower-cased, into the archive box; DB_Test has
    // no reference entry, so the reference box is emptied.
    Q_EMIT form.SectionList()->activated(0);
    QCOMPARE(form.ArchiveBox()->text(), QStringLiteral("host:/test/a.fdb"));
    QCOMPARE(form.ReferenceBox()->text(), QString());
    Q_EMIT form.SectionList()->activated(1);
    QCOMPARE(form.ArchiveBox()->text(), QStringLiteral("x:/only"));
}

void TestStartup::loginConnectsAndAppliesRights_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("full");
    QTest::newRow("full rights") << "ARCHOP"
                                 << "fadqeo" << true;
    QTest::newRow("guest") << "guest" << TArchiveCore::GuestPassword << false;
}

// Runs the whole start as the row's user: Startup returns -1 when it got through, both databases
// are connected and the user is stored as the last one logged in.
void TestStartup::loginConnectsAndAppliesRights() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, full);
    createDatabases();
    configure(m_archive->path(), m_sprav->path());
    // The scope answers dialogs and messages from the queued expectations in order and records
    // each call; here the only one expected is the login dialog.
    ScriptedInteractionScope ui;
    ui->expectDialog(logIn(user, password));
    TMainForm form;
    QCOMPARE(form.Startup(), -1);
    QVERIFY(form.DM()->Base()->isConnected());
    QVERIFY(form.DM()->SprBase()->isConnected());
    QCOMPARE(TArchiveCore::Instance().LastUser(), user);

    // Editing, the integrity check, mailing an archive, moving a document, the server folder and
    // letter buttons and the settings menu follow the full role: disabled or hidden for the guest.
    QCOMPARE(form.Menu(QStringLiteral("Редактирование"))->isEnabled(), full);
    QCOMPARE(form.MenuItem(QStringLiteral("Проверка целостности"))->isEnabled(), full);
    QCOMPARE(form.MenuItem(QStringLiteral("Заархивировать и отправить по  e-mail"))->isEnabled(), full);
    QCOMPARE(form.MenuItem(QStringLiteral("Перенести док-т в другой проект/стройку"))->isVisible(), full);
    QCOMPARE(form.ToolButton(QStringLiteral("Создать папку на сервере"))->isVisible(), full);
    QCOMPARE(form.ToolButton(QStringLiteral("Сформировать письмо"))->isVisible(), full);
    QCOMPARE(form.Menu(QStringLiteral("Настройка"))->menuAction()->isVisible(), full);
    // Commands the rights do not touch.
    QVERIFY(form.MenuItem(QStringLiteral("Поиск"))->isEnabled());
    QVERIFY(!form.MenuItem(QStringLiteral("Сохранить изменения"))->isEnabled());

    // The next start offers the user who logged in.
    form.close();
    // A fresh Initialize stands for the next start; the login form must still come up with the
    // last user's name filled in.
    TArchiveCore::Instance().Initialize(m_dir->filePath(QStringLiteral("archive")), {});
    QString prefilled;
    ui->expectDialog([&prefilled](QDialog& dialog) {
        prefilled = dynamic_cast<TLoginForm&>(dialog).UserName();
        return int(QDialog::Rejected);
    });
    TMainForm again;
    // Rejecting the login dialog ends the start with ExitLoginCancelled, so nothing further is
    // shown.
    QCOMPARE(again.Startup(), int(TMainForm::ExitLoginCancelled));
    QCOMPARE(prefilled, user);
}

// Pressing Cancel on the login form ends the start with ExitLoginCancelled; the one recorded call
// proves no connection error or message followed.
void TestStartup::cancelledLoginEndsWithCodeOne() {
    configure(QStringLiteral("/nowhere/archive.fdb"), QStringLiteral("/nowhere/sprav.fdb"));
    ScriptedInteractionScope ui;
    ui->expectDialog([](QDialog& dialog) {
        auto& login = dynamic_cast<TLoginForm&>(dialog);
        login.CancelButton()->click();
        // Returning dialog.result() hands back whatever the Cancel button set, instead of a code
        // chosen here.
        return dialog.result();
    });
    TMainForm form;
    QCOMPARE(form.Startup(), int(TMainForm::ExitLoginCancelled));
    QCOMPARE(ui->calls().size(), 1);
}

// With both paths empty the login goes through, but connecting fails: first an error naming the
// application database, then a message about attaching, and the start ends with ExitNotConnected.
void TestStartup::emptyArchivePathShowsBothMessages() {
    configure(QString(), QString());
    ScriptedInteractionScope ui;
    ui->expectDialog(logIn(QStringLiteral("ARCHOP"), QStringLiteral("fadqeo"))).expectError().expectMessage();
    TMainForm form;
    QCOMPARE(form.Startup(), int(TMainForm::ExitNotConnected));
    const auto& calls = ui->calls();
    // Call 0 is the login dialog, so the error is call 1 and the message call 2.
    QCOMPARE(calls.at(1).caption, QStringLiteral("Archive"));
    QCOMPARE(calls.at(1).text, QStringLiteral("Ошибка подключения к базе данных приложения!"));
    // The details end with the archive path key and nothing after the equals sign, since the
    // configured path is empty.
    QVERIFY2(calls.at(1).details.endsWith(QStringLiteral("\r\nArchiveDBName=")),
             qPrintable(calls.at(1).details));
    QCOMPARE(calls.at(2).text, QStringLiteral("Ошибка при присоединении к БД."));
}

// The archive connects but the reference file does not exist; the error must name the reference
// database and carry its path in the details.
void TestStartup::referenceDatabaseFailureEnds() {
    createDatabases();
    const QString missing = m_dir->filePath(QStringLiteral("no-such-sprav.fdb"));
    configure(m_archive->path(), missing);
    ScriptedInteractionScope ui;
    ui->expectDialog(logIn(QStringLiteral("ARCHOP"), QStringLiteral("fadqeo"))).expectError().expectMessage();
    TMainForm form;
    QCOMPARE(form.Startup(), int(TMainForm::ExitNotConnected));
    const auto& error = ui->calls().at(1);
    QCOMPARE(error.caption, QStringLiteral("Archive"));
    QCOMPARE(error.text, QStringLiteral("Ошибка подключения к базе данных справочников!"));
    QVERIFY2(error.details.contains(QStringLiteral("\r\nSpravDBName=") + missing), qPrintable(error.details));
    QCOMPARE(ui->calls().at(2).text, QStringLiteral("Ошибка при присоединении к БД."));
}

// With row 3 of DBPARAMS renamed and row 16 deleted, Connect is expected to read the notes folder
// from the changed row and leave the letter drafts folder empty, all without any dialog or
// message.
void TestStartup::archiveParametersAreRead() {
    createDatabases();
    {
        auto sysdba = platform::db::FbAttachment::attach(m_archive->connectParams());
        sysdba->execute(QStringLiteral("update DBPARAMS set NAME = 'Записки' where PARAM = 3"));
        sysdba->execute(QStringLiteral("delete from DBPARAMS where PARAM = 16"));
    }
    configure(m_archive->path(), m_sprav->path());
    TDM dm;
    TArchiveCore& core = TArchiveCore::Instance();
    core.SetDataModule(&dm);
    ScriptedInteractionScope ui;
    // Connect is called directly, with no login.
    QVERIFY(core.Connect());
    QCOMPARE(core.NotesFolder(), QStringLiteral("Записки"));
    QCOMPARE(core.LetterDraftsDir(), QString());
    QVERIFY(ui->calls().isEmpty());
    core.SetDataModule(nullptr);
}

// With DBPARAMS dropped, reading the parameters fails with one error mentioning the table, yet the
// start still returns -1 with the archive connected and the full role kept.
void TestStartup::unreadableParametersAreReportedAndStartGoesOn() {
    createDatabases();
    {
        auto sysdba = platform::db::FbAttachment::attach(m_archive->connectParams());
        sysdba->execute(QStringLiteral("drop table DBPARAMS"));
    }
    configure(m_archive->path(), m_sprav->path());
    TArchiveCore& core = TArchiveCore::Instance();
    // A value set before the start must not survive the failed read: StoreShare below comes back
    // empty.
    core.SetArchiveParam(1, QStringLiteral("stale"));
    ScriptedInteractionScope ui;
    ui->expectDialog(logIn(QStringLiteral("ARCHOP"), QStringLiteral("fadqeo"))).expectError();
    TMainForm form;
    QCOMPARE(form.Startup(), -1);
    const auto& error = ui->calls().at(1);
    QCOMPARE(error.caption, QStringLiteral("Archive"));
    QCOMPARE(error.text, QStringLiteral("Ошибка чтения параметров архива!"));
    QVERIFY2(error.details.contains(QStringLiteral("DBPARAMS")), qPrintable(error.details));
    QCOMPARE(core.UserRole(), urFull);
    QCOMPARE(core.StoreShare(), QString());
    // With the parameters empty the document root is expected to be nothing but two separators.
    QCOMPARE(core.GetDocumentRoot(), docstore::Separator() + docstore::Separator());
    QVERIFY(form.DM()->Base()->isConnected());
}

// The user box holds at most MaxUserNameLength characters: a longer name set in code is cut, and
// typing at its end adds nothing.
void TestStartup::userNameTakesAtMostServerLength() {
    TLoginForm login;
    login.SetUserName(QString(40, u'Б'));
    QCOMPARE(login.UserName(), QString(TArchiveCore::MaxUserNameLength, u'Б'));
    QTest::keyClick(login.UserEdit(), Qt::Key_End);
    QTest::keyClicks(login.UserEdit(), QStringLiteral("xyz"));
    QCOMPARE(login.UserName().size(), TArchiveCore::MaxUserNameLength);
}

// An exception thrown while the start is running ends it with ExitStartupFailed and an error
// window whose details are exactly the exception's message.
void TestStartup::errorInStartEndsInErrorWindow() {
    configure(QStringLiteral("/nowhere/archive.fdb"), QStringLiteral("/nowhere/sprav.fdb"));
    ScriptedInteractionScope ui;
    ui->expectDialog([](QDialog&) -> int { throw std::runtime_error("сбой диалога"); }).expectError();
    TMainForm form;
    QCOMPARE(form.Startup(), int(TMainForm::ExitStartupFailed));
    const auto& error = ui->calls().at(1);
    QCOMPARE(error.caption, QStringLiteral("Archive"));
    QCOMPARE(error.text, QStringLiteral("Ошибка при запуске программы!"));
    QCOMPARE(error.details, QStringLiteral("сбой диалога"));
}

// A failure raised while Connect closes the first connection's datasets makes Connect return false
// and report a connection error whose details begin with the failure text, followed by the archive
// path.
void TestStartup::errorWhileConnectingCountsAsFailedConnection() {
    createDatabases();
    configure(m_archive->path(), m_sprav->path());
    TDM dm;
    TArchiveCore& core = TArchiveCore::Instance();
    core.SetDataModule(&dm);
    ScriptedInteractionScope ui;
    QVERIFY(core.Connect());
    // A second connection closes the datasets of the first; one of them fails.
    platform::db::Query failing(dm.Base());
    failing.setSql(QStringLiteral("select * from RDB$DATABASE"));
    failing.open();
    // The hook throws when the open query is closed, which Connect is expected to do on
    // reconnecting.
    failing.beforeClose = [](platform::db::DataSet&) {
        throw platform::db::DatabaseError(QStringLiteral("сбой"));
    };
    ui->expectError();
    QVERIFY(!core.Connect());
    QCOMPARE(ui->last().caption, QStringLiteral("Archive"));
    QCOMPARE(ui->last().text, QStringLiteral("Ошибка подключения к базам данных!"));
    QVERIFY2(ui->last().details.startsWith(QStringLiteral("сбой\r\nArchiveDBName=") + m_archive->path()),
             qPrintable(ui->last().details));
    // Clearing the hook keeps any later close of the query, such as when it is destroyed, from
    // throwing again.
    failing.beforeClose = nullptr;
    core.SetDataModule(nullptr);
}

ARCHIVE_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
