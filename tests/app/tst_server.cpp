// The program against a Firebird server: both databases named "host:/path"
// in the configuration file, the login, and the archive parameters read
// through the server. Runs when a test server is up (ARCHIVE_TEST_SERVER).

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "app/LoginForm.h"
#include "data/DataMod.h"
#include "ui/main/MainForm.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginReadsParametersThroughTheServer();
    void passwordsOnTheServer_data();
    void passwordsOnTheServer();
    void cleanupTestCase();

private:
    // Both databases on the test server, made once for the password cases.
    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
};

// Builds both databases on the test server from archive.sql and sprav.sql and logs in as ARCHOP
// through the scripted dialog; every check after Startup depends on the program having connected
// through the server.
void TestServer::loginReadsParametersThroughTheServer() {
    const QString server = TempDatabase::testServer();
    // When TempDatabase::testServer() names no server, the test is skipped instead of failing.
    if (server.isEmpty())
        QSKIP("no test server (ARCHIVE_TEST_SERVER is not set)");
    TempDatabase archive(QStringLiteral("archive.fdb"), server);
    TempDatabase sprav(QStringLiteral("sprav.fdb"), server);
    QVERIFY2(archive.isValid(), qPrintable(archive.errorString()));
    QVERIFY2(sprav.isValid(), qPrintable(sprav.errorString()));
    archive.runScriptFile(QStringLiteral("archive.sql"));
    sprav.runScriptFile(QStringLiteral("sprav.sql"));
    // Gives parameter 1 a known name that StoreShare must return after login, so that value can
    // only come from this database on the server.
    archive.exec(QStringLiteral("update DBPARAMS set NAME = 'Сервер' where PARAM = 1"));
    // A "host:/path" name, which makes the program attach through the server rather than open a
    // local file.
    QVERIFY(archive.path().startsWith(server + u':'));

    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("archive.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Main]\ndatabasename_archive=%1\ndatabasename_sprav=%2\n")
                  .arg(archive.path(), sprav.path())
                  .toUtf8());
    // Closed, so its text is on disk, before the core is initialized on that folder.
    ini.close();
    TArchiveCore::Instance().Initialize(dir.filePath(QStringLiteral("archive")), {});

    ScriptedInteractionScope ui;
    // The one dialog expected must be the login form, since a reference dynamic_cast throws
    // std::bad_cast otherwise; it is filled in and accepted.
    ui->expectDialog([](QDialog& dialog) {
        auto& login = dynamic_cast<TLoginForm&>(dialog);
        login.SetUserName(QStringLiteral("ARCHOP"));
        login.SetPassword(QStringLiteral("fadqeo"));
        return int(QDialog::Accepted);
    });
    TMainForm form;
    // Startup returns -1 after a successful login and TMainForm::ExitNoAccess after a refused one.
    QCOMPARE(form.Startup(), -1);
    QCOMPARE(TArchiveCore::Instance().UserRole(), urFull);
    QCOMPARE(TArchiveCore::Instance().StoreShare(), QStringLiteral("Сервер"));
    QCOMPARE(form.DM()->Base()->attachment()->database(), archive.path());
    // Both connections are closed before archive and sprav are destroyed at the end of the test.
    form.DM()->Base()->close();
    form.DM()->SprBase()->close();
}

