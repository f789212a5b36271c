// The archiving window: the archiver's arguments for each volume choice,
// with rar or with 7zz only; names that a shell would read arrive as one
// argument each; a refused run mails nothing; one composer per volume, in
// name order; a failing composer is reported once and the volumes stay; only
// this run's files are mailed and deleted; the window's folder edit, close
// box and busy state; and a real round trip through 7zz.
//
// Stand-in archivers and mailers are shell scripts first on PATH: they write
// their arguments to a log (each one NUL-terminated, a call ended by an empty
// one) and make the volumes.

#include "EnvironmentScope.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "app/RegistrySettings.h"
#include "mail/ArchiveRar.h"
#include "mail/ArchiveRarForm.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Kind = ScriptedInteraction::Kind;

namespace {

// Installed as rar and 7zz, it appends each argument plus a NUL to a log named after the name it
// was called by, then one more NUL to end the call. It may sleep FAKE_SLEEP seconds, writes
// FAKE_VOLUMES files (default 2) named target.part1 and up, and exits with FAKE_EXIT (default 0).
// The target is the second-to-last argument: for "a -ep1 -v950k /run/_5078 /src" there are five,
// so it reads ${4}, /run/_5078. With "a X.7z /src" it reads ${2}, so volumes become X.7z.part1 and
// so on.
const char* const kArchiverScript = R"(#!/bin/sh
PATH=/usr/bin:/bin
name=${0##*/}
for a in "$@"; do printf '%s\0' "$a" >> "$FAKE_LOG/$name.log"; done
printf '\0' >> "$FAKE_LOG/$name.log"
[ -n "$FAKE_SLEEP" ] && sleep "$FAKE_SLEEP"
eval "target=\${$(($# - 1))}"
i=1
while [ "$i" -le "${FAKE_VOLUMES:-2}" ]; do
  printf 'volume %s' "$i" > "$target.part$i"
  i=$((i + 1))
done
echo "fake $name: done with $target"
exit "${FAKE_EXIT:-0}"
)";

// Installed as xdg-email, it logs its arguments in the same NUL-separated form to mailer.log and
// exits with FAKE_MAIL_EXIT, default 0; it creates no files, so the volumes it is given stay where
// they are.
const char* const kMailerScript = R"(#!/bin/sh
for a in "$@"; do printf '%s\0' "$a" >> "$FAKE_LOG/mailer.log"; done
printf '\0' >> "$FAKE_LOG/mailer.log"
exit "${FAKE_MAIL_EXIT:-0}"
)";

// The calls a stand-in logged: each call's arguments.
QList<QStringList> loggedCalls(const QString& file) {
    // A log that was never written means the program was never called, which gives an empty list,
    // so callers can test isEmpty instead of failing on open.
    QFile log(file);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> calls;
    QStringList current;
    const QByteArray data = log.readAll();
    // Each NUL ends a chunk: a non-empty chunk is one argument and an empty chunk closes the call.
    // For the bytes "a\0-ep1\0\0" this yields one call {"a", "-ep1"}. Arguments after the last
    // empty chunk never reach the result.
    int start = 0;
    for (int i = 0; i < data.size(); ++i) {
        if (data.at(i) != '\0')
            continue;
        const QByteArray arg = data.mid(start, i - start);
        start = i + 1;
        if (arg.isEmpty()) {
            calls << current;
            current.clear();
        } else {
            current << QString::fromUtf8(arg);
        }
    }
    return calls;
}

// Owner execute permission lets the PATH lookup find the script and lets the process start it as a
// program.
void writeScript(const QString& path, const char* text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                QFileDevice::ReadGroup | QFileDevice::ExeGroup));
}

