// Folder maintenance against a small store in a temporary folder and a real
// archive database: folders made per kind and found again by the store's own
// lookups, the presence check of a note's documents and its mark, shortening
// and renaming folders without ever replacing one, the database check
// report, the estimate number correction, and moving documents with their
// files, including every way such a move can fail half-way.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveApplication.h"
#include "app/ArchiveCore.h"
#include "app/DocumentStore.h"
#include "app/FolderMaintenance.h"
#include "data/DataMod.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace docstore;
using folders::TDocKind;
using Kind = ScriptedInteraction::Kind;

// Registers TDocKind with Qt's meta-type system, so the data functions can use it as a column type
// and the tests can read it back with QFETCH.
Q_DECLARE_METATYPE(folders::TDocKind)

namespace {

// A fixed day passed to folder creation and to the outgoing letter lookup. The expected letter
// folders end in its year, so those rows do not depend on the clock.
const QDate kToday(2026, 6, 15);
// The folder name the tests expect for build key 7. Its BNAME 'Завод "Восток"' appears as the key
// padded to three digits, an underscore, and the name with its double quotes turned into single
// ones.
const QString kBuild7 = QStringLiteral("007_Завод 'Восток'");
// Build key 45 in the same form. Its name has no characters that change.
const QString kBuild45 = QStringLiteral("045_Склад");

// Store operations that refuse chosen renames (counted from 1), as a share
// that goes away or a file another program holds would.
class FailingOps : public folders::TStoreFileOps {
public:
    // Compared with the running count, so failAt = 2 lets the first rename through and refuses
    // only the second. Zero never matches, because the count is at least 1 when it is checked.
    int failAt = 0;   // this rename fails
    // Zero turns this check off. For example, failFrom = 3 lets renames 1 and 2 through and
    // refuses 3, 4 and every later one.
    int failFrom = 0; // this one and every later rename fails
    // Counts every call to Rename, including the refused ones, across one transfer.
    int renames = 0;

    // Counts the call first, so the numbers in failAt and failFrom start at 1. A refusal writes a
    // fixed access-denied text into *error and reports failure. Every other call goes to the real
    // store operation.
    bool Rename(const QString& from, const QString& to, QString* error) override {
        ++renames;
        // Either rule refuses the call: the single chosen rename, or any rename from failFrom on.
        if (renames == failAt || (failFrom > 0 && renames >= failFrom)) {
            *error = QStringLiteral("Отказано в доступе");
            return false;
        }
        // Renames that are not refused really move the file, so a half-done transfer leaves real
        // files on disk for the test to inspect.
        return TStoreFileOps::Rename(from, to, error);
    }
};

// Installs the given operations for the lifetime of the scope. The destructor puts back nullptr,
// so a FailingOps that lives on a test's stack is never used after that test.
class OpsScope {
public:
    explicit OpsScope(folders::TStoreFileOps* ops) { folders::SetFileOps(ops); }
    ~OpsScope() { folders::SetFileOps(nullptr); }
};

} // namespace

// QtTest runs every private slot as a test. It calls init before and cleanup after each one, and
// runs each name_data slot first to supply the rows of the test of the same name.
class TestFolderMaintenance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void createThenFind_data();
    void createThenFind();
    void createRefused_data();
    void createRefused();

    void presenceCheck_data();
    void presenceCheck();

    void shortenedName_data();
    void shortenedName();
    void shortenNames();
    void renameProjectFolders();

    void checkReport();
    void checkReportStopsWhenClosed();
    void correctSmetNumbers();

    void transfer_data();
    void transfer();
    void transferRefused_data();
    void transferRefused();
    void transferFailures_data();
    void transferFailures();

private:
    // Creates store entries given relative to the document root. An entry ending in "/" becomes a
    // folder; any other entry becomes a file whose content is the entry text itself.
    void makeEntries(const QStringList& entries);
    // Turns a test path that starts with "@" into a native absolute path under m_root.
    QString expand(const QString& text) const;
    // Every file of the store with its content, and every empty folder, as
    // relative paths ("@/" first), sorted.
    QStringList tree() const;
    // The texts of the message windows the code under test showed, in the order shown. Error
    // windows and other calls are left out.
    QStringList messages() const;
    // Returns the value of a one-value SQL query on the temporary database, as text.
    QString scalar(const QString& sql) { return m_db->scalar(sql); }

    // Lives for the whole run. init empties its tables before each test.
    std::unique_ptr<TempDatabase> m_db;
    // Holds the connection that the core and every folders:: call under test work through.
    std::unique_ptr<TDM> m_dm;
    // Made anew by init and removed by cleanup, so each test starts with an empty store.
    std::unique_ptr<QTemporaryDir> m_store;
    // Scripts and records the windows the code under test opens. Tests register each expected
    // window before the call and read the calls afterwards.
    std::unique_ptr<ScriptedInteractionScope> m_ui;
    // The document root read from the core after the archive parameters are set. It ends in a
    // separator, so names can be appended to it directly.
    QString m_root;
};

void TestFolderMaintenance::initTestCase() {
    // One database file is used for the whole run. The schema comes from archive.sql, and the two
    // statements below add the refusal used by transferFailures.
    m_db = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    m_db->runScriptFile(QStringLiteral("archive.sql"));
    // A protocol so marked cannot be changed: the server refuses the statement.
    m_db->exec(QStringLiteral("CREATE EXCEPTION E_NO_MOVE 'Перенос запрещён'"));
    // transferFailures sets CONTENTS of protocol 1 to this text, so the transfer's update fails on
    // the server with the E_NO_MOVE text. That text later appears in the window details.
    m_db->exec(
        QStringLiteral("CREATE TRIGGER T_NO_MOVE FOR PROTOCOLS BEFORE UPDATE AS BEGIN IF (OLD.CONTENTS = "
                       "'Не переносить') THEN EXCEPTION E_NO_MOVE; END"));
    m_dm = std::make_unique<TDM>();
    // Points the module at the temporary database file and connects as user ARCHOP.
    m_dm->Base()->setParams(
        {QStringLiteral("SERVER NAME=") + m_db->path(), QStringLiteral("USER NAME=ARCHOP")});
    m_dm->Base()->open();
    // The core's lookups and the folder functions reach the database through this module.
    // cleanupTestCase detaches it before destroying it.
    TArchiveCore::Instance().SetDataModule(m_dm.get());
}

