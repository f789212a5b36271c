// Where the program finds its files: the configuration file (beside the
// program, then the user's and the system's XDG configuration folders), the
// place archive-admin writes a new one, and the data files (beside the
// program, then the XDG data folders, /usr/share/archive when installed).

#include "EnvironmentScope.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "app/LoginForm.h"
#include "app/ProgramFiles.h"
#include "ui/main/MainForm.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each "@" path is expanded by at() under the temporary folder. kBeside sits next to
// "@/bin/archive", and the other three follow the <folder>/archive/archive.ini pattern under
// XDG_CONFIG_HOME and the two XDG_CONFIG_DIRS entries that init sets.
const QString kBeside = QStringLiteral("@/bin/archive.ini");
const QString kUser = QStringLiteral("@/user/archive/archive.ini");
const QString kSystem1 = QStringLiteral("@/system1/archive/archive.ini");
const QString kSystem2 = QStringLiteral("@/system2/archive/archive.ini");

// Creates any missing parent folders first, then writes the content; failures are reported through
// QVERIFY with the file name.
void writeFile(const QString& fileName, const QByteArray& content) {
    QVERIFY(QDir().mkpath(QFileInfo(fileName).absolutePath()));
    QFile file(fileName);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(fileName));
    file.write(content);
}

} // namespace

class TestProgramFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void configSearchOrder_data();
    void configSearchOrder();
    void configCandidatesFollowTheEnvironment_data();
    void configCandidatesFollowTheEnvironment();
    void missingConfigurationEndsTheStart();
    void newConfigurationGoesToFirstWritablePlace_data();
    void newConfigurationGoesToFirstWritablePlace();
    void dataFileLookup_data();
    void dataFileLookup();

private:
    // "@" in a path stands for the test's temporary folder.
    QString at(const QString& path) const {
        // replace works in place, so the copy keeps the caller's string intact. Every "@" is
        // replaced, so "@/system1:@/system2" becomes two absolute paths.
        QString p = path;
        return p.replace(u'@', m_dir->path());
    }

    // Recreated in init before every row and dropped in cleanup, so no row sees another row's
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<EnvironmentScope> m_env;
};

// Runs before each data row and gives every row the same fixed XDG layout inside a fresh temporary
// folder.
void TestProgramFiles::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The XDG variables themselves, as the installed program sees them, not
    // the test mode's own folders.
    QStandardPaths::setTestModeEnabled(false);
    m_env = std::make_unique<EnvironmentScope>();
    // HOME matters when XDG_CONFIG_HOME is unset: the "defaults" row expects "@/home/.config" in
    // that case.
    m_env->set("HOME", at("@/home"));
    m_env->set("XDG_CONFIG_HOME", at("@/user"));
    m_env->set("XDG_CONFIG_DIRS", at("@/system1:@/system2"));
    m_env->set("XDG_DATA_HOME", at("@/user-data"));
    m_env->set("XDG_DATA_DIRS", at("@/share1:@/share2"));
}

// The environment is restored first, then QStandardPaths test mode is switched back on, and only
// then is the folder removed.
void TestProgramFiles::cleanup() {
    m_env.reset();
    QStandardPaths::setTestModeEnabled(true);
    m_dir.reset();
}

void TestProgramFiles::configSearchOrder_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("found");
    const QString beside = kBeside;
    const QString user = kUser;
    const QString system1 = kSystem1;
    const QString system2 = kSystem2;
    QTest::newRow("beside the program only") << QStringList{beside} << beside;
    QTest::newRow("beside the program wins over the user's and the system's")
        << QStringList{beside, user, system1, system2} << beside;
    QTest::newRow("the user's wins over the system's") << QStringList{user, system1, system2} << user;
    QTest::newRow("the first system folder wins") << QStringList{system1, system2} << system1;
    QTest::newRow("the last system folder") << QStringList{system2} << system2;
    // The user's file goes before the system's, whatever the folders hold.
    QTest::newRow("the user's alone") << QStringList{user} << user;
    // None: the file beside the program is named, and nothing is read.
    QTest::newRow("none") << QStringList{} << QString();
}