// An unreadable file gives an empty array, which differs from every 32-byte SHA-256 digest, so a
// hash comparison fails instead of passing.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The script folders are made once in initTestCase. init gives every test function and data row a
// fresh log folder, archive folder and environment, and cleanup restores that environment.
class TestArchiveRarForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void archivesAndMailsEachVolume_data();
    void archivesAndMailsEachVolume();
    void volumeSizeMustBeAPositiveWholeNumber_data();
    void volumeSizeMustBeAPositiveWholeNumber();
    void refusedArchiveMailsNothing_data();
    void refusedArchiveMailsNothing();
    void failingComposerIsReportedOnceAndVolumesStay();
    void missingSourceOrArchiver();
    void folderEditAndCloseBox();
    void busyWindowKeepsInterfaceAndStopsWithTheProgram();
    void volumesInNameOrder();
    void mailArgumentsFromPairs();
    void realRoundTripThrough7zz();

private:
    // Runs OK on the window and waits for the run to end; the window may be
    // gone afterwards (freed by a successful run).
    bool runOk(TArchiveRarForm* form);
    // Returns the folder in native separators, the form the window receives as its source.
    QString makeSource(const QString& name, int files = 2);

    // Owns every script folder, log and archive folder; all of them are removed when the test
    // object goes.
    QTemporaryDir m_dir;
    QString m_rarBin;   // stand-in rar, 7zz and xdg-email
    QString m_sevenBin; // stand-in 7zz and xdg-email
    QString m_mailBin;  // stand-in xdg-email only
    // Per-test log folder; FAKE_LOG points the scripts at it.
    QString m_log;
    QString m_archives; // the archive folder
    // Holds PATH and FAKE_ variables set during a test; resetting it restores their earlier
    // values.
    std::unique_ptr<EnvironmentScope> m_env;
    // PATH as it was at start; it is appended after a script folder, so system tools such as sh
    // and sleep are still found.
    QByteArray m_systemPath;
};

// All three folders get xdg-email. Only rar-bin has rar, so 7z-bin first on PATH exercises the
// 7zz-only branch, and mail-bin alone offers no archiver at all.
void TestArchiveRarForm::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_systemPath = qgetenv("PATH");
    m_rarBin = m_dir.filePath(QStringLiteral("rar-bin"));
    m_sevenBin = m_dir.filePath(QStringLiteral("7z-bin"));
    m_mailBin = m_dir.filePath(QStringLiteral("mail-bin"));
    for (const QString& bin : {m_rarBin, m_sevenBin, m_mailBin}) {
        QVERIFY(QDir().mkpath(bin));
        writeScript(bin + QStringLiteral("/xdg-email"), kMailerScript);
    }
    writeScript(m_rarBin + QStringLiteral("/rar"), kArchiverScript);
    writeScript(m_rarBin + QStringLiteral("/7zz"), kArchiverScript);
    writeScript(m_sevenBin + QStringLiteral("/7zz"), kArchiverScript);
}

// Clearing the settings store keeps a folder remembered by an earlier test from becoming this
// test's default.
void TestArchiveRarForm::init() {
    TRegistrySettings::OpenStore()->clear();
    // The data tag is part of the name, so rows of a data-driven test never read each other's
    // logs.
    m_log = m_dir.filePath(QStringLiteral("log-") + QString::fromLatin1(QTest::currentTestFunction()) + u'-' +
                           QString::fromUtf8(QTest::currentDataTag()));
    // Removing first and then creating gives an empty log folder even when a rerun reuses the
    // name.
    QDir(m_log).removeRecursively();
    QVERIFY(QDir().mkpath(m_log));
    m_archives =
        m_dir.filePath(QStringLiteral("Архивы ") + QString::fromLatin1(QTest::currentTestFunction()));
    // The archive folder is removed but not created again, so tests can check whether the window
    // itself makes it.
    QDir(m_archives).removeRecursively();
    m_env = std::make_unique<EnvironmentScope>();
    m_env->set("FAKE_LOG", m_log);
    // rar-bin comes first by default, so its rar is found before any archiver installed on the
    // system.
    m_env->set("PATH", m_rarBin + u':' + QString::fromLocal8Bit(m_systemPath));
    TArchiveRarForm::SetComposerWait(3000);
}