void TestFolderMaintenance::cleanupTestCase() {
    // Detaches the module from the core first, then destroys the module, then the database it is
    // connected to.
    TArchiveCore::Instance().SetDataModule(nullptr);
    m_dm.reset();
    m_db.reset();
}

// Builds 7 (its name with double quotes), 45 and 120. Build 7 has the
// project 12-Р with one document of each kind and the project 12 without a
// stage; build 45 the project 3-П, which has no folder yet.
void TestFolderMaintenance::init() {
    // Empties every table the tests touch. Rows added by a single test, such as the notes in
    // checkReport or project 5 in renameProjectFolders, then never reach later tests, and the
    // fixed ids below can be inserted again.
    for (const char* table :
         {"BUILDS", "PROJECTS", "NOTES", "SMETS2", "DRAFTS", "D2POSIT", "LETTERISH", "LETTERVH", "PROTOCOLS"})
        m_db->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // Notes project 4, whose key '..' createRefused uses, and note 3, which has no stage in its
    // project. Protocol 2 is the only protocol with a DIRECTORY value, and its transfer row
    // expects its file to stay where it is.
    for (const char* sql :
         {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 7, 'Завод \"Восток\"')",
          "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 45, 'Склад')",
          "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (3, 120, 'Депо')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, BKEY, PKEY, PKIND, PNAME) VALUES (1, 1, 7, '12', 'Р', "
          "'Корпус')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, BKEY, PKEY, PKIND, PNAME) VALUES (2, 1, 7, '12', '', "
          "'Без стадии')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, BKEY, PKEY, PKIND, PNAME) VALUES (3, 2, 45, '3', 'П', "
          "'Склад')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, BKEY, PKEY, PKIND, PNAME) VALUES (4, 1, 7, '..', '', "
          "'Наружу')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, W_FILE) VALUES (1, 1, 57, '+')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, W_FILE) VALUES (3, 2, 11, '')",
          "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER) VALUES (1, 1, 3, '5')",
          "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, NOMENCLATURA, MARKA) VALUES (1, 1, 45, 'АР', 'АР1')",
          "INSERT INTO D2POSIT (POSITID, PROJID, INVNUM, NAZNACH, POSIT) VALUES (1, 1, 4, 'ОВ', '1/2')",
          "INSERT INTO LETTERISH (LETID, BUILDID, SHIFRNOM, INVNUM) VALUES (1, 1, 7, 1)",
          "INSERT INTO LETTERVH (LETVHID, BUILDID, SHIFRNOM_VH, INVNUM) VALUES (1, 1, 7, 1)",
          "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM) VALUES (1, 1, '2026-01-10', '1', "
          "'Протокол', 3)",
          "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM, DIRECTORY) VALUES (2, 1, "
          "'2026-01-10', '1', 'По пути', 4, '\\007\\04.pdf')"})
        m_db->exec(QString::fromUtf8(sql));

    // A fresh temporary folder per test. The store root lies in a "share" folder inside it.
    m_store = std::make_unique<QTemporaryDir>();
    QVERIFY(m_store->isValid());
    TArchiveCore& core = TArchiveCore::Instance();
    // Parameter 1 gets the share's path in native separators. Parameter 2 and the folder names
    // below are the values the expected paths in the data rows are built from, for example "ПЗ"
    // for notes and "Протоколы" for protocols.
    core.SetArchiveParam(1, QDir::toNativeSeparators(m_store->path() + QStringLiteral("/share")));
    core.SetArchiveParam(2, QStringLiteral("store"));
    core.SetArchiveParam(3, QStringLiteral("ПЗ"));
    core.SetArchiveParam(4, QStringLiteral("Сметы"));
    core.SetArchiveParam(5, QStringLiteral("Чертежи"));
    core.SetArchiveParam(6, QStringLiteral("НО"));
    core.SetArchiveParam(13, QStringLiteral("Исходящие"));
    core.SetArchiveParam(14, QStringLiteral("Входящие"));
    core.SetArchiveParam(15, QStringLiteral("Протоколы"));
    // Read only after all the parameters above are set. Every path made by makeEntries, expand and
    // tree starts from here.
    m_root = core.GetDocumentRoot();
    // The root must exist before makeEntries, the folder code and tree touch it.
    QVERIFY(QDir().mkpath(m_root));
    // Another build's folder that holds "007_" later in its name.
    makeEntries({QStringLiteral("1007_Чужая/")});
    // A fresh recorder per test, so calls() and messages() hold only this test's windows.
    m_ui = std::make_unique<ScriptedInteractionScope>();
}

void TestFolderMaintenance::cleanup() {
    // Drops the recorder before the temporary folder is removed with everything the test created.
    m_ui.reset();
    m_store.reset();
}

void TestFolderMaintenance::makeEntries(const QStringList& entries) {
    for (const QString& entry : entries) {
        // Puts "@" before the entry so expand turns it into an absolute path, for example
        // "045_Склад/Протоколы/" into the root followed by that folder.
        const QString path = expand(u'@' + entry);
        if (entry.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(path));
        } else {
            // Parent folders are made first, so one entry can place a file deep in folders that do
            // not exist yet.
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
            // Because the content is the entry's original path, tree and transfer can show where a
            // moved file came from.
            file.write(entry.toUtf8()); // each file holds its first name
        }
    }
}

QString TestFolderMaintenance::expand(const QString& text) const {
    // The order of replacement matters. "@/" is replaced first, because m_root already ends in a
    // separator and "@/x" would otherwise get two.
    QString result = text;
    result.replace(QStringLiteral("@/"), m_root);
    result.replace(u'@', m_root);
    // Converts every slash to the native separator, including any in m_root, so results compare
    // equal to the paths the store code returns.
    result.replace(u'/', QDir::separator());
    return result;
}