// Each file stores its own "@" path as databasename_archive, so the value read shows which file
// was chosen. For example, in "the user's wins over the system's" the read value is
// "@/user/archive/archive.ini", the same unexpanded form as found.
void TestProgramFiles::configSearchOrder() {
    QFETCH(QStringList, present);
    QFETCH(QString, found);
    for (const QString& file : present)
        writeFile(at(file), "[Main]\ndatabasename_archive=" + file.toUtf8() + "\n");
    // A folder with the file's name is no configuration file.
    if (!present.contains(kSystem1))
        QVERIFY(QDir().mkpath(at(kSystem1)));

    TArchiveCore& core = TArchiveCore::Instance();
    // Initialize takes the program path; the file beside it is "@/bin/archive.ini", the name
    // ConfigFileName must give when nothing exists.
    core.Initialize(at("@/bin/archive"), {});
    const QString read =
        core.Settings().ReadString(QStringLiteral("Main"), QStringLiteral("databasename_archive"), {});
    if (found.isEmpty()) {
        QCOMPARE(core.ConfigFileName(), at("@/bin/archive.ini"));
        QCOMPARE(read, QString());
    } else {
        QCOMPARE(core.ConfigFileName(), at(found));
        QCOMPARE(read, found);
    }
}

void TestProgramFiles::configCandidatesFollowTheEnvironment_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("configHome"); // "-": not set
    QTest::addColumn<QString>("configDirs"); // "-": not set
    QTest::addColumn<QStringList>("candidates");
    QTest::newRow("both set") << "@/bin/archive"
                              << "@/user"
                              << "@/s1:@/s2"
                              << QStringList{"@/bin/archive.ini", "@/user/archive/archive.ini",
                                             "@/s1/archive/archive.ini", "@/s2/archive/archive.ini"};
    QTest::newRow("defaults: ~/.config and /etc/xdg")
        << "@/bin/archive"
        << "-"
        << "-"
        << QStringList{"@/bin/archive.ini", "@/home/.config/archive/archive.ini",
                       "/etc/xdg/archive/archive.ini"};
    QTest::newRow("renamed program: its own name beside it, the common name elsewhere")
        << "@/bin/archive-test"
        << "@/user"
        << "@/s1"
        << QStringList{"@/bin/archive-test.ini", "@/user/archive/archive.ini", "@/s1/archive/archive.ini"};
    // at() leaves "relative/config" unchanged because it has no "@". The relative entry and the
    // empty entries in "::relative:@/s1:" must all be dropped, which leaves the file beside the
    // program and @/s1.
    QTest::newRow("relative and empty entries are ignored")
        << "@/bin/archive"
        << "relative/config"
        << "::relative:@/s1:" << QStringList{"@/bin/archive.ini", "@/s1/archive/archive.ini"};
}

// "-" unsets a variable, and any other value is set after expansion.
void TestProgramFiles::configCandidatesFollowTheEnvironment() {
    QFETCH(QString, program);
    QFETCH(QString, configHome);
    QFETCH(QString, configDirs);
    QFETCH(QStringList, candidates);
    if (configHome == u"-")
        m_env->unset("XDG_CONFIG_HOME");
    else
        m_env->set("XDG_CONFIG_HOME", at(configHome));
    if (configDirs == u"-")
        m_env->unset("XDG_CONFIG_DIRS");
    else
        m_env->set("XDG_CONFIG_DIRS", at(configDirs));
    // The loop works on references, so it expands the expected list in place.
    for (QString& c : candidates)
        c = at(c);
    const QFileInfo info(at(program));
    // For "@/bin/archive-test", absolutePath gives "@/bin" and completeBaseName gives
    // "archive-test", so the candidate beside the program is "@/bin/archive-test.ini".
    QCOMPARE(programfiles::ConfigCandidates(info.absolutePath(), info.completeBaseName()), candidates);
}

// A fresh temporary folder holds no configuration file, so Initialize finds none.
void TestProgramFiles::missingConfigurationEndsTheStart() {
    // No configuration anywhere: the empty database paths make the connection
    // fail as with an empty file, and the start ends.
    TArchiveCore::Instance().Initialize(at("@/bin/archive"), {});
    // The scripted answers come in order: the login dialog, then an error, then a message,
    // recorded as calls 0, 1 and 2.
    ScriptedInteractionScope ui;
    ui->expectDialog([](QDialog& dialog) {
          auto& login = dynamic_cast<TLoginForm&>(dialog);
          login.SetUserName(QStringLiteral("ARCHOP"));
          login.SetPassword(QStringLiteral("fadqeo"));
          return int(QDialog::Accepted);
      })
        .expectError()
        .expectMessage();
    TMainForm form;
    QCOMPARE(form.Startup(), int(TMainForm::ExitNotConnected));
    const auto& calls = ui->calls();
    QCOMPARE(calls.at(1).text, QStringLiteral("Ошибка подключения к базе данных приложения!"));
    // The details must end with the database name key and nothing after the "=".
    QVERIFY2(calls.at(1).details.endsWith(QStringLiteral("\r\nArchiveDBName=")),
             qPrintable(calls.at(1).details));
    QCOMPARE(calls.at(2).text, QStringLiteral("Ошибка при присоединении к БД."));
}

