// Ending on a signal: the program, once its databases are attached, ends on
// SIGTERM, SIGINT and SIGHUP with exit code 0, cancels an unposted edit and
// writes it to its log, saves its layout and detaches.

#include "TempDatabase.h"
#include "TestMain.h"

#include "app/RegistrySettings.h"
#include "app/TerminationSignals.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestEndOnSignal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void handlersReplaceTheEnginesAndGiveThemBack();
    void programEndsOnSignal_data();
    void programEndsOnSignal();

private:
    QString buildName();

    // Holds the archive.ini that programEndsOnSignal passes to archive_testrun as FOLDER; it lives
    // for the whole test case.
    QTemporaryDir m_dir;
    // Both databases are made once in initTestCase and kept until the test object is destroyed, so
    // every data row uses the same files.
    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
};

// Builds both schemas and stores build 101 named "Стройка"; programEndsOnSignal later reads that
// row back to prove an edit was not posted.
void TestEndOnSignal::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    m_archive->exec(QStringLiteral("insert into BUILDS (BKEY, BNAME) values (101, 'Стройка')"));
    // The program opens the files on its own (the embedded engine lets one process at a time).
    m_archive->detach();
    m_sprav->detach();

    QFile ini(m_dir.filePath(QStringLiteral("archive.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The ini names the two database files by their real paths under the keys the program reads
    // from the Main section.
    ini.write(QStringLiteral("[Main]\ndatabasename_archive=%1\ndatabasename_sprav=%2\n")
                  .arg(m_archive->path(), m_sprav->path())
                  .toUtf8());
}

// Attaches on its own and detaches before returning, so it can run only after the child program
// has ended. It returns an empty string when row 101 is missing.
QString TestEndOnSignal::buildName() {
    auto attachment = platform::db::FbAttachment::attach(m_archive->connectParams());
    const auto rows = attachment->selectText(QStringLiteral("select BNAME from BUILDS where BKEY = 101"));
    attachment->detach();
    return rows.isEmpty() ? QString() : rows.first().first();
}

// Records the engine's SIGTERM handler, then requires TTerminationSignals to take over while it
// lives and to put that same handler back when it goes.
void TestEndOnSignal::handlersReplaceTheEnginesAndGiveThemBack() {
    // Attaching makes the client library install its own handlers.
    TempDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorString()));
    // Passing a null new action to sigaction only reads the handler currently installed.
    struct sigaction engine = {};
    QVERIFY(::sigaction(SIGTERM, nullptr, &engine) == 0);
    QVERIFY2(engine.sa_handler != SIG_DFL, "the database engine no longer handles SIGTERM");

    {
        // Leaving this block destroys the handlers; the check after the block requires the
        // engine's handler to be in place again.
        TTerminationSignals handlers;
        QVERIFY(handlers.IsActive());
        // A connection restored later (another attachment) does not take them back.
        TempDatabase later(QStringLiteral("later.fdb"));
        QVERIFY2(later.isValid(), qPrintable(later.errorString()));
        QVERIFY(handlers.IsActive());
        // The spy is connected before the signal is raised, so the emission cannot be missed.
        QSignalSpy received(&handlers, &TTerminationSignals::Received);
        // The process lives on: the signal becomes an event.
        QVERIFY(::raise(SIGTERM) == 0);
        // wait runs the event loop for up to 2 seconds, which gives the handler time to deliver
        // the signal as a Received emission carrying the signal number.
        QVERIFY(received.wait(2000));
        QCOMPARE(received.first().first().toInt(), SIGTERM);
        // Only the first one counts.
        QVERIFY(::raise(SIGHUP) == 0);
        // Waits 50 ms so that a second emission would have time to arrive before the count is
        // checked.
        QTest::qWait(50);
        QCOMPARE(received.size(), 1);
    }
    struct sigaction after = {};
    QVERIFY(::sigaction(SIGTERM, nullptr, &after) == 0);
    QVERIFY(after.sa_handler == engine.sa_handler);
}

// Only the SIGTERM row edits, so only that row expects qBuilds in the log.
void TestEndOnSignal::programEndsOnSignal_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("edit");
    QTest::newRow("SIGTERM with an unposted edit") << int(SIGTERM) << true;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP") << int(SIGHUP) << false;
}

// Starts archive_testrun, waits for "ready", sends the signal, then checks the exit code, the
// saved settings, the log and the database.
void TestEndOnSignal::programEndsOnSignal() {
    QFETCH(int, signalNumber);
    QFETCH(bool, edit);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString config = home.filePath(QStringLiteral("config"));
    const QString log = home.filePath(QStringLiteral("archive.log"));
    QProcess program;
    auto env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window run without a display. XDG_CONFIG_HOME inside the
    // temporary home keeps the child's saved settings out of the real user's configuration.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    program.setProcessEnvironment(env);
    // archive_testrun gives the user name and password to the login form itself.
    QStringList arguments{m_dir.path(), QStringLiteral("ARCHOP"), QStringLiteral("fadqeo"), log};
    if (edit)
        arguments << QStringLiteral("edit");
    program.start(QStringLiteral(ARCHIVE_TESTRUN_PATH), arguments);
    QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));
    QByteArray output;
    // Reads until the "ready" line arrives. If 30 seconds pass with no output, waitForReadyRead
    // returns false and the loop ends.
    while (!output.contains("ready\n") && program.waitForReadyRead(30000))
        output += program.readAllStandardOutput();
    // Kills the child and builds a failure message from everything it wrote, so a hang shows what
    // the program printed.
    auto failWith = [&program, &output](const char* what) {
        program.kill();
        program.waitForFinished();
        return QStringLiteral("%1\nstdout:\n%2\nstderr:\n%3")
            .arg(QLatin1String(what), QString::fromUtf8(output + program.readAllStandardOutput()),
                 QString::fromUtf8(program.readAllStandardError()));
    };
    if (!output.contains("ready\n"))
        QFAIL(qPrintable(failWith("the program did not get ready")));

    // Sends the signal straight to the child's process id.
    QVERIFY(::kill(pid_t(program.processId()), signalNumber) == 0);
    if (!program.waitForFinished(5000))
        QFAIL(qPrintable(failWith("the program did not end within 5 seconds")));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, qPrintable(errors));

    // The layout was saved: the user who logged in is offered next time.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QCOMPARE(TRegistrySettings().ReadString(QStringLiteral("\\Software\\Archive\\Main"),
                                            QStringLiteral("LastUser"), QString()),
             QStringLiteral("ARCHOP"));

    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(file.readAll());
    // The log must name the signal by the same text that SignalName gives.
    QVERIFY2(logged.contains(TTerminationSignals::SignalName(signalNumber)), qPrintable(logged));
    // The edit was cancelled, not posted, and what was typed is in the log.
    QCOMPARE(buildName(), QStringLiteral("Стройка"));
    // In the SIGINT and SIGHUP rows nothing was edited, so qBuilds must not appear in the log at
    // all.
    QCOMPARE(logged.contains(QStringLiteral("qBuilds")), edit);
    if (edit) {
        QVERIFY2(logged.contains(QStringLiteral("* BNAME = Изменено (было: Стройка)")), qPrintable(logged));
        QVERIFY2(logged.contains(QStringLiteral("    BKEY = 101")), qPrintable(logged));
    }
}

ARCHIVE_TEST_MAIN(TestEndOnSignal)
#include "tst_endonsignal.moc"