QStringList TestFolderMaintenance::tree() const {
    QStringList result;
    // Hidden entries are included, so a hidden file left behind by a move would still change the
    // result.
    QDirIterator it(m_root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // relativeFilePath uses "/" on every platform, so the lines match the forward-slash
        // strings the tests write.
        const QString relative = u'@' + QDir(m_root).relativeFilePath(path);
        // A folder is listed only when empty. Folders with content show up through their files'
        // paths instead.
        if (info.isDir()) {
            if (QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                result << relative + u'/';
        } else {
            QFile file(path);
            // Files that cannot be opened are left out. Each listed file appears as
            // "@path=content", so a renamed or moved file is told apart from the one it replaced.
            if (file.open(QIODevice::ReadOnly))
                result << relative + u'=' + QString::fromUtf8(file.readAll());
        }
    }
    // Sorting makes the comparison independent of the order the iterator walks in.
    result.sort();
    return result;
}

QStringList TestFolderMaintenance::messages() const {
    QStringList result;
    // Walks every recorded call, keeping only message windows.
    for (const ScriptedInteraction::Call& call : (*m_ui)->calls())
        if (call.kind == Kind::Message)
            result << call.text;
    return result;
}

// ------------------------------------------------------------ create folder

void TestFolderMaintenance::createThenFind_data() {
    // The kind of record for which a folder is made.
    QTest::addColumn<TDocKind>("kind");
    // The id of that record in the tables filled by init.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("created"); // the new folder
    // Project 1 is key 12 with stage Р and name Корпус, which gives "12-Р_Корпус". Project 2 has
    // no stage, so its folder below is "12_Без стадии" with no dash.
    const QString project = u'@' + kBuild7 + QStringLiteral("/12-Р_Корпус/");
    QTest::newRow("project") << TDocKind::Project << 1 << project;
    QTest::newRow("project without stage")
        << TDocKind::Project << 2 << u'@' + kBuild7 + QStringLiteral("/12_Без стадии/");
    // A note's folder is its inventory number under the ПЗ folder, 57 for note 1.
    QTest::newRow("note") << TDocKind::Note << 1 << project + QStringLiteral("ПЗ/57/");
    QTest::newRow("note without stage")
        << TDocKind::Note << 3 << u'@' + kBuild7 + QStringLiteral("/12_Без стадии/ПЗ/11/");
    QTest::newRow("estimate") << TDocKind::Smeta << 1 << project + QStringLiteral("Сметы/");
    // Built from project 1's stage Р, build key 7, project key 12, the drawing's NOMENCLATURA АР
    // and MARKA АР1, and its INVNUM 45 padded to 045.
    QTest::newRow("drawing set") << TDocKind::Draft << 1
                                 << project + QStringLiteral("Чертежи/Р7_12-АР-АР1_045/");
    // NAZNACH ОВ, POSIT 1/2 with its slash made "_", then INVNUM 4. This gives "ОВ_1_2_4", so a
    // slash in the data never becomes an extra folder level.
    QTest::newRow("position with a slash")
        << TDocKind::Position << 1 << project + QStringLiteral("НО/ОВ_1_2_4/");
    // Letters go under the build, not under a project, in a folder ending in kToday's year.
    QTest::newRow("outgoing letters")
        << TDocKind::LetterOut << 1 << u'@' + kBuild7 + QStringLiteral("/Исходящие/Документы_2026/");
    QTest::newRow("incoming letters")
        << TDocKind::LetterIn << 1 << u'@' + kBuild7 + QStringLiteral("/Входящие/Документы_2026/");
    // Protocols also go directly under the build folder.
    QTest::newRow("protocols") << TDocKind::Protocol << 1 << u'@' + kBuild7 + QStringLiteral("/Протоколы/");
}

void TestFolderMaintenance::createThenFind() {
    QFETCH(TDocKind, kind);
    QFETCH(int, id);
    QFETCH(QString, created);
    // Making a project folder shows no window; every other kind expects exactly one success
    // message.
    if (kind != TDocKind::Project)
        (*m_ui)->expectMessage();
    folders::CreateServerFolder(*m_dm, kind, id, kToday);
    QCOMPARE(messages(), kind == TDocKind::Project ? QStringList()
                                                   : QStringList{QStringLiteral("Папка успешно создана!")});
    QVERIFY2(FolderExists(expand(created)), qPrintable(expand(created)));
    // The folder "1007_Чужая" also holds "007_" in its name. mid strips "@", the build name and
    // its slash, so for the project row this checks "@1007_Чужая/12-Р_Корпус/" was not made.
    QVERIFY(!FolderExists(expand(QStringLiteral("@1007_Чужая/") + created.mid(2 + kBuild7.size()))));

    // The store's own lookups find exactly the new folder.
    TArchiveCore& core = TArchiveCore::Instance();
    TArchiveApplication& app = TArchiveApplication::Instance();
    QString found;
    // Each case finds the folder again through the lookup the application itself uses, so the
    // names the creator writes and the names the lookups expect cannot drift apart.
    switch (kind) {
    case TDocKind::Project: {
        QString build;
        QString project;
        // Finds build 7's folder by its key padded to three digits.
        QVERIFY(FindEntryByKey(m_root, Pad3(7), &build));
        const QString stage = id == 2 ? QString() : QStringLiteral("Р");
        QVERIFY(
            FindEntryByPrefix(m_root + build, ProjectFolderPrefix(stage, QStringLiteral("12")), &project));
        // Separator() is added after each part because m_root already ends in one and the lookups
        // return bare names.
        found = m_root + build + Separator() + project + Separator();
        break;
    }
    case TDocKind::Note: {
        const bool noStage = id == 3;
        QVERIFY(app.FindNoteFolder(7, noStage ? QString() : QStringLiteral("Р"), QStringLiteral("12"),
                                   noStage ? 11 : 57, &found));
        break;
    }
    case TDocKind::Smeta:
        found = app.FindSmetsFolder(7, QStringLiteral("12"), QStringLiteral("Р"));
        break;
    case TDocKind::Draft:
        found = core.FindDraftFolder(7, QStringLiteral("12"), 45, QStringLiteral("Р"));
        break;
    case TDocKind::Position: {
        // The positions' lookup joins NAZNACH, POSIT with slashes made "_" and INVNUM.
        const QString path = m_root + kBuild7 + QStringLiteral("/12-Р_Корпус/НО/ОВ_") +
                             SlashesToUnderscores(QStringLiteral("1/2")) + QStringLiteral("_4/");
        // No lookup for positions is used here, so the expected path is rebuilt and its existence
        // stands for the lookup.
        found = FolderExists(QDir::toNativeSeparators(path)) ? created : QString();
        break;
    }
    case TDocKind::LetterOut:
        // The lookup returns the folder without a trailing separator, so one is appended to match
        // the expected form.
        found =
            app.OutgoingLetterTarget(QStringLiteral("1"), 7, QStringLiteral("1"), QString(), kToday).Folder +
            Separator();
        break;
    case TDocKind::LetterIn:
        // The existence check above is the only check for incoming letters.
        found = created;
        break;
    case TDocKind::Protocol:
        found = core.GetProtocolsPath(Pad3(7));
        break;
    }
    // Only values copied from the data rows start with "@". The lookups already return absolute
    // paths.
    if (found.startsWith(u'@'))
        found = expand(found);
    QCOMPARE(found, expand(created));
}

void TestFolderMaintenance::createRefused_data() {
    QTest::addColumn<TDocKind>("kind");
    QTest::addColumn<int>("id");
    // Entries made before the call, relative to the root.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");
    const QString project = kBuild7 + QStringLiteral("/12-Р_Корпус/");
    QTest::newRow("note folder with a name after the number")
        << TDocKind::Note << 1 << QStringList{project + QStringLiteral("ПЗ/57_Записка/")}
        << QStringLiteral("Папка уже существует!");
    QTest::newRow("note folder named by the number alone")
        << TDocKind::Note << 1 << QStringList{project + QStringLiteral("ПЗ/57/")}
        << QStringLiteral("Папка уже существует!");
    QTest::newRow("drawing set under another name")
        << TDocKind::Draft << 1 << QStringList{project + QStringLiteral("Чертежи/Старое_045/")}
        << QStringLiteral("Папка уже существует!");
    QTest::newRow("estimates folder")
        << TDocKind::Smeta << 1 << QStringList{project + QStringLiteral("Сметы/")}
        << QStringLiteral("Папка уже существует!");
    QTest::newRow("protocols folder in another case")
        << TDocKind::Protocol << 1 << QStringList{kBuild7 + QStringLiteral("/протоколы/")}
        << QStringLiteral("Папка уже существует!");
    // A file takes the build folder's name, so the note folder cannot be made under it.
    QTest::newRow("build folder is a file") << TDocKind::Note << 1 << QStringList{QStringLiteral("007_Файл")}
                                            << QStringLiteral("Не удалось создать папку!");
    QTest::newRow("project key leading out of the store")
        << TDocKind::Project << 4 << QStringList() << QStringLiteral("Не удалось создать папку!");
}

void TestFolderMaintenance::createRefused() {
    QFETCH(TDocKind, kind);
    QFETCH(int, id);
    QFETCH(QStringList, entries);
    QFETCH(QString, message);
    makeEntries(entries);
    if (id == 4)
        makeEntries({kBuild7 + u'/'});
    const QStringList before = tree();
    const QStringList outside =
        QDir(m_root + QStringLiteral("..")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    (*m_ui)->expectMessage();
    folders::CreateServerFolder(*m_dm, kind, id, kToday);
    QCOMPARE(messages(), QStringList{message});
    // A refused creation must leave the store exactly as it was, down to file content.
    QCOMPARE(tree(), before);
    QCOMPARE(QDir(m_root + QStringLiteral("..")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outside);
}

// ----------------------------------------------------------- presence check

void TestFolderMaintenance::presenceCheck_data() {
    QTest::addColumn<int>("noteId");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("mark");
    // The folder the note folders of project 1 sit in.
    const QString notes = kBuild7 + QStringLiteral("/12-Р_Корпус/ПЗ/");
    QTest::newRow("only the note's scan")
        << 1
        << QStringList{QStringLiteral("570_Чужая/"),
                       notes + QStringLiteral("57_Записка/Пояснительная_57.pdf")}
        << QStringLiteral("В папке нет документов!") << QString();
    QTest::newRow("scan and a document")
        << 1
        << QStringList{notes + QStringLiteral("57_Записка/Пояснительная_57.pdf"),
                       notes + QStringLiteral("57_Записка/Расчет.xls")}
        << QStringLiteral("Папка с документами найдена!") << QStringLiteral("+");
    QTest::newRow("another note's scan counts")
        << 1 << QStringList{notes + QStringLiteral("57/Пояснительная_157.pdf")}
        << QStringLiteral("Папка с документами найдена!") << QStringLiteral("+");
    // The only folder holding "007" is another build's, so the build folder is reported missing.
    QTest::newRow("no build folder") << 1 << QStringList{QStringLiteral("1007_Чужая/12-Р_Корпус/ПЗ/57/a.doc")}
                                     << QStringLiteral("Директории не существует") << QString();
    QTest::newRow("no project folder")
        << 1 << QStringList{kBuild7 + QStringLiteral("/12-РП_Другой/ПЗ/57/a.doc")}
        << QStringLiteral("Директория \"@") + kBuild7 + QStringLiteral("/12-Р*\" не найдена") << QString();
    QTest::newRow("no note folder beside 570")
        << 1 << QStringList{notes + QStringLiteral("570_Чужая/a.doc")}
        << QStringLiteral("Директория \"@") + notes + QStringLiteral("57*\" не найдена") << QString();
    QTest::newRow("project without stage")
        << 3 << QStringList{kBuild7 + QStringLiteral("/12_Без стадии/ПЗ/11/Чертеж.dwg")}
        << QStringLiteral("Папка с документами найдена!") << QStringLiteral("+");
}

void TestFolderMaintenance::presenceCheck() {
    QFETCH(int, noteId);
    QFETCH(QStringList, entries);
    QFETCH(QString, message);
    QFETCH(QString, mark);
    makeEntries(entries);
    // The mark starts as the opposite of the outcome.
    m_db->exec(QStringLiteral("UPDATE NOTES SET W_FILE = '%1' WHERE NOTEID = %2")
                   .arg(mark.isEmpty() ? QStringLiteral("+") : QString())
                   .arg(noteId));
    (*m_ui)->expectMessage();
    folders::CheckNoteDocuments(*m_dm, noteId);
    // Expected messages may hold "@" for the root, so they are expanded first.
    QCOMPARE(messages(), QStringList{expand(message)});
    QCOMPARE(
        scalar(QStringLiteral("SELECT COALESCE(TRIM(W_FILE), '') FROM NOTES WHERE NOTEID = %1").arg(noteId)),
        mark);
}

// ------------------------------------------------------------------ renames

void TestFolderMaintenance::shortenedName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // 70 characters, the word "складами" holding character 50.
    const QString seventy =
        QStringLiteral("12-Р_Административно бытовой корпус с большими складами и рампой вдоль");
    // The cut falls inside "складами", so the whole word and the blank before it are dropped,
    // leaving the text up to "большими".
    QTest::newRow("70 characters") << seventy.left(70)
                                   << QStringLiteral("12-Р_Административно бытовой корпус с большими");
    // A name of at most 50 characters is returned unchanged.
    QTest::newRow("50 characters stay") << QString(50, u'я') << QString(50, u'я');
    // With no blank to cut at, the result is empty, and shortenNames leaves such a folder as it
    // is.
    QTest::newRow("no blank") << QString(60, u'я') << QString();
    QTest::newRow("blank and dot before the cut")
        << QStringLiteral("Корпус. ") + QString(50, u'я') << QStringLiteral("Корпус");
}

void TestFolderMaintenance::shortenedName() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Tests the pure naming rule; the folder renaming goes through shortenNames.
    QCOMPARE(folders::ShortenedName(name), expected);
}

void TestFolderMaintenance::shortenNames() {
    const QString longName =
        QStringLiteral("12-Р_Административно бытовой корпус с большими складами и рампой вдоль");
    const QString shortName = QStringLiteral("12-Р_Административно бытовой корпус с большими");
    const QString noBlank = QString(60, u'ш');
    // A long name whose shortened form another folder has in another case.
    const QString clash = QStringLiteral("3-П_Склад готовой продукции номер один с пристройкой");
    // The clash name is 52 characters. Cut at its last blank before 50 it becomes "3-П_Склад
    // готовой продукции номер один с", and this existing folder differs from that only in letter
    // case.
    const QString existing = QStringLiteral("3-п_склад готовой продукции номер один с");
    makeEntries({kBuild7 + u'/' + longName + QStringLiteral("/a.pdf"), kBuild7 + u'/' + noBlank + u'/',
                 kBuild45 + u'/' + clash + QStringLiteral("/новый.pdf"),
                 kBuild45 + u'/' + existing + QStringLiteral("/старый.pdf")});
    // The whole store before the run, files with their content.
    const QStringList before = tree();

    const QStringList report = folders::ShortenFolderNames();
    // Shortening works without any window; the outcome is only in the returned report.
    QCOMPARE((*m_ui)->calls().size(), 0);
    QVERIFY(FolderExists(expand(u'@' + kBuild7 + u'/' + shortName)));
    QVERIFY(!FolderExists(expand(u'@' + kBuild7 + u'/' + longName)));
    QVERIFY(FolderExists(expand(u'@' + kBuild7 + u'/' + noBlank)));
    // The clash leaves both folders as they were, byte for byte.
    QStringList expected = before;
    // Only the long folder's path changes. The no-blank folder and both clashing folders keep
    // their files, so any merge or overwrite would show here.
    expected.replaceInStrings(u'@' + kBuild7 + u'/' + longName + u'/',
                              u'@' + kBuild7 + u'/' + shortName + u'/');
    expected.sort();
    QCOMPARE(tree(), expected);
    // One report line for each of the three names that needed shortening. The existing short
    // folder gets none.
    QCOMPARE(report.size(), 3);
    QVERIFY(report.filter(QStringLiteral("переименована в")).filter(shortName).size() == 1);
    QVERIFY(report.filter(noBlank).filter(QStringLiteral("не переименована")).size() == 1);
    QVERIFY(report.filter(clash).filter(QStringLiteral("уже существует")).size() == 1);
}

void TestFolderMaintenance::renameProjectFolders() {
    m_db->exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, BKEY, PKEY, PKIND, PNAME) VALUES "
                              "(5, 2, 45, '4', 'Р', 'Цех \"Новый\": 1/2')"));
    // Folders named by key alone, plus "3-П", whose named form is already taken by "3-п_склад" in
    // another case.
    makeEntries({kBuild7 + QStringLiteral("/12-Р/a.pdf"), kBuild7 + QStringLiteral("/12/b.pdf"),
                 kBuild45 + QStringLiteral("/3-П/старый.pdf"),
                 kBuild45 + QStringLiteral("/3-п_склад/новый.pdf"), kBuild45 + QStringLiteral("/4-Р/c.pdf")});
    const QStringList report = folders::RenameProjectFolders(*m_dm);
    QCOMPARE((*m_ui)->calls().size(), 0);
    const QStringList expected{
        u'@' + kBuild45 + QStringLiteral("/3-П/старый.pdf=") + kBuild45 + QStringLiteral("/3-П/старый.pdf"),
        u'@' + kBuild45 + QStringLiteral("/3-п_склад/новый.pdf=") + kBuild45 +
            QStringLiteral("/3-п_склад/новый.pdf"),
        u'@' + kBuild45 + QStringLiteral("/4-Р_Цех 'Новый'  1 2/c.pdf=") + kBuild45 +
            QStringLiteral("/4-Р/c.pdf"),
        u'@' + kBuild7 + QStringLiteral("/12-Р_Корпус/a.pdf=") + kBuild7 + QStringLiteral("/12-Р/a.pdf"),
        u'@' + kBuild7 + QStringLiteral("/12_Без стадии/b.pdf=") + kBuild7 + QStringLiteral("/12/b.pdf"),
        QStringLiteral("@1007_Чужая/")};
    QStringList sorted = expected;
    sorted.sort();
    // The file contents still name the old paths, which shows each folder was renamed and not
    // recreated.
    QCOMPARE(tree(), sorted);
    QCOMPARE(report.size(), 4);
    // One report line for each of the four folders found. The one that would clash in another case
    // is reported as existing and keeps its name.
    QCOMPARE(report.filter(QStringLiteral("уже существует")).size(), 1);
}

