// The program's command line: the debug switch in its old forms, Qt's own
// options let through, --help and --version, and the refusal of an unknown
// option; and the program itself answering --help and --version without a
// display.

#include "TestMain.h"

#include "app/CommandLine.h"

#include <QProcess>
#include <QTest>

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void programAnswersWithoutDisplay_data();
    void programAnswersWithoutDisplay();
};

void TestCommandLine::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QString>("text"); // a part of the text; empty: no text
    // The enum values are held as ints so that a single int column can carry every action, and
    // parse compares them with int(line.Action).
    const int run = TCommandLine::Run;
    const int help = TCommandLine::ShowHelp;
    const int version = TCommandLine::ShowVersion;
    const int refuse = TCommandLine::Refuse;
    QTest::newRow("nothing") << QStringList{} << run << false << QString();
    // The switch is matched without regard to case and with either "-" or "/", so "-debug",
    // "/DEBUG" and "-DeBuG" all set Debug.
    QTest::newRow("debug, minus") << QStringList{"-debug"} << run << true << QString();
    QTest::newRow("debug, slash, upper case") << QStringList{"/DEBUG"} << run << true << QString();
    QTest::newRow("debug, mixed case") << QStringList{"-DeBuG"} << run << true << QString();
    QTest::newRow("a word is ignored") << QStringList{"notes.txt"} << run << false << QString();
    // Qt's own options must pass through: "-platform offscreen" takes the next word as its value
    // and still gives Run.
    QTest::newRow("Qt's platform with its value")
        << QStringList{"-platform", "offscreen"} << run << false << QString();
    QTest::newRow("Qt's style with =") << QStringList{"-style=fusion"} << run << false << QString();
    QTest::newRow("Qt's option with two minuses")
        << QStringList{"--platform", "xcb"} << run << false << QString();
    QTest::newRow("Qt's flags") << QStringList{"-reverse", "-sync"} << run << false << QString();
    // Qt options with values may sit around the switch, and "/debug" among them is still found.
    QTest::newRow("debug among Qt's options")
        << QStringList{"-display", ":1", "/debug", "-stylesheet", "a.qss"} << run << true << QString();
    QTest::newRow("--help") << QStringList{"--help"} << help << false << "--version";
    QTest::newRow("-h lists the debug switch") << QStringList{"-h"} << help << false << "-debug";
    QTest::newRow("-?") << QStringList{"-?"} << help << false << "--help";
    // "--bogus" comes first, yet the action must be ShowHelp rather than Refuse.
    QTest::newRow("help beats an unknown option")
        << QStringList{"--bogus", "--help"} << help << false << "--help";
    QTest::newRow("--version") << QStringList{"--version"} << version << false
                               << "archive " + ProgramVersion();
    // Debug stays true even when the action is ShowVersion, so the flag is kept whatever the
    // action.
    QTest::newRow("-v with debug") << QStringList{"-debug", "-v"} << version << true
                                   << "archive " + ProgramVersion();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << refuse << false
                                    << "Неизвестный ключ командной строки: --bogus";
    QTest::newRow("unknown option with one minus")
        << QStringList{"-x", "-debug"} << refuse << true << "Неизвестный ключ командной строки: -x";
    // Only "-debug" and "/debug" are the switch.
    QTest::newRow("debug with two minuses") << QStringList{"--debug"} << refuse << false << "--debug";
    // "-platform" with nothing after it is refused with the general error text, not the
    // unknown-option text.
    QTest::newRow("Qt's option without its value")
        << QStringList{"-platform"} << refuse << false << "Ошибка в командной строке";
}

// Each row's arguments are put after a program path because ParseCommandLine takes the whole list
// with the program first, as argv gives it. The row's action is compared as an int, and so is the
// Debug flag. The Text is then either required to be empty or required to contain the row's
// fragment.
void TestCommandLine::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(bool, debug);
    QFETCH(QString, text);
    const TCommandLine line = ParseCommandLine(QStringList{QStringLiteral("/usr/bin/archive")} + arguments);
    QCOMPARE(int(line.Action), action);
    QCOMPARE(line.Debug, debug);
    if (text.isEmpty())
        QVERIFY2(line.Text.isEmpty(), qPrintable(line.Text));
    else
        QVERIFY2(line.Text.contains(text), qPrintable(line.Text));
    // Every refused row must also point the user to "archive --help", whatever its own fragment
    // is.
    if (action == TCommandLine::Refuse)
        QVERIFY2(line.Text.contains(QStringLiteral("archive --help")), qPrintable(line.Text));
}

// The out column is matched in three ways. A value ending in a newline must equal stdout exactly,
// an empty value requires empty stdout, and any other value is a fragment to find. An empty err
// requires empty stderr.
void TestCommandLine::programAnswersWithoutDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "archive " + ProgramVersion() + "\n"
                               << QString();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "archive [options]" << QString();
    // An unknown option must exit with ExitBadCommandLine, print nothing on stdout and name the
    // option on stderr.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << int(TCommandLine::ExitBadCommandLine)
                                    << QString() << "--bogus";
}

// Runs the built program as a child process with no display available, so the program must answer
// these options before it needs a window system.
void TestCommandLine::programAnswersWithoutDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing these three variables leaves Qt no display server and no chosen platform plugin.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ARCHIVE_EXE), arguments);
    // Waits at most 60 seconds; a hung program fails here instead of blocking the run.
    QVERIFY(program.waitForFinished(60000));
    const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(program.readAllStandardError());
    // A normal exit rules out a crash before the exit code is compared.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    if (out.endsWith(u'\n'))
        QCOMPARE(stdOut, out);
    else if (out.isEmpty())
        QCOMPARE(stdOut, QString());
    else
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
    if (err.isEmpty())
        QCOMPARE(stdErr, QString());
    else
        QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
}

ARCHIVE_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