// Each row gives a login, extra [Main] lines and the expected role; without extra lines passwords
// are checked, as the "wrong password" rows show.
void TestServer::passwordsOnTheServer_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("mainLines"); // added to [Main]
    QTest::addColumn<int>("role");
    const QString clerk = QStringLiteral("ARCHCLERK"); // a server account, granted every right on BUILDS
    const QString clerkPassword = QStringLiteral("kl3rk");
    const QString off = QStringLiteral("checkpasswords=0\n");

    QTest::newRow("archop") << "ARCHOP"
                            << "fadqeo" << QString() << int(urFull);
    // User names match in any case, passwords only exactly: the clerk's password does not open
    // ARCHOP, nor does "KL3RK" open ARCHCLERK.
    QTest::newRow("archop, wrong password") << "archop" << clerkPassword << QString() << int(urNoAccess);
    QTest::newRow("guest") << "GUEST" << TArchiveCore::GuestPassword << QString() << int(urGuest);
    // For GUEST the granted rights decide, so a wrong password still gives urGuest.
    QTest::newRow("guest, wrong password: privileges decide") << "guest"
                                                              << "x" << QString() << int(urGuest);
    QTest::newRow("clerk with his password") << clerk << clerkPassword << QString() << int(urFull);
    QTest::newRow("clerk, lower case") << "archclerk" << clerkPassword << QString() << int(urFull);
    QTest::newRow("clerk, wrong password") << clerk << "KL3RK" << QString() << int(urNoAccess);
    QTest::newRow("clerk, no password") << clerk << QString() << QString() << int(urNoAccess);
    QTest::newRow("clerk, the program's password") << clerk << "fadqeo" << QString() << int(urNoAccess);
    // READER has a grant but no server account, so with checks on it is refused.
    QTest::newRow("granted name without a server account") << "READER"
                                                           << "x" << QString() << int(urNoAccess);
    QTest::newRow("switched on explicitly") << clerk << "x"
                                            << "checkpasswords=1\n"
                                            << int(urNoAccess);
    // The old rule, for sites that grant rights to names without server accounts.
    QTest::newRow("not checked: clerk, wrong password") << clerk << "x" << off << int(urFull);
    // With checkpasswords=0 the grants alone decide: "grant all" gives urFull and "grant select"
    // gives urReadOnly, whatever password is typed; ARCHOP with a wrong password is still refused.
    QTest::newRow("not checked: granted name without an account") << "reader"
                                                                  << "x" << off << int(urReadOnly);
    QTest::newRow("not checked: archop, wrong password") << "ARCHOP"
                                                         << "x" << off << int(urNoAccess);
}

void TestServer::passwordsOnTheServer() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, mainLines);
    QFETCH(int, role);
    const QString server = TempDatabase::testServer();
    if (server.isEmpty())
        QSKIP("no test server (ARCHIVE_TEST_SERVER is not set)");
    // The databases are built on the first row only, kept for the later rows and released by
    // cleanupTestCase.
    if (!m_archive) {
        m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"), server);
        m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"), server);
        QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
        QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
        m_archive->runScriptFile(QStringLiteral("archive.sql"));
        m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
        // As the databases' owner, the program's account.
        m_archive->exec(QStringLiteral("grant all on BUILDS to ARCHCLERK"));
        m_archive->exec(QStringLiteral("grant select on BUILDS to READER"));
    }

    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("archive.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Main]\ndatabasename_archive=%1\ndatabasename_sprav=%2\n%3")
                  .arg(m_archive->path(), m_sprav->path(), mainLines)
                  .toUtf8());
    ini.close();
    TArchiveCore& core = TArchiveCore::Instance();
    // The core is one shared instance, so it is initialized again on each row with that row's
    // configuration.
    core.Initialize(dir.filePath(QStringLiteral("archive")), {});

    ScriptedInteractionScope ui;
    ui->expectDialog([&](QDialog& dialog) {
        auto& login = dynamic_cast<TLoginForm&>(dialog);
        login.SetUserName(user);
        login.SetPassword(password);
        return int(QDialog::Accepted);
    });
    // A refused login shows a message, which must be expected before Startup; its text is checked
    // through ui->last().
    if (role == urNoAccess)
        ui->expectMessage();
    TMainForm form;
    const int exitCode = form.Startup();
    QCOMPARE(int(core.UserRole()), role);
    if (role == urNoAccess) {
        QCOMPARE(exitCode, int(TMainForm::ExitNoAccess));
        QCOMPARE(ui->last().text, QStringLiteral("Доступ запрещен. Проверьте имя пользователя и пароль."));
    } else {
        QCOMPARE(exitCode, -1);
        // LastUser keeps the name as typed, e.g. "archclerk" in lower case.
        QCOMPARE(core.LastUser(), user);
    }
    form.DM()->Base()->close();
    form.DM()->SprBase()->close();
}

// Runs once after the last row and destroys both server databases.
void TestServer::cleanupTestCase() {
    m_archive.reset();
    m_sprav.reset();
}

ARCHIVE_TEST_MAIN(TestServer)
#include "tst_server.moc"