// Restores PATH and the FAKE_ variables before the next test's init sets them again.
void TestArchiveRarForm::cleanup() {
    m_env.reset();
}

// The spy is attached before OkClick because the run may already have ended when OkClick returns;
// that is why an empty spy is the only case that waits, for up to 60 seconds.
bool TestArchiveRarForm::runOk(TArchiveRarForm* form) {
    QPointer<TArchiveRarForm> guard(form);
    QSignalSpy ended(form, &TArchiveRarForm::RunEnded);
    form->OkClick();
    if (ended.isEmpty() && !ended.wait(60000))
        return false;
    // A window freed by its run goes once events are handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// The files are named with a space and hold 100 bytes each of 'b', 'c' and so on, so their
// contents differ.
QString TestArchiveRarForm::makeSource(const QString& name, int files) {
    const QString folder = m_dir.filePath(QStringLiteral("store/") + name);
    QDir().mkpath(folder);
    for (int i = 1; i <= files; ++i) {
        QFile file(folder + QStringLiteral("/лист %1.pdf").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(100, char('a' + i)));
    }
    return QDir::toNativeSeparators(folder);
}

// In the expected column, TARGET and SRC are replaced later by the run's archive path and the
// source folder.
void TestArchiveRarForm::archivesAndMailsEachVolume_data() {
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QString>("volumes");
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<QStringList>("expected"); // with SRC and TARGET for the paths

    const QString rar = QStringLiteral("rar-bin");
    const QString seven = QStringLiteral("7z-bin");
    // "2 Мб" maps to -v1950k, "1 Мб" to -v950k, a typed number n to -vnk, and "Одним файлом" adds
    // no volume switch. With 7zz only, -ep1 is absent and the target gets .7z.
    QTest::newRow("2 Мб, rar") << rar << "2 Мб"
                               << "1234_Пояснительная записка"
                               << QStringList{"a", "-ep1", "-v1950k", "TARGET", "SRC"};
    QTest::newRow("1 Мб, rar") << rar << "1 Мб"
                               << "_0123 Чертежи" << QStringList{"a", "-ep1", "-v950k", "TARGET", "SRC"};
    QTest::newRow("one file, rar") << rar << "Одним файлом"
                                   << "5078" << QStringList{"a", "-ep1", "TARGET", "SRC"};
    QTest::newRow("typed 500, rar") << rar << "500"
                                    << "5078" << QStringList{"a", "-ep1", "-v500k", "TARGET", "SRC"};
    QTest::newRow("2 Мб, 7zz only") << seven << "2 Мб"
                                    << "Папка с документами"
                                    << QStringList{"a", "-v1950k", "TARGET.7z", "SRC"};
    QTest::newRow("one file, 7zz only") << seven << "Одним файлом"
                                        << "5078" << QStringList{"a", "TARGET.7z", "SRC"};
    // These names hold $(...), backticks, a semicolon, an ampersand and quotes. The archiver must
    // receive each of them unchanged as one argument, and no file named injected may appear.
    QTest::newRow("shell text in the name, rar") << rar << "1 Мб"
                                                 << "$(touch injected) `touch injected2`; \"a\" 'b'"
                                                 << QStringList{"a", "-ep1", "-v950k", "TARGET", "SRC"};
    QTest::newRow("shell text in the name, 7zz")
        << seven << "Одним файлом"
        << "$(touch injected) & echo" << QStringList{"a", "TARGET.7z", "SRC"};
}

void TestArchiveRarForm::archivesAndMailsEachVolume() {
    QFETCH(QString, bin);
    QFETCH(QString, volumes);
    QFETCH(QString, sourceName);
    QFETCH(QStringList, expected);
    // This row's script folder comes first on PATH and decides whether rar or 7zz is found.
    m_env->set("PATH", m_dir.filePath(bin) + u':' + QString::fromLocal8Bit(m_systemPath));
    // Three volumes, so three composer calls are expected.
    m_env->set("FAKE_VOLUMES", QStringLiteral("3"));

    const QString source = makeSource(sourceName);
    // A file that was in the archive folder before is neither mailed nor deleted.
    QVERIFY(QDir().mkpath(m_archives));
    // Named like a volume of this very archive, so only the separate run folder keeps it from
    // being mailed or deleted.
    const QString earlier = m_archives + QStringLiteral("/_5078.part1");
    QFile(earlier).open(QIODevice::WriteOnly);

    ScriptedInteractionScope ui;
    // Expected order: archiver start, completion message, one composer start per volume, then the
    // delete question answered Yes.
    ui->expectStartProgram()
        .expectMessage()
        .expectStartProgram()
        .expectStartProgram()
        .expectStartProgram()
        .expectConfirm(true);
    QPointer<TArchiveRarForm> form = new TArchiveRarForm;
    form->FolderEdit()->setText(m_archives);
    form->VolumeBox()->setEditText(volumes);
    // The source is passed with a trailing separator, but the expected argument has none, so the
    // window must strip it.
    form->SetSource(source + QDir::separator());
    form->SetArchiveName(QStringLiteral("_5078"));
    form->show();
    QVERIFY(runOk(form));
    QTRY_VERIFY2(form.isNull(), "a successful run frees the window");

    const QList<ScriptedInteraction::Call>& calls = ui->calls();
    QCOMPARE(calls.size(), 6);
    // The first program's working directory is the run folder, and it must sit directly inside the
    // archive folder.
    const QString runFolder = calls.at(0).workingDir;
    QCOMPARE(QFileInfo(runFolder).dir().absolutePath(), QFileInfo(m_archives).absoluteFilePath());
    const QString target = runFolder + QStringLiteral("/_5078");
    QStringList want;
    for (QString arg : std::as_const(expected)) {
        arg.replace(QStringLiteral("TARGET"), target);
        arg.replace(QStringLiteral("SRC"), source);
        want << arg;
    }
    // The archiver started must be rar when rar-bin is first on PATH, and 7zz otherwise.
    const QString archiver = bin == u"rar-bin" ? QStringLiteral("rar") : QStringLiteral("7zz");
    QCOMPARE(QFileInfo(calls.at(0).program).fileName(), archiver);
    // What the program received, one argument each, not what was asked.
    const QList<QStringList> archiverCalls = loggedCalls(m_log + u'/' + archiver + QStringLiteral(".log"));
    QCOMPARE(archiverCalls.size(), 1);
    QCOMPARE(archiverCalls.at(0), want);
    QCOMPARE(calls.at(1).text, QStringLiteral("Архивирование завершено!"));

    // One composer per volume, in name order, each with the volume's absolute path.
    const QString suffix = archiver == u"rar" ? QString() : QStringLiteral(".7z");
    const QList<QStringList> mails = loggedCalls(m_log + QStringLiteral("/mailer.log"));
    QCOMPARE(mails.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString volume = target + suffix + QStringLiteral(".part%1").arg(i + 1);
        // Each composer call gets exactly --utf8, --attach and one volume path.
        QCOMPARE(mails.at(i), (QStringList{"--utf8", "--attach", volume}));
        QCOMPARE(QFileInfo(calls.at(2 + i).program).fileName(), QStringLiteral("xdg-email"));
    }
    QCOMPARE(calls.at(5).kind, Kind::Confirm);
    QCOMPARE(calls.at(5).text,
             QStringLiteral("Удалить тома архива из папки \"") + runFolder + QStringLiteral("\"?"));
    // Answering Yes removes the whole run folder, while the file made before the run stays.
    QVERIFY2(!QFileInfo::exists(runFolder), "Yes deletes the run's volumes");
    QVERIFY(QFileInfo::exists(earlier));
    QVERIFY(!QFileInfo::exists(QStringLiteral("injected")));
    QVERIFY(!QFileInfo::exists(runFolder + QStringLiteral("/../injected")));
    // The folder is remembered for the next time.
    QCOMPARE(archmail::ReadArchivePath(), m_archives);
}

// VolumeKilobytes trims blanks, returns 0 for the one-file choice and returns -1 for anything else
// that is not a positive whole number fitting an int.
void TestArchiveRarForm::volumeSizeMustBeAPositiveWholeNumber_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kilobytes");
    QTest::newRow("2 Мб") << "2 Мб" << 1950;
    QTest::newRow("1 Мб") << "1 Мб" << 950;
    QTest::newRow("one file") << "Одним файлом" << 0;
    QTest::newRow("500") << "500" << 500;
    QTest::newRow("blanks around") << " 700 " << 700;
    QTest::newRow("abc") << "abc" << -1;
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("negative") << "-5" << -1;
    QTest::newRow("fraction") << "1.5" << -1;
    QTest::newRow("another switch") << "500k -ep" << -1;
    QTest::newRow("too large") << "99999999999" << -1;
    QTest::newRow("empty") << "" << -1;
}