// ------------------------------------------------------------- check report

void TestFolderMaintenance::checkReport() {
    // Three notes share number 12, one note has none, estimate 2 shares number 3 with estimate 1,
    // and position 7 has no number.
    for (const char* sql : {"INSERT INTO NOTES (NOTEID, PROJID, INVNUM) VALUES (12, 1, 12)",
                            "INSERT INTO NOTES (NOTEID, PROJID, INVNUM) VALUES (10, 1, 12)",
                            "INSERT INTO NOTES (NOTEID, PROJID, INVNUM) VALUES (11, 1, 12)",
                            "INSERT INTO NOTES (NOTEID, PROJID) VALUES (20, 1)",
                            "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER) VALUES (2, 1, 3, '1')",
                            "INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT) VALUES (7, 1, 'ВК', '2')"})
        m_db->exec(QString::fromUtf8(sql));
    QStringList lines;
    QVERIFY(folders::WriteCheckReport(
        *m_dm,
        [&lines](const QString& line) {
            lines << line;
            return true;
        },
        QDateTime(QDate(2026, 6, 15), QTime(9, 30))));
    // A duplicate line is written once for each record in the group, with all ids ascending and a
    // trailing comma. Sections with nothing to report, such as drawings, still have their opening
    // and closing lines.
    const QStringList expected{QStringLiteral("Отчет о проверке БД Архива от 15.06.2026 09:30:00"),
                               QString(),
                               QStringLiteral("Проверка пояснительных записок"),
                               QString(),
                               QStringLiteral("Не указан инвентарный номер у записки 20"),
                               QStringLiteral("Одинаковые инвентарные номера 12 у записок 10,11,12,"),
                               QStringLiteral("Одинаковые инвентарные номера 12 у записок 10,11,12,"),
                               QStringLiteral("Одинаковые инвентарные номера 12 у записок 10,11,12,"),
                               QStringLiteral("Проверка пояснительных записок завершена"),
                               QString(),
                               QStringLiteral("Проверка смет"),
                               QString(),
                               QStringLiteral("Одинаковые инвентарные номера 3 у смет 1,2,"),
                               QStringLiteral("Одинаковые инвентарные номера 3 у смет 1,2,"),
                               QStringLiteral("Проверка смет завершена"),
                               QString(),
                               QStringLiteral("Проверка чертежей"),
                               QString(),
                               QStringLiteral("Проверка чертежей завершена"),
                               QString(),
                               QStringLiteral("Проверка чертежей Н.О."),
                               QString(),
                               QStringLiteral("Не указан инвентарный номер у чертежа Н.О. 7"),
                               QStringLiteral("Проверка чертежей Н.О. завершена"),
                               QString(),
                               QStringLiteral("Проверка БД архива завершена")};
    QCOMPARE(lines, expected);
}