void TestProgramFiles::newConfigurationGoesToFirstWritablePlace_data() {
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("configDirs");
    QTest::addColumn<QString>("chosen"); // empty: nowhere
    // "@/file" is a plain file: no folder can be made inside it.
    QTest::newRow("a build tree: beside the program") << "@/bin"
                                                      << "@/user"
                                                      << "@/s1"
                                                      << "@/bin/archive.ini";
    QTest::newRow("installed under /usr: the user's folder, made as needed")
        << "/usr/bin"
        << "@/user/deeper"
        << "@/s1"
        << "@/user/deeper/archive/archive.ini";
    QTest::newRow("the user's folder cannot be made: the system's") << "/usr/bin"
                                                                    << "@/file/config"
                                                                    << "@/file/x:@/s1"
                                                                    << "@/s1/archive/archive.ini";
    QTest::newRow("nothing can be written") << "/usr/bin"
                                            << "@/file/config"
                                            << "@/file/s1" << QString();
    // A file that exists is written again where it is.
    QTest::newRow("an existing user's file") << "/usr/bin"
                                             << "@/existing"
                                             << "@/s1"
                                             << "@/existing/archive/archive.ini";
}

// Every row shares three things: "@/file" as a plain file, an existing user's configuration under
// "@/existing", and a real "@/bin" folder.
void TestProgramFiles::newConfigurationGoesToFirstWritablePlace() {
    QFETCH(QString, programDir);
    QFETCH(QString, configHome);
    QFETCH(QString, configDirs);
    QFETCH(QString, chosen);
    writeFile(at("@/file"), "not a folder");
    writeFile(at("@/existing/archive/archive.ini"), "[Main]\n");
    QVERIFY(QDir().mkpath(at("@/bin")));
    m_env->set("XDG_CONFIG_HOME", at(configHome));
    m_env->set("XDG_CONFIG_DIRS", at(configDirs));
    // In the "/usr/bin" rows the folder beside the program is never the expected answer; only the
    // "@/bin" row expects it.
    QCOMPARE(programfiles::WritableConfigFile(at(programDir), QStringLiteral("archive")),
             chosen.isEmpty() ? QString() : at(chosen));
}

// Fills in the data files and folders for each row, then checks which path FindDataFile returns.
void TestProgramFiles::dataFileLookup_data() {
    QTest::addColumn<QStringList>("present"); // files; a name ending in "/" is a folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found"); // empty: nowhere
    QTest::newRow("beside the program (a build tree)")
        << QStringList{"@/bin/db/archive.sql", "@/share2/archive/db/archive.sql"} << "db/archive.sql"
        << "@/bin/db/archive.sql";
    QTest::newRow("installed: the system's data folder")
        << QStringList{"@/share2/archive/db/archive.sql"} << "db/archive.sql"
        << "@/share2/archive/db/archive.sql";
    QTest::newRow("the first data folder wins")
        << QStringList{"@/share1/archive/ArchiveHelp.hlp", "@/share2/archive/ArchiveHelp.hlp"}
        << "ArchiveHelp.hlp"
        << "@/share1/archive/ArchiveHelp.hlp";
    QTest::newRow("the user's data folder first")
        << QStringList{"@/user-data/archive/ArchiveHelp.hlp", "@/share1/archive/ArchiveHelp.hlp"}
        << "ArchiveHelp.hlp"
        << "@/user-data/archive/ArchiveHelp.hlp";
    QTest::newRow("a folder: the letter templates")
        << QStringList{"@/share2/archive/templates/"} << "templates"
        << "@/share2/archive/templates";
    // A different file under the data folder does not count, so the result must be empty.
    QTest::newRow("nowhere") << QStringList{"@/share2/archive/db/sprav.sql"} << "db/archive.sql" << QString();
}

void TestProgramFiles::dataFileLookup() {
    QFETCH(QStringList, present);
    QFETCH(QString, name);
    QFETCH(QString, found);
    // "@/bin" exists in every row, so the folder beside the program is always there to be
    // searched.
    QVERIFY(QDir().mkpath(at("@/bin")));
    for (const QString& p : present) {
        if (p.endsWith(u'/'))
            QVERIFY(QDir().mkpath(at(p)));
        else
            writeFile(at(p), "-- data\n");
    }
    const QString result = programfiles::FindDataFile(at("@/bin"), name);
    // cleanPath normalises the separators in the result before the comparison, and an empty result
    // stays empty.
    QCOMPARE(QDir::cleanPath(result), found.isEmpty() ? QString() : at(found));
}

ARCHIVE_TEST_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