// Valid sizes only check the conversion. An invalid one must also make the window show a message,
// start nothing and leave the archive folder uncreated.
void TestArchiveRarForm::volumeSizeMustBeAPositiveWholeNumber() {
    QFETCH(QString, typed);
    QFETCH(int, kilobytes);
    QCOMPARE(archmail::VolumeKilobytes(typed), kilobytes);
    if (kilobytes >= 0)
        return;
    // The window refuses it before anything starts.
    ScriptedInteractionScope ui;
    ui->expectMessage();
    TArchiveRarForm form;
    form.FolderEdit()->setText(m_archives);
    form.VolumeBox()->setEditText(typed);
    form.SetSource(makeSource(QStringLiteral("источник")));
    form.SetArchiveName(QStringLiteral("5078"));
    form.OkClick();
    QVERIFY(ui->last().text.startsWith(QStringLiteral("Размер тома должен быть целым положительным числом")));
    QVERIFY(!form.IsRunning());
    QVERIFY(!QFileInfo::exists(m_archives));
}

void TestArchiveRarForm::refusedArchiveMailsNothing_data() {
    QTest::addColumn<QString>("exitCode");
    QTest::newRow("exit 2") << "2";
    // 7zz ends with 1 and still writes an archive for a missing source.
    QTest::newRow("exit 1") << "1";
}