void TestFolderMaintenance::checkReportStopsWhenClosed() {
    int written = 0;
    QVERIFY(!folders::WriteCheckReport(
        *m_dm, [&written](const QString&) { return ++written < 4; }, QDateTime::currentDateTime()));
    // Exactly four lines were offered, so nothing is written after the first refusal.
    QCOMPARE(written, 4);
}

void TestFolderMaintenance::correctSmetNumbers() {
    // A number written with plus signs, and one in another form that must stay as it is.
    m_db->exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, ABCNOMER) VALUES (2, 1, '1+2+')"));
    m_db->exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, ABCNOMER) VALUES (3, 1, 'А-5')"));
    // The count matches the one row whose value changed.
    QCOMPARE(folders::CorrectSmetNumbers(*m_dm), 1);
    // "1+2+" becomes "1 2": the inner plus turns into a blank, and the trailing one leaves nothing
    // behind.
    QCOMPARE(scalar(QStringLiteral("SELECT ABCNOMER FROM SMETS2 WHERE SMETID = 2")), QStringLiteral("1 2"));
    QCOMPARE(scalar(QStringLiteral("SELECT ABCNOMER FROM SMETS2 WHERE SMETID = 3")), QStringLiteral("А-5"));
}

// ----------------------------------------------------------------- transfer