// The archiver writes its volumes but exits with a non-zero code, and the run must treat that as a
// refusal.
void TestArchiveRarForm::refusedArchiveMailsNothing() {
    QFETCH(QString, exitCode);
    m_env->set("FAKE_EXIT", exitCode);
    ScriptedInteractionScope ui;
    // Only the archiver starts; an error follows instead of the completion message and composers.
    ui->expectStartProgram().expectError();
    TArchiveRarForm form;
    form.FolderEdit()->setText(m_archives);
    form.SetSource(makeSource(QStringLiteral("отказ")));
    form.SetArchiveName(QStringLiteral("5078"));
    QVERIFY(runOk(&form));
    QCOMPARE(ui->last().kind, Kind::Error);
    QCOMPARE(ui->last().text, QStringLiteral("Архивирование отклонено!"));
    // The error details carry the archiver's printed output and its exit code.
    QVERIFY2(ui->last().details.contains(QStringLiteral("fake rar: done with")),
             qPrintable(ui->last().details));
    QVERIFY(ui->last().details.contains(exitCode));
    QVERIFY(loggedCalls(m_log + QStringLiteral("/mailer.log")).isEmpty());
    // What the refused run wrote is gone; the window stays for another try.
    QVERIFY(!QFileInfo::exists(form.RunFolder()));
    // A refused run leaves the window alive with OK enabled again, ready for another try.
    QVERIFY(!form.IsFreed());
    QVERIFY(form.OkButton()->isEnabled());
}

void TestArchiveRarForm::failingComposerIsReportedOnceAndVolumesStay() {
    // The composer exits with 3 while the archiver makes three volumes.
    m_env->set("FAKE_MAIL_EXIT", QStringLiteral("3"));
    m_env->set("FAKE_VOLUMES", QStringLiteral("3"));
    ScriptedInteractionScope ui;
    // After the first composer fails, one message reports it, and no further composers or delete
    // question follow.
    ui->expectStartProgram().expectMessage().expectStartProgram().expectMessage();
    QPointer<TArchiveRarForm> form = new TArchiveRarForm;
    form->FolderEdit()->setText(m_archives);
    form->SetSource(makeSource(QStringLiteral("почта")));
    form->SetArchiveName(QStringLiteral("5078"));
    QVERIFY(runOk(form));
    const QString runFolder = ui->calls().at(0).workingDir;
    QCOMPARE(ui->last().caption, QStringLiteral("Error"));
    QCOMPARE(ui->last().text, QStringLiteral("Error while trying to send email"));
    // One composer call in the log shows the run stopped at the first volume.
    QCOMPARE(loggedCalls(m_log + QStringLiteral("/mailer.log")).size(), 1);
    QCOMPARE(ArchiveVolumes(runFolder).size(), 3);
    // The window is deleted here by hand, before the second case makes its own.
    delete form.data();

    // A composer that does not start is a failure too.
    ScriptedInteractionScope again;
    // expectStartProgram(false) makes the composer fail to start, and the same message must
    // follow.
    again->expectStartProgram().expectMessage().expectStartProgram(false).expectMessage();
    form = new TArchiveRarForm;
    form->FolderEdit()->setText(m_archives);
    form->SetSource(makeSource(QStringLiteral("почта")));
    form->SetArchiveName(QStringLiteral("5078"));
    QVERIFY(runOk(form));
    QCOMPARE(again->last().text, QStringLiteral("Error while trying to send email"));
    QCOMPARE(ArchiveVolumes(again->calls().at(0).workingDir).size(), 3);
    delete form.data();
}

// Three refusals that happen before any program starts.
void TestArchiveRarForm::missingSourceOrArchiver() {
    {
        ScriptedInteractionScope ui;
        ui->expectMessage();
        TArchiveRarForm form;
        form.FolderEdit()->setText(m_archives);
        form.SetSource(m_dir.filePath(QStringLiteral("нет такой папки")));
        form.OkClick();
        QCOMPARE(ui->last().text, QStringLiteral("Директория с документами не найдена!"));
    }
    {
        // Neither rar nor 7zz on the search path.
        m_env->set("PATH", m_mailBin);
        ScriptedInteractionScope ui;
        ui->expectError();
        TArchiveRarForm form;
        form.FolderEdit()->setText(m_archives);
        form.SetSource(makeSource(QStringLiteral("без архиватора")));
        form.OkClick();
        QCOMPARE(ui->last().text, QStringLiteral("Архивирование отклонено!"));
    }
    {
        // An archive folder that cannot be made.
        const QString file = m_dir.filePath(QStringLiteral("файл"));
        // A plain file stands where a parent folder is needed, so creating the archive folder
        // under it fails.
        QFile(file).open(QIODevice::WriteOnly);
        ScriptedInteractionScope ui;
        ui->expectMessage();
        TArchiveRarForm form;
        form.FolderEdit()->setText(file + QStringLiteral("/архивы"));
        form.SetSource(makeSource(QStringLiteral("источник")));
        form.OkClick();
        QVERIFY(ui->last().text.startsWith(QStringLiteral("Не удалось создать папку ")));
        QVERIFY(!form.IsRunning());
    }
}