void TestFolderMaintenance::transfer_data() {
    QTest::addColumn<TDocKind>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("buildId");
    QTest::addColumn<int>("projId");
    QTest::addColumn<QStringList>("entries"); // before
    // Listed in the same order as entries, so row i of each list describes the same file.
    QTest::addColumn<QStringList>("moved");   // where each entry is afterwards
    // Also checks that the record's other key columns were updated along with it.
    QTest::addColumn<QString>("check");       // a statement that must give "1"
    const QString p = kBuild7 + QStringLiteral("/12-Р_Корпус/");
    // The folder of project 3, the target of every move into a project.
    const QString t = kBuild45 + QStringLiteral("/3-П_Склад/");
    QTest::newRow("project")
        << TDocKind::Project << 1 << 2 << 0 << QStringList{p + QStringLiteral("ПЗ/57/a.pdf")}
        << QStringList{kBuild45 + QStringLiteral("/12-Р_Корпус/ПЗ/57/a.pdf")}
        << "SELECT COUNT(*) FROM PROJECTS WHERE PROJID = 1 AND BUILDID = 2 AND BKEY = 45";
    QTest::newRow("note") << TDocKind::Note << 1 << 2 << 3
                          << QStringList{p + QStringLiteral("ПЗ/57_Записка/Пояснительная_57.pdf")}
                          << QStringList{t + QStringLiteral("ПЗ/57_Записка/Пояснительная_57.pdf")}
                          << "SELECT COUNT(*) FROM NOTES WHERE NOTEID = 1 AND PROJID = 3";
    QTest::newRow("estimate") << TDocKind::Smeta << 1 << 2 << 3
                              << QStringList{p + QStringLiteral("Сметы/Смета 5.doc")}
                              << QStringList{t + QStringLiteral("Сметы/Смета 5.doc")}
                              << "SELECT COUNT(*) FROM SMETS2 WHERE SMETID = 1 AND PROJID = 3";
    QTest::newRow("drawing set") << TDocKind::Draft << 1 << 2 << 3
                                 << QStringList{p + QStringLiteral("Чертежи/Р7_12-АР-АР1_045/лист 1.dwg")}
                                 << QStringList{t + QStringLiteral("Чертежи/Р7_12-АР-АР1_045/лист 1.dwg")}
                                 << "SELECT COUNT(*) FROM DRAFTS WHERE DRAFTID = 1 AND PROJID = 3";
    QTest::newRow("position") << TDocKind::Position << 1 << 2 << 3
                              << QStringList{p + QStringLiteral("НО/ОВ_1_2_4/А.dwg")}
                              << QStringList{t + QStringLiteral("НО/ОВ_1_2_4/А.dwg")}
                              << "SELECT COUNT(*) FROM D2POSIT WHERE POSITID = 1 AND PROJID = 3";
    QTest::newRow("protocol") << TDocKind::Protocol << 1 << 2 << 0
                              << QStringList{kBuild7 + QStringLiteral("/Протоколы/03.pdf"),
                                             kBuild7 + QStringLiteral("/Протоколы/7-03.pdf"),
                                             kBuild7 + QStringLiteral("/Протоколы/04.pdf")}
                              << QStringList{kBuild45 + QStringLiteral("/Протоколы/03.pdf"),
                                             kBuild45 + QStringLiteral("/Протоколы/45-03.pdf"),
                                             kBuild7 + QStringLiteral("/Протоколы/04.pdf")}
                              << "SELECT COUNT(*) FROM PROTOCOLS WHERE ID = 1 AND OBJECT = 2";
    QTest::newRow("protocol kept by path")
        << TDocKind::Protocol << 2 << 3 << 0 << QStringList{kBuild7 + QStringLiteral("/Протоколы/04.pdf")}
        << QStringList{kBuild7 + QStringLiteral("/Протоколы/04.pdf")}
        << "SELECT COUNT(*) FROM PROTOCOLS WHERE ID = 2 AND OBJECT = 3";
    QTest::newRow("outgoing letter") << TDocKind::LetterOut << 1 << 2 << 0 << QStringList() << QStringList()
                                     << "SELECT COUNT(*) FROM LETTERISH WHERE LETID = 1 AND BUILDID = 2 AND "
                                        "SHIFRNOM = 7";
    QTest::newRow("incoming letter") << TDocKind::LetterIn << 1 << 3 << 0 << QStringList() << QStringList()
                                     << "SELECT COUNT(*) FROM LETTERVH WHERE LETVHID = 1 AND BUILDID = 3";
    // A note without a folder still moves its record, and it reports Moved.
    QTest::newRow("note without files") << TDocKind::Note << 1 << 2 << 3 << QStringList() << QStringList()
                                        << "SELECT COUNT(*) FROM NOTES WHERE NOTEID = 1 AND PROJID = 3";
}