// Settings were cleared in init, so the first window shows the default folder and the 2 Мб choice.
void TestArchiveRarForm::folderEditAndCloseBox() {
    ScriptedInteractionScope ui;
    {
        TArchiveRarForm form;
        QCOMPARE(form.FolderEdit()->text(), archmail::DefaultArchivePath());
        QCOMPARE(form.VolumeBox()->currentText(), QStringLiteral("2 Мб"));
        // "..." that is cancelled keeps the edit; a chosen folder replaces it.
        form.FolderEdit()->setText(QStringLiteral("/tmp/мои архивы"));
        // An empty folder answers a cancelled dialog; the second call chooses m_archives.
        ui->expectFolder(QString()).expectFolder(m_archives);
        form.BrowseClick();
        QCOMPARE(form.FolderEdit()->text(), QStringLiteral("/tmp/мои архивы"));
        form.BrowseClick();
        QCOMPARE(form.FolderEdit()->text(), m_archives);
        // The close box hides the window, keeps it and writes the folder.
        form.show();
        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QVERIFY(!form.IsFreed());
        QCOMPARE(archmail::ReadArchivePath(), m_archives);
        // An emptied edit gets the default when the window shows again.
        form.FolderEdit()->clear();
        form.show();
        QCOMPARE(form.FolderEdit()->text(), archmail::DefaultArchivePath());
    }
    // A new window starts from the folder the close box wrote.
    TArchiveRarForm next;
    QCOMPARE(next.FolderEdit()->text(), m_archives);
    // Cancel marks the window freed at once, and the object is gone only after deferred deletes
    // run.
    QPointer<TArchiveRarForm> cancelled = new TArchiveRarForm;
    cancelled->CancelClick();
    QVERIFY(cancelled->IsFreed());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(cancelled.isNull());
    // A leading ~ expands to the home folder.
    QVERIFY(archmail::ExpandFolder(QStringLiteral("~/ATemp")) == QDir::homePath() + QStringLiteral("/ATemp"));
}

// A 30-second sleep keeps the archiver running for the whole test.
void TestArchiveRarForm::busyWindowKeepsInterfaceAndStopsWithTheProgram() {
    m_env->set("FAKE_SLEEP", QStringLiteral("30"));
    ScriptedInteractionScope ui;
    ui->expectStartProgram();
    auto form = std::make_unique<TArchiveRarForm>();
    form->FolderEdit()->setText(m_archives);
    form->SetSource(makeSource(QStringLiteral("долгий")));
    form->SetArchiveName(QStringLiteral("5078"));
    form->OkClick();
    QVERIFY(form->IsRunning());
    // While it runs, OK, Cancel and the folder button are all disabled.
    QVERIFY(!form->OkButton()->isEnabled());
    QVERIFY(!form->CancelButton()->isEnabled());
    QVERIFY(!form->BrowseButton()->isEnabled());
    const QString runFolder = ui->calls().at(0).workingDir;
    QVERIFY(QFileInfo::exists(runFolder));
    // OK and Cancel do nothing meanwhile; the event loop runs on.
    form->CancelClick();
    form->OkClick();
    QVERIFY(!form->IsFreed());
    QTest::qWait(50);
    // Freeing the window (closing the program) stops the archiver at once.
    QElapsedTimer timer;
    timer.start();
    form.reset();
    // Ten seconds is well below the 30-second sleep, so the archiver was stopped, not waited for.
    QVERIFY(timer.elapsed() < 10000);
    // Destroying a busy window also removes its run folder.
    QVERIFY(!QFileInfo::exists(runFolder));
}

// Name order compares numbers by value: part2 comes before part10, and 7z volumes sort before rar
// parts.
void TestArchiveRarForm::volumesInNameOrder() {
    QTemporaryDir dir;
    for (const char* name : {"a.part10.rar", "a.part2.rar", "a.part1.rar", "a.7z.011", "a.7z.002"})
        QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    QStringList names;
    for (const QString& path : ArchiveVolumes(dir.path()))
        names << QFileInfo(path).fileName();
    QCOMPARE(names, (QStringList{"a.7z.002", "a.7z.011", "a.part1.rar", "a.part2.rar", "a.part10.rar"}));
}

// MailArguments starts with --utf8, then subject, body and attachments from attachment0 upward,
// with the recipient last. Here attachment3 is dropped because attachment2 is missing.
void TestArchiveRarForm::mailArgumentsFromPairs() {
    QCOMPARE(archmail::MailArguments({{"attachment0", "/a/1"}}), (QStringList{"--utf8", "--attach", "/a/1"}));
    // Attachments up to the first missing number; the address last.
    QCOMPARE(archmail::MailArguments({{"to", "archive@example.org"},
                                      {"subject", "Тома"},
                                      {"body", "Текст"},
                                      {"attachment0", "/a/1"},
                                      {"attachment1", "/a/2"},
                                      {"attachment3", "/a/4"}}),
             (QStringList{"--utf8", "--subject", "Тома", "--body", "Текст", "--attach", "/a/1", "--attach",
                          "/a/2", "archive@example.org"}));
}

// The mail-only folder comes first, so the mailer is the script and 7zz is the system's own; rar
// would be preferred, hence the second skip.
void TestArchiveRarForm::realRoundTripThrough7zz() {
    // The real 7zz after the stand-in mailer.
    m_env->set("PATH", m_mailBin + u':' + QString::fromLocal8Bit(m_systemPath));
    if (QStandardPaths::findExecutable(QStringLiteral("7zz")).isEmpty())
        QSKIP("7zz is not installed (scripts/setup.sh installs 7zip)");
    if (!QStandardPaths::findExecutable(QStringLiteral("rar")).isEmpty())
        QSKIP("rar is installed and would be taken first");

    const QString source = m_dir.filePath(QStringLiteral("store/Чертежи АС_0123"));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/Листы")));
    QMap<QString, QByteArray> hashes;
    const QStringList names{QStringLiteral("Пояснительная записка.pdf"), QStringLiteral("Листы/лист 1.tif"),
                            QStringLiteral("Листы/лист 2.tif")};
    for (const QString& name : names) {
        // Each file is 1 MiB of random bytes that will not compress. 3 × 1048576 = 3145728 bytes
        // over 950 × 1024 = 972800 per volume gives 3.23, so four volumes.
        QByteArray bytes(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QFile file(source + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Keys include the source folder's name because the archive holds the folder itself, not
        // only its contents.
        hashes.insert(QStringLiteral("Чертежи АС_0123/") + name, fileHash(source + u'/' + name));
    }

    ScriptedInteractionScope ui;
    ui->expectStartProgram().expectMessage();
    // One composer start for each of the four volumes.
    for (int i = 0; i < 4; ++i)
        ui->expectStartProgram();
    // Answering No keeps the volumes, so they can be extracted below.
    ui->expectConfirm(false);
    QPointer<TArchiveRarForm> form = new TArchiveRarForm;
    form->FolderEdit()->setText(m_archives);
    form->VolumeBox()->setEditText(QStringLiteral("1 Мб"));
    form->SetSource(QDir::toNativeSeparators(source));
    form->SetArchiveName(QStringLiteral("_0123"));
    QVERIFY(runOk(form));
    QCOMPARE(ui->calls().at(1).text, QStringLiteral("Архивирование завершено!"));

    const QString runFolder = ui->calls().at(0).workingDir;
    const QStringList volumes = ArchiveVolumes(runFolder);
    QCOMPARE(volumes.size(), 4);
    for (const QString& volume : volumes)
        QVERIFY2(QFileInfo(volume).size() <= 950 * 1024, qPrintable(volume));
    QCOMPARE(loggedCalls(m_log + QStringLiteral("/mailer.log")).size(), volumes.size());

    const QString out = m_dir.filePath(QStringLiteral("извлечено"));
    QProcess unpack;
    // Only the first volume is named; 7zz finds the rest beside it.
    unpack.start(QStandardPaths::findExecutable(QStringLiteral("7zz")),
                 {QStringLiteral("x"), QStringLiteral("-o") + out, volumes.first()});
    QVERIFY(unpack.waitForFinished(60000));
    QCOMPARE(unpack.exitCode(), 0);
    QMap<QString, QByteArray> unpacked;
    QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        unpacked.insert(QDir(out).relativeFilePath(path), fileHash(path));
    }
    // Same relative paths with the same hashes prove every file survived the round trip unchanged.
    QCOMPARE(unpacked, hashes);
}

ARCHIVE_TEST_MAIN(TestArchiveRarForm)
#include "tst_archiverarform.moc"