void TestFolderMaintenance::transfer() {
    QFETCH(TDocKind, kind);
    QFETCH(int, id);
    QFETCH(int, buildId);
    QFETCH(int, projId);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, moved);
    QFETCH(QString, check);
    makeEntries(entries);
    // A successful move shows no window at all.
    QCOMPARE(folders::TransferDocument(*m_dm, kind, id, buildId, projId, true), folders::TTransfer::Moved);
    QCOMPARE((*m_ui)->calls().size(), 0);
    QCOMPARE(scalar(check), QStringLiteral("1"));
    // Every file at its new place with its content; nothing left at the old one.
    for (int i = 0; i < entries.size(); ++i) {
        QFile file(expand(u'@' + moved.at(i)));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(moved.at(i)));
        QCOMPARE(QString::fromUtf8(file.readAll()), entries.at(i));
        // Files expected to stay are not checked for absence at the old place.
        if (moved.at(i) != entries.at(i))
            QVERIFY(!QFileInfo::exists(expand(u'@' + entries.at(i))));
    }

    // The lookups find the moved files from the new place.
    TArchiveApplication& app = TArchiveApplication::Instance();
    QString found;
    if (kind == TDocKind::Note && !entries.isEmpty()) {
        QVERIFY(app.FindNoteFolder(45, QStringLiteral("П"), QStringLiteral("3"), 57, &found));
        // The note folder keeps its name "57_Записка" under the new project.
        QCOMPARE(found, expand(QStringLiteral("@") + kBuild45 + QStringLiteral("/3-П_Склад/ПЗ/57_Записка/")));
    } else if (kind == TDocKind::Smeta) {
        QVERIFY(app.LocateSmetFile(45, QStringLiteral("3"), QStringLiteral("П"), QStringLiteral("5"),
                                   QString(), &found));
        QCOMPARE(found, expand(u'@' + moved.first()));
    } else if (kind == TDocKind::Draft) {
        QCOMPARE(TArchiveCore::Instance().FindDraftFolder(45, QStringLiteral("3"), 45, QStringLiteral("П")),
                 expand(u'@' + moved.first().section(u'/', 0, -2) + u'/'));
    } else if (kind == TDocKind::Project) {
        // The project kept key 12 and stage Р, so its note is now found under build 45.
        QVERIFY(app.FindNoteFolder(45, QStringLiteral("Р"), QStringLiteral("12"), 57, &found));
    } else if (kind == TDocKind::Protocol && id == 1) {
        QVERIFY(
            FileExists(TArchiveCore::Instance().GetProtocolsPath(Pad3(45)) + QStringLiteral("45-03.pdf")));
    }
}

void TestFolderMaintenance::transferRefused_data() {
    QTest::addColumn<TDocKind>("kind");
    QTest::addColumn<int>("buildId");
    QTest::addColumn<int>("projId");
    QTest::addColumn<QStringList>("entries");
    // A non-empty text means one window, the result Refused, and nothing changed.
    QTest::addColumn<QString>("message"); // empty: nothing shown, nothing changed
    const QString p = kBuild7 + QStringLiteral("/12-Р_Корпус/");
    const QStringList files{p + QStringLiteral("ПЗ/57_Записка/Пояснительная_57.pdf")};
    QTest::newRow("no project chosen")
        << TDocKind::Note << 2 << 0 << files << QStringLiteral("Выберите стройку и проект!");
    QTest::newRow("project of another build")
        << TDocKind::Note << 3 << 3 << files << QStringLiteral("Выберите стройку и проект!");
    // Moving to where the record already is changes nothing and shows no window.
    QTest::newRow("the current project") << TDocKind::Note << 1 << 1 << files << QString();
    QTest::newRow("the current build") << TDocKind::Project << 1 << 0 << files << QString();
    QTest::newRow("target note folder taken")
        << TDocKind::Note << 2 << 3
        << QStringList{files.first(), kBuild45 + QStringLiteral("/3-П_Склад/ПЗ/57/другая.pdf")}
        << QStringLiteral("Папка уже существует!");
    QTest::newRow("target project folder taken in another case")
        << TDocKind::Project << 2 << 0
        << QStringList{files.first(), kBuild45 + QStringLiteral("/12-р_корпус/другой.pdf")}
        << QStringLiteral("Папка уже существует!");
    QTest::newRow("target estimate file taken")
        << TDocKind::Smeta << 2 << 3
        << QStringList{p + QStringLiteral("Сметы/Смета 5.doc"),
                       kBuild45 + QStringLiteral("/3-П_Склад/Сметы/Смета 5.doc")}
        << QStringLiteral("Папка уже существует!");
}

void TestFolderMaintenance::transferRefused() {
    QFETCH(TDocKind, kind);
    QFETCH(int, buildId);
    QFETCH(int, projId);
    QFETCH(QStringList, entries);
    QFETCH(QString, message);
    makeEntries(entries);
    const QStringList before = tree();
    if (!message.isEmpty())
        (*m_ui)->expectMessage();
    // Every row moves record 1 of its kind.
    QCOMPARE(folders::TransferDocument(*m_dm, kind, 1, buildId, projId, true),
             message.isEmpty() ? folders::TTransfer::Unchanged : folders::TTransfer::Refused);
    QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
    // A refused or unchanged transfer leaves the store exactly as it was.
    QCOMPARE(tree(), before);
    // The three rows that the refused transfers might touch still hold their original values.
    QCOMPARE(scalar(QStringLiteral("SELECT PROJID FROM NOTES WHERE NOTEID = 1")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("SELECT BUILDID FROM PROJECTS WHERE PROJID = 1")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("SELECT PROJID FROM SMETS2 WHERE SMETID = 1")), QStringLiteral("1"));
}

void TestFolderMaintenance::transferFailures_data() {
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("failFrom");
    QTest::addColumn<bool>("statementFails");
    QTest::addColumn<QStringList>("errors"); // the error windows' short texts
    QTest::newRow("first rename fails")
        << 1 << 0 << false << QStringList{QStringLiteral("Не удалось перенести файлы документа!")};
    QTest::newRow("second rename fails")
        << 2 << 0 << false << QStringList{QStringLiteral("Не удалось перенести файлы документа!")};
    // Both files move and the update is refused, so both are renamed back.
    QTest::newRow("statement fails") << 0 << 0 << true << QStringList{QStringLiteral("Ошибка изменения!")};
    QTest::newRow("rename back fails")
        << 0 << 3 << true
        << QStringList{QStringLiteral("Файлы документа не удалось вернуть на прежнее место!"),
                       QStringLiteral("Ошибка изменения!")};
}

// A protocol moves two files; each way of failing leaves the record and the
// files where they were, or names where each file is and where it belongs.
void TestFolderMaintenance::transferFailures() {
    QFETCH(int, failAt);
    QFETCH(int, failFrom);
    QFETCH(bool, statementFails);
    QFETCH(QStringList, errors);
    // Protocol 1's two files at build 7; the transfer row expects both to move.
    makeEntries(
        {kBuild7 + QStringLiteral("/Протоколы/03.pdf"), kBuild7 + QStringLiteral("/Протоколы/7-03.pdf")});
    // The target protocols folder exists beforehand, so the renames go straight to it.
    makeEntries({kBuild45 + QStringLiteral("/Протоколы/")});
    const QStringList before = tree();
    if (statementFails)
        m_db->exec(QStringLiteral("UPDATE PROTOCOLS SET CONTENTS = 'Не переносить' WHERE ID = 1"));
    // Declared outside the block below, so it outlives the scope that installs it.
    FailingOps ops;
    ops.failAt = failAt;
    ops.failFrom = failFrom;
    folders::TTransfer result;
    {
        OpsScope scope(&ops);
        // One expected error window for each text in the row.
        for (int i = 0; i < errors.size(); ++i)
            (*m_ui)->expectError();
        // Runs inside the block, so the store's own operations are back in place before any check
        // below.
        result = folders::TransferDocument(*m_dm, TDocKind::Protocol, 1, 2, 0, true);
    }
    QCOMPARE(result, folders::TTransfer::Failed);
    QStringList shown;
    for (const ScriptedInteraction::Call& call : (*m_ui)->calls())
        if (call.kind == Kind::Error)
            shown << call.text;
    QCOMPARE(shown, errors);
    // The record keeps its build in every row, including those where the files stay moved.
    QCOMPARE(scalar(QStringLiteral("SELECT OBJECT FROM PROTOCOLS WHERE ID = 1")), QStringLiteral("1"));
    if (statementFails)
        QVERIFY((*m_ui)->calls().last().details.contains(QStringLiteral("Перенос запрещён")));
    if (failFrom == 0) {
        // In these rows every moved file was returned, so the whole store matches its earlier
        // state.
        QCOMPARE(tree(), before);
        return;
    }
    // Nothing is deleted: both files are at the new place, and the window
    // names each one's place and the place it belongs to.
    const QString details = (*m_ui)->calls().first().details;
    for (const QString& name : {QStringLiteral("03.pdf"), QStringLiteral("7-03.pdf")})
        QVERIFY2(details.contains(expand(u'@' + kBuild7 + QStringLiteral("/Протоколы/") + name)),
                 qPrintable(details));
    QVERIFY(details.contains(expand(u'@' + kBuild45 + QStringLiteral("/Протоколы/45-03.pdf"))));
    // Both files stay at the new place, one of them renamed to "45-03.pdf" and the other kept as
    // "03.pdf".
    QVERIFY(FileExists(expand(u'@' + kBuild45 + QStringLiteral("/Протоколы/45-03.pdf"))));
    QVERIFY(FileExists(expand(u'@' + kBuild45 + QStringLiteral("/Протоколы/03.pdf"))));
}

ARCHIVE_TEST_MAIN(TestFolderMaintenance)
#include "tst_foldermaintenance.moc"
