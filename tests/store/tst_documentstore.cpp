// The document store: name building, the one-folder searches, and the
// lookups of TArchiveCore and TArchiveApplication against a small store in a
// temporary folder and a real archive database (messages, result codes,
// opened files, browsed folders and the file marks written back): note PDFs,
// note folders, estimate files, sheets, equipment drawings, letters and
// protocols.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveApplication.h"
#include "app/ArchiveCore.h"
#include "app/DocumentStore.h"
#include "data/DataMod.h"
#include "db/Query.h"
#include "db/RTables.h"
#include "ui/dialogs/DocumentFiles.h"
#include "ui/dialogs/FolderFilesForms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace docstore;
using Kind = ScriptedInteraction::Kind;

namespace {

// The folder names given to the archive parameters in init. The rows below spell the same names
// out literally (for example ПЗ and Чертежи in the expected paths), so changing one of these
// constants means changing those rows as well.
const QString kNotes = QStringLiteral("ПЗ");
const QString kSmets = QStringLiteral("Сметы");
const QString kOutLetters = QStringLiteral("Исходящие");
const QString kDrafts = QStringLiteral("Чертежи");
const QString kPositions = QStringLiteral("НО");
const QString kInLetters = QStringLiteral("Входящие");
const QString kProtocols = QStringLiteral("Протоколы");

// What a lookup did through the interaction service.
struct Outcome {
    // Texts of the Message calls, in the order in which the code under test made them.
    QStringList messages;
    // Paths of the OpenPath calls, in order. Calls of any other kind, such as dialogs, are left
    // out of both lists.
    QStringList opened;
};

// The caption and folder of the folder window a lookup showed.
QString shownWindow(QDialog& dialog) {
    // Any dialog that is not a TFolderViewForm yields an empty string. Otherwise the caption and
    // the folder are joined with '|', and WithSeparator gives the folder the trailing separator
    // that the expected "…/" paths end with.
    auto* window = qobject_cast<TFolderViewForm*>(&dialog);
    return window ? window->windowTitle() + u'|' + WithSeparator(window->Directory()) : QString();
}

} // namespace

// Qt Test runs every private slot as a test. initTestCase runs once before all of them, and init
// and cleanup run around each test function and around each row of its _data table, so every row
// gets empty tables and a fresh store folder.
class TestDocumentStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Opens the temporary archive database once for the whole run and hands it to the TArchiveCore
    // singleton.
    void initTestCase();
    void cleanupTestCase();
    // Resets the tables, the store folder and the archive parameters before each test or data row.
    void init();
    // Closes the notes dataset and deletes the store folder after each test or data row.
    void cleanup();

    void folderChangesAreSeenAtOnce();
    // Each X_data slot declares the columns and adds the rows. The slot X of the same name fetches
    // one row at a time with QFETCH and checks it.
    void namesFromData_data();
    void namesFromData();
    void paddedNumbers_data();
    void paddedNumbers();
    void projectFolderPrefix_data();
    void projectFolderPrefix();

    // These searches look straight into one folder and need no database rows.
    void searchTakesTheFirstByName();
    void searchTakesDataLiterally_data();
    void searchTakesDataLiterally();
    void keySearchStopsAtTheKey_data();
    void keySearchStopsAtTheKey();
    void emptyRootIsNeverSearched();

    void notePdf_data();
    void notePdf();
    void notePdfWithoutNote();

    void noteFolder_data();
    void noteFolder();

    void smetFile_data();
    void smetFile();
    void smetFileOfNoEstimate();

    void letterTarget_data();
    void letterTarget();

    void sheetFiles_data();
    void sheetFiles();
    void folderWithoutWindowsGoesToTheDesktop();

    void equipmentDrawing_data();
    void equipmentDrawing();

    void incomingLetter_data();
    void incomingLetter();

    void protocols();

private:
    // Creates the entries under the store root; a name ending in "/" is a
    // folder, anything else an empty file (its folders made as needed).
    void makeEntries(const QStringList& entries);
    // The path with "@" replaced by the store root and "/" by the native separator.
    QString expand(const QString& text) const;
    // Applies expand to each text and keeps the order, so that message lists compare element by
    // element.
    QStringList expand(const QStringList& texts) const;
    // Splits the calls recorded by the scripted service into messages and opened paths.
    Outcome outcome(ScriptedInteraction& ui) const;
    // Sets archive parameters 1 and 2 to the share and the folder, then reads back into m_root the
    // root that the core builds from them.
    void setRoot(const QString& share, const QString& folder);
    // Runs a statement on the temporary database. The tests use it to seed the rows a lookup
    // reads.
    void exec(const QString& sql) { m_db->exec(sql); }
    // Reads a single value back. It is used to check the marks that lookups write into the tables.
    QString scalar(const QString& sql) { return m_db->scalar(sql); }

    // Owns the temporary database. m_dm connects to its file, so cleanupTestCase drops m_dm first.
    std::unique_ptr<TempDatabase> m_db;
    // The data module whose connection and qNotes dataset are shared by the core and the tests.
    std::unique_ptr<TDM> m_dm;
    // Recreated by init for every test or row. Resetting it removes the folder and everything made
    // inside it.
    std::unique_ptr<QTemporaryDir> m_store;
    // The document root as GetDocumentRoot returns it. It ends in a separator, so makeEntries and
    // expand append names straight after it.
    QString m_root;
};

void TestDocumentStore::initTestCase() {
    // The database file is created under this name. isValid is checked before any script runs, so
    // a broken setup stops the run and reports its error text.
    m_db = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    // Creates the archive schema that init empties and the tests fill.
    m_db->runScriptFile(QStringLiteral("archive.sql"));
    m_dm = std::make_unique<TDM>();
    // Points the module's connection at the temporary file and the ARCHOP user before it is
    // opened.
    m_dm->Base()->setParams(
        {QStringLiteral("SERVER NAME=") + m_db->path(), QStringLiteral("USER NAME=ARCHOP")});
    m_dm->Base()->open();
    // From here on, TArchiveCore and TArchiveApplication read the tables through this module.
    TArchiveCore::Instance().SetDataModule(m_dm.get());
    // Registers the folder windows that the multi-file sheet and equipment tests expect to receive
    // as dialogs. folderWithoutWindowsGoesToTheDesktop removes them for a moment and then calls
    // this again.
    RegisterDocumentFileWindows();
}

void TestDocumentStore::cleanupTestCase() {
    // The core is detached before the module it was given is destroyed.
    TArchiveCore::Instance().SetDataModule(nullptr);
    // The module goes before the database whose file its connection uses.
    m_dm.reset();
    m_db.reset();
}

void TestDocumentStore::init() {
    // These tables are emptied for every test and row, so the fixed ids the tests insert (1, 2, 3
    // and so on) never meet the rows of an earlier test.
    for (const char* table :
         {"BUILDS", "PROJECTS", "NOTES", "SMETS2", "DRAFTS", "LISTS", "D2POSIT", "DRAFTS2", "LETTERVH"})
        exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // A new temporary folder for each test. The previous one was removed in cleanup.
    m_store = std::make_unique<QTemporaryDir>();
    QVERIFY(m_store->isValid());
    TArchiveCore& core = TArchiveCore::Instance();
    // The root is built from a "share" folder inside the temporary folder and a "store" folder
    // name. setRoot leaves the combined path in m_root.
    setRoot(QDir::toNativeSeparators(m_store->path() + QStringLiteral("/share")), QStringLiteral("store"));
    // Parameters 3 to 6 and 13 to 15 receive the folder names that the lookups append below build
    // and project folders. The expected paths in the rows depend on these exact values.
    core.SetArchiveParam(3, kNotes);
    core.SetArchiveParam(4, kSmets);
    core.SetArchiveParam(5, kDrafts);
    core.SetArchiveParam(6, kPositions);
    core.SetArchiveParam(13, kOutLetters);
    core.SetArchiveParam(14, kInLetters);
    core.SetArchiveParam(15, kProtocols);
    // The root itself must exist, since tests that make no entries still search it.
    QVERIFY(QDir().mkpath(m_root));
}

void TestDocumentStore::cleanup() {
    // A notes test leaves qNotes open. It is closed here so every test starts with it closed,
    // which the first check in notePdfWithoutNote relies on.
    m_dm->qNotes()->close();
    // Deletes the temporary store folder together with every entry made in it.
    m_store.reset();
}

void TestDocumentStore::setRoot(const QString& share, const QString& folder) {
    // Parameter 1 takes the share and parameter 2 the folder. With both empty, the root becomes
    // two separators, as emptyRootIsNeverSearched shows.
    TArchiveCore::Instance().SetArchiveParam(1, share);
    TArchiveCore::Instance().SetArchiveParam(2, folder);
    // Kept so that makeEntries and expand use the same root the lookups see. It must be refreshed
    // after each parameter change.
    m_root = TArchiveCore::Instance().GetDocumentRoot();
}

void TestDocumentStore::makeEntries(const QStringList& entries) {
    // Entries are written relative to m_root with '/', and are converted to native separators
    // before being appended.
    for (const QString& entry : entries) {
        const QString path = m_root + QDir::toNativeSeparators(entry);
        // A trailing '/' marks a folder, which is made together with all its parents.
        if (entry.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(path));
        } else {
            // For a file, the parent folders are made first. Opening for writing then creates the
            // file empty, and it is closed when the QFile leaves scope.
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
        }
    }
}

// Turns an expected value from the rows into the real text. For example, "@007_Семь/ПЗ" becomes
// m_root followed by 007_Семь and ПЗ joined by the native separator. Every '/' in the text is
// converted, message texts included.
QString TestDocumentStore::expand(const QString& text) const {
    QString result = text;
    result.replace(u'/', QDir::separator());
    // m_root already ends in a separator, so "@007*" gives the root with 007* directly after it.
    result.replace(u'@', m_root);
    return result;
}

QStringList TestDocumentStore::expand(const QStringList& texts) const {
    QStringList result;
    for (const QString& text : texts)
        result << expand(text);
    return result;
}

Outcome TestDocumentStore::outcome(ScriptedInteraction& ui) const {
    Outcome o;
    // Calls are walked in the order the service recorded them, so both lists keep the order of the
    // lookups.
    for (const ScriptedInteraction::Call& call : ui.calls()) {
        if (call.kind == Kind::Message)
            o.messages << call.text;
        else if (call.kind == Kind::OpenPath)
            o.opened << call.path;
    }
    return o;
}

// -------------------------------------------------------------- name building

void TestDocumentStore::namesFromData_data() {
    // Each row gives one source text and what each of the four name builders must make of it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("safe");
    QTest::addColumn<QString>("slashes");
    QTest::addColumn<QString>("quotes");
    QTest::addColumn<QString>("clean");
    // The rows show how the builders differ. SafeFileName turns '/', '\\' and '.' into '_' but
    // keeps ':' and quotes. SlashesToUnderscores changes only the slashes. QuotesToApostrophes
    // only turns '"' into an apostrophe. CleanFileName turns '/', '\\' and ':' into spaces, turns
    // quotes into apostrophes and keeps '.'.
    QTest::newRow("designation") << QStringLiteral("АС.1/2") << QStringLiteral("АС_1_2")
                                 << QStringLiteral("АС.1_2") << QStringLiteral("АС.1/2")
                                 << QStringLiteral("АС.1 2");
    QTest::newRow("backslash and colon")
        << QStringLiteral("a\\b:c.d") << QStringLiteral("a_b:c_d") << QStringLiteral("a_b:c.d")
        << QStringLiteral("a\\b:c.d") << QStringLiteral("a b c.d");
    QTest::newRow("quotes") << QStringLiteral("Цех \"Север\"") << QStringLiteral("Цех \"Север\"")
                            << QStringLiteral("Цех \"Север\"") << QStringLiteral("Цех 'Север'")
                            << QStringLiteral("Цех 'Север'");
    // An empty text stays empty under every builder.
    QTest::newRow("empty") << QString() << QString() << QString() << QString() << QString();
}

void TestDocumentStore::namesFromData() {
    QFETCH(QString, text);
    QFETCH(QString, safe);
    QFETCH(QString, slashes);
    // Each builder is applied to the unchanged source text, not to the result of the builder
    // before it.
    QCOMPARE(SafeFileName(text), safe);
    QCOMPARE(SlashesToUnderscores(text), slashes);
    QFETCH(QString, quotes);
    QCOMPARE(QuotesToApostrophes(text), quotes);
    QFETCH(QString, clean);
    QCOMPARE(CleanFileName(text), clean);
}

void TestDocumentStore::paddedNumbers_data() {
    // Pad3 and Pad2 add leading zeros up to three and two digits, so 7 gives 007 and 07.
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("pad3");
    QTest::addColumn<QString>("pad2");
    QTest::newRow("0") << 0 << "000"
                       << "00";
    QTest::newRow("7") << 7 << "007"
                       << "07";
    QTest::newRow("9") << 9 << "009"
                       << "09";
    QTest::newRow("10") << 10 << "010"
                        << "10";
    QTest::newRow("45") << 45 << "045"
                        << "45";
    QTest::newRow("99") << 99 << "099"
                        << "99";
    // Numbers that are already as wide or wider come back whole: 120 stays 120 under Pad2, and
    // 4999 stays 4999 under Pad3. Nothing is cut.
    QTest::newRow("120") << 120 << "120"
                         << "120";
    QTest::newRow("4999") << 4999 << "4999"
                          << "4999";
}

void TestDocumentStore::paddedNumbers() {
    QFETCH(int, n);
    QFETCH(QString, pad3);
    QFETCH(QString, pad2);
    QCOMPARE(Pad3(n), pad3);
    QCOMPARE(Pad2(n), pad2);
}

void TestDocumentStore::projectFolderPrefix_data() {
    QTest::addColumn<QString>("pkind");
    QTest::addColumn<QString>("pkey");
    QTest::addColumn<QString>("prefix");
    // The prefix is key, '-', stage and '_'. For key 3 and stage Р this gives 3-Р_. With one part
    // missing the dash is dropped as well, and with both missing the prefix is empty.
    QTest::newRow("both") << QStringLiteral("Р") << QStringLiteral("3") << QStringLiteral("3-Р_");
    QTest::newRow("stage only") << QStringLiteral("Р") << QString() << QStringLiteral("Р_");
    QTest::newRow("key only") << QString() << QStringLiteral("12") << QStringLiteral("12_");
    QTest::newRow("neither") << QString() << QString() << QString();
}

void TestDocumentStore::projectFolderPrefix() {
    QFETCH(QString, pkind);
    QFETCH(QString, pkey);
    QFETCH(QString, prefix);
    QCOMPARE(TArchiveCore::ProjectFolderPrefix(pkind, pkey), prefix);
    // Only the year of the date is used: 5 March 2007 gives Документы_2007.
    QCOMPARE(DocumentsFolderName(QDate(2007, 3, 5)), QStringLiteral("Документы_2007"));
}

// ------------------------------------------------------------------ searches

void TestDocumentStore::searchTakesTheFirstByName() {
    // Made in reverse order, so that the creation order is not the name order.
    makeEntries({QStringLiteral("045_Ярославль/"), QStringLiteral("045_Бета/"), QStringLiteral("045_альфа/"),
                 QStringLiteral("045_Альфа/"), QStringLiteral("044_Раньше/")});
    // The search writes only the entry's name into this string, not its full path.
    QString name;
    QVERIFY(FindEntryByPrefix(m_root, QStringLiteral("045"), &name));
    // Of the names starting with 045, 045_Альфа wins over 045_альфа and 045_Бета. The pick is the
    // first name in a case-sensitive order with the capital letter first, not the first entry
    // created. 044_Раньше does not start with 045.
    QCOMPARE(name, QStringLiteral("045_Альфа"));
    // The folder without its separator is searched the same way.
    QVERIFY(FindEntryByPrefix(m_root.chopped(1), QStringLiteral("045_Б"), &name));
    // The longer prefix 045_Б narrows the match to a single folder.
    QCOMPARE(name, QStringLiteral("045_Бета"));
    // Files match as well as folders.
    makeEntries({QStringLiteral("046.txt")});
    QVERIFY(FindEntryByPrefix(m_root, QStringLiteral("046"), &name));
    QCOMPARE(name, QStringLiteral("046.txt"));
    // No entry starts with 047, so the search fails and the name is not checked afterwards.
    QVERIFY(!FindEntryByPrefix(m_root, QStringLiteral("047"), &name));
    // FindFirstMatch takes a wildcard pattern instead of a prefix; "*_Б*" matches only 045_Бета
    // here.
    QVERIFY(FindFirstMatch(m_root, QStringLiteral("*_Б*"), &name));
    QCOMPARE(name, QStringLiteral("045_Бета"));
}

void TestDocumentStore::searchTakesDataLiterally_data() {
    // Every row searches the same five entries. An empty found value means that neither the prefix
    // search nor the key search may succeed.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("found"); // empty: nothing
    // A prefix's '*', '?' and bracket class are plain characters. Read as patterns, "*" would
    // match every entry, and "?-Р" and "[3]" would both match 3-Р_Корпус.
    QTest::newRow("star") << QStringLiteral("*") << QString();
    QTest::newRow("question mark") << QStringLiteral("?-Р") << QString();
    QTest::newRow("bracket class") << QStringLiteral("[3]") << QString();
    // The real names a*b and x[1]_y are found. axb and x1_y, which the same text read as a pattern
    // would also reach, are not picked.
    QTest::newRow("literal star") << QStringLiteral("a*") << QStringLiteral("a*b");
    QTest::newRow("literal bracket") << QStringLiteral("x[1]") << QStringLiteral("x[1]_y");
}

void TestDocumentStore::searchTakesDataLiterally() {
    QFETCH(QString, prefix);
    QFETCH(QString, found);
    makeEntries({QStringLiteral("3-Р_Корпус/"), QStringLiteral("a*b/"), QStringLiteral("x[1]_y/"),
                 QStringLiteral("axb/"), QStringLiteral("x1_y/")});
    QString name;
    QCOMPARE(FindEntryByPrefix(m_root, prefix, &name), !found.isEmpty());
    if (!found.isEmpty())
        QCOMPARE(name, found);
    // The key search must agree with the prefix search on every row. For "a*" it succeeds even
    // though a letter follows the key, just as the key ending in a dash does in
    // keySearchStopsAtTheKey.
    QCOMPARE(FindEntryByKey(m_root, prefix, &name), !found.isEmpty());
}

void TestDocumentStore::keySearchStopsAtTheKey_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("found");
    // 1200_Другая sorts first, yet key 120 must skip it, because a digit directly after the key
    // rejects the entry.
    QTest::newRow("longer build number sorts first")
        << QStringList{QStringLiteral("1200_Другая/"), QStringLiteral("120_Своя/")} << QStringLiteral("120")
        << QStringLiteral("120_Своя");
    // With only 1000_Другая present, key 100 finds nothing instead of falling back to the longer
    // number.
    QTest::newRow("only a longer number")
        << QStringList{QStringLiteral("1000_Другая/")} << QStringLiteral("100") << QString();
    // An entry named exactly as the key, with nothing after it, matches.
    QTest::newRow("name alone") << QStringList{QStringLiteral("5678/")} << QStringLiteral("5678")
                                << QStringLiteral("5678");
    // Key 3-Р rejects 3-РП_Другой, where a letter follows the key, and accepts 3-Р Корпус, where a
    // space follows.
    QTest::newRow("other stage") << QStringList{QStringLiteral("3-РП_Другой/"), QStringLiteral("3-Р Корпус/")}
                                 << QStringLiteral("3-Р") << QStringLiteral("3-Р Корпус");
    // A key that itself ends in '-' accepts the letter that follows it.
    QTest::newRow("key ending in a dash") << QStringList{QStringLiteral("12-Р_Корпус/")}
                                          << QStringLiteral("12-") << QStringLiteral("12-Р_Корпус");
    // An empty key finds nothing, even though a folder exists.
    QTest::newRow("empty key") << QStringList{QStringLiteral("007_Семь/")} << QString() << QString();
}

void TestDocumentStore::keySearchStopsAtTheKey() {
    QFETCH(QStringList, entries);
    QFETCH(QString, key);
    QFETCH(QString, found);
    makeEntries(entries);
    QString name;
    // The search must report success exactly on the rows that name an expected entry.
    QCOMPARE(FindEntryByKey(m_root, key, &name), !found.isEmpty());
    if (!found.isEmpty())
        QCOMPARE(name, found);
}

void TestDocumentStore::emptyRootIsNeverSearched() {
    // A build folder in the current folder and the store root made of two
    // empty parameters: the lookups fail with their first message.
    makeEntries({QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/5678_Записка/Пояснительная_5678.pdf"),
                 QStringLiteral("007_Семь/3-Р_Корпус/Чертежи/АС_012/")});
    // The working folder becomes the store root, which holds 007_Семь. Any lookup that read an
    // empty root as the current folder would therefore find it. The previous folder is restored at
    // the end.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_root));
    // With both parameters empty, the core's root is two separators, and m_root follows it.
    setRoot(QString(), QString());
    const QString root = QString(QDir::separator()) + QDir::separator();
    QCOMPARE(m_root, root);

    // Neither that root nor an empty path counts as searchable, while the real current folder
    // does.
    QVERIFY(!IsSearchableFolder(root));
    QVERIFY(!IsSearchableFolder(QString()));
    QVERIFY(IsSearchableFolder(QDir::currentPath()));
    QString name;
    // Searches with an empty folder, an empty prefix or the two-separator root all fail, without
    // ever reaching 007_Семь in the current folder.
    QVERIFY(!FindEntryByPrefix(QString(), QStringLiteral("007"), &name));
    QVERIFY(!FindEntryByPrefix(root, QString(), &name));
    QVERIFY(!FindFirstMatch(root, QStringLiteral("*"), &name));

    // FindDraftFolder reports through this string instead of through a message. It returns an
    // empty folder and names the root followed by the pattern 007*.
    QString error;
    QCOMPARE(
        TArchiveCore::Instance().FindDraftFolder(7, QStringLiteral("3"), 12, QStringLiteral("Р"), &error),
        QString());
    QCOMPARE(error, QStringLiteral("Путь \"") + root + QStringLiteral("007*\" не найден."));
    // With no build folder found, GetProtocolsPath falls back to the root itself.
    QCOMPARE(TArchiveCore::Instance().GetProtocolsPath(QStringLiteral("007")), root);
    // FindSmetsFolder and OutgoingLetterTarget give empty folders, and no message is scripted for
    // them.
    QCOMPARE(TArchiveApplication::Instance().FindSmetsFolder(7, QStringLiteral("3"), QStringLiteral("Р")),
             QString());
    QCOMPARE(TArchiveApplication::Instance()
                 .OutgoingLetterTarget(QStringLiteral("1"), 7, QStringLiteral("2"), QStringLiteral("Кому"),
                                       QDate(2023, 1, 1))
                 .Folder,
             QString());

    // From here the lookups read real rows: build 7, project 3/Р, note 5678 and estimate 2. The
    // note and estimate marks are set to '+' beforehand.
    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY) VALUES (1, 7)"));
    exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND) VALUES (1, 1, '3', 'Р')"));
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM, F_PDF) VALUES (1, 1, 5678, '+')"));
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, SNOMER, W_FILE) VALUES (2, 1, '5', '+')"));
    {
        // The scripted service expects exactly four messages, one for each lookup below.
        ScriptedInteractionScope ui;
        ui->expectMessage().expectMessage().expectMessage().expectMessage();
        // The notes dataset is opened with parameter 1, the PROJID of the project row inserted
        // above.
        m_dm->qNotes()->paramByName(QStringLiteral("ID")).setAsInteger(1);
        m_dm->qNotes()->open();
        QCOMPARE(TArchiveApplication::Instance().OpenNotePdf(m_dm->qNotes()),
                 int(TArchiveApplication::NotePdfNoBuildFolder));
        // OpenProtocolDocument also fails at this root and shows its own message naming the bare
        // root.
        QVERIFY(!TArchiveCore::Instance().OpenProtocolDocument(QStringLiteral("\\a.pdf")));
        QVERIFY(!TArchiveApplication::Instance().FindNoteFolder(7, QStringLiteral("Р"), QStringLiteral("3"),
                                                                5678, &name));
        QVERIFY(!TArchiveApplication::Instance().OpenSmetFile(2));
        // The messages arrive in call order: OpenNotePdf's, then OpenProtocolDocument's,
        // FindNoteFolder's and OpenSmetFile's. No path is opened.
        const Outcome o = outcome(ui.service());
        QCOMPARE(o.messages,
                 (QStringList{QStringLiteral("Директория \"") + root + QStringLiteral("007*\" не найдена!"),
                              QStringLiteral("Путь \"") + root + QStringLiteral("\" не найден."),
                              QStringLiteral("Путь \"") + root + QStringLiteral("007*\" не найден."),
                              QStringLiteral("Путь \"") + root + QStringLiteral("007*\" не найден.")}));
        QVERIFY(o.opened.isEmpty());
    }
    // The failed lookups cleared the '+' marks of the note and the estimate.
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(F_PDF) FROM NOTES WHERE NOTEID = 1")), QString());
    QCOMPARE(scalar(QStringLiteral("SELECT W_FILE FROM SMETS2 WHERE SMETID = 2")), QString());
    // Restores the working folder that the test changed.
    QVERIFY(QDir::setCurrent(previous));
}

// ------------------------------------------------------------------- notes

void TestDocumentStore::notePdf_data() {
    // Columns: build key, project key, stage, the note's inventory number, the entries to make,
    // the code OpenNotePdf must return, and the expected opened path or message.
    QTest::addColumn<int>("bkey");
    QTest::addColumn<QString>("pkey");
    QTest::addColumn<QString>("pkind");
    QTest::addColumn<int>("invnum");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected"); // the file opened (code 0) or the message

    // Below a build folder, the note lies in the project folder, then ПЗ, then a folder starting
    // with the number, then a file ending in _<number>.pdf.
    const QString pdf = QStringLiteral("/3-Р_Корпус/ПЗ/5678_Записка/Пояснительная_5678.pdf");
    QTest::newRow("build 7") << 7 << "3"
                             << "Р" << 5678 << QStringList{QStringLiteral("007_Семь") + pdf} << 0
                             << QStringLiteral("@007_Семь") + pdf;
    // Of two build folders starting with 045, the first by name is used, and 045_Альфа precedes
    // 045_Бета.
    QTest::newRow("build 45, first of two folders")
        << 45 << "3"
        << "Р" << 5678 << QStringList{QStringLiteral("045_Бета") + pdf, QStringLiteral("045_Альфа") + pdf}
        << 0 << QStringLiteral("@045_Альфа") + pdf;
    // Build key 120 skips 1200_Другая, because a digit follows 120 there.
    QTest::newRow("build 120 beside build 1200")
        << 120 << "3"
        << "Р" << 5678 << QStringList{QStringLiteral("1200_Другая") + pdf, QStringLiteral("120_Своя") + pdf}
        << 0 << QStringLiteral("@120_Своя") + pdf;
    // With an empty stage the project prefix is 12_, so 12-Р_Другой is skipped and 12_Насосная is
    // used. A note folder named just 5678 is accepted.
    QTest::newRow("empty stage, note folder without text")
        << 7 << "12"
        << "" << 5678
        << QStringList{QStringLiteral("007_Семь/12-Р_Другой/"),
                       QStringLiteral("007_Семь/12_Насосная/ПЗ/5678/Пояснительная_5678.pdf")}
        << 0 << QStringLiteral("@007_Семь/12_Насосная/ПЗ/5678/Пояснительная_5678.pdf");
    // With an empty project key the prefix is Р_. A note folder named 5678_ with nothing after the
    // underscore still matches.
    QTest::newRow("stage only") << 7 << ""
                                << "Р" << 5678
                                << QStringList{QStringLiteral("007_Семь/Р_Общий/ПЗ/5678_/Записка_5678.pdf")}
                                << 0 << QStringLiteral("@007_Семь/Р_Общий/ПЗ/5678_/Записка_5678.pdf");

    // Failure codes run from -1 for a missing build folder to -5 for a missing PDF. Each message
    // names the folder or pattern that was looked for.
    QTest::newRow("no build folder") << 7 << "3"
                                     << "Р" << 5678 << QStringList{QStringLiteral("070_Другая/")} << -1
                                     << QStringLiteral("Директория \"@007*\" не найдена!");
    // With neither project key nor stage, the lookup stops at -2 before any project folder is
    // sought.
    QTest::newRow("no project key") << 7 << ""
                                    << "" << 5678 << QStringList{QStringLiteral("007_Семь/3-Р_Корпус/")} << -2
                                    << QStringLiteral("Не задан ProjectKey и ProjectKind.");
    // 4-Р_Корпус does not match 3-Р_*, so the lookup stops at -3 and names that pattern.
    QTest::newRow("no project folder") << 7 << "3"
                                       << "Р" << 5678 << QStringList{QStringLiteral("007_Семь/4-Р_Корпус/")}
                                       << -3 << QStringLiteral("Директория \"@007_Семь/3-Р_*\" не найдена!");
    // A '?' project key is taken literally, so 3-Р_Корпус, which it would match as a wildcard, is
    // not found.
    QTest::newRow("wildcard in the project key")
        << 7 << "?"
        << "Р" << 5678 << QStringList{QStringLiteral("007_Семь") + pdf} << -3
        << QStringLiteral("Директория \"@007_Семь/?-Р_*\" не найдена!");
    QTest::newRow("no note folder") << 7 << "3"
                                    << "Р" << 5678 << QStringList{QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/")}
                                    << -4
                                    << QStringLiteral(
                                           "Директория \"@007_Семь/3-Р_Корпус/ПЗ/5678*\" не найдена!");
    // Number 56 does not take the folder of 5678, so the PDF inside it is never reached.
    QTest::newRow("note folder of a longer number")
        << 7 << "3"
        << "Р" << 56
        << QStringList{QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/5678_Записка/Пояснительная_56.pdf")} << -4
        << QStringLiteral("Директория \"@007_Семь/3-Р_Корпус/ПЗ/56*\" не найдена!");
    // The file must end in _5678.pdf. A file named just 5678.pdf gives -5, and the message shows
    // the pattern *_5678.pdf.
    QTest::newRow("pdf without the underscore")
        << 7 << "3"
        << "Р" << 5678 << QStringList{QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/5678_Записка/5678.pdf")} << -5
        << QStringLiteral("Файл \"@007_Семь/3-Р_Корпус/ПЗ/5678_Записка/*_5678.pdf\" не найден!");
}

void TestDocumentStore::notePdf() {
    QFETCH(int, bkey);
    QFETCH(QString, pkey);
    QFETCH(QString, pkind);
    QFETCH(int, invnum);
    QFETCH(QStringList, entries);
    QFETCH(int, code);
    QFETCH(QString, expected);
    makeEntries(entries);

    // The build row carries the row's build key. The project and note rows below hang off ids 1
    // and 1.
    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY) VALUES (1, %1)").arg(bkey));
    exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND) VALUES (1, 1, '%1', '%2')")
             .arg(pkey, pkind));
    // The mark starts opposite to what the lookup should leave.
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM, F_PDF) VALUES (3, 1, %1, '%2')")
             .arg(invnum)
             .arg(code == 0 ? QString() : QStringLiteral("+")));
    // The dataset is opened on parameter 1, matching PROJID 1, and stands on note 3.
    TRQuery* notes = m_dm->qNotes();
    notes->paramByName(QStringLiteral("ID")).setAsInteger(1);
    notes->open();

    // Exactly one interaction is scripted: an opened path when the code is 0, otherwise a single
    // message.
    ScriptedInteractionScope ui;
    if (code == 0)
        ui->expectOpenPath(true);
    else
        ui->expectMessage();
    // OpenNotePdf returns the code itself. The outcome lists show whether it opened the file or
    // showed a message.
    QCOMPARE(TArchiveApplication::Instance().OpenNotePdf(notes), code);
    const Outcome o = outcome(ui.service());
    if (code == 0) {
        QCOMPARE(o.opened, QStringList{expand(expected)});
        QVERIFY(o.messages.isEmpty());
    } else {
        QCOMPARE(o.messages, QStringList{expand(expected)});
        QVERIFY(o.opened.isEmpty());
    }
    // Success leaves '+' in the table and any failure leaves an empty mark, whatever the mark was
    // before the call.
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(F_PDF) FROM NOTES WHERE NOTEID = 3")),
             code == 0 ? QStringLiteral("+") : QString());
    // The dataset shows the mark and stays on the note.
    QCOMPARE(notes->fieldByName(QStringLiteral("NOTEID"))->asInteger(), 3);
    // The field is compared after trailing blanks are stripped, just as the SQL check strips them
    // with TRIM.
    QCOMPARE(TrimTrailingBlanks(notes->fieldByName(QStringLiteral("F_PDF"))->asString()),
             code == 0 ? QStringLiteral("+") : QString());
}

void TestDocumentStore::notePdfWithoutNote() {
    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY) VALUES (1, 7)"));
    exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND) VALUES (1, 1, '3', 'Р')"));
    ScriptedInteractionScope ui;
    // OpenNotePdf returns -10 both for a closed dataset and for an open one without rows. In
    // neither case does it show a message or open a path.
    QCOMPARE(TArchiveApplication::Instance().OpenNotePdf(m_dm->qNotes()), -10); // closed
    m_dm->qNotes()->paramByName(QStringLiteral("ID")).setAsInteger(1);
    m_dm->qNotes()->open();
    QCOMPARE(TArchiveApplication::Instance().OpenNotePdf(m_dm->qNotes()), -10); // no rows
    QVERIFY(ui->calls().isEmpty());
}

// ------------------------------------------------------------- note folders

void TestDocumentStore::noteFolder_data() {
    // Columns: build key, project key, stage and inventory number, the entries to make, and then
    // either the folder expected or the message expected.
    QTest::addColumn<int>("bkey");
    QTest::addColumn<QString>("pkey");
    QTest::addColumn<QString>("pkind");
    QTest::addColumn<int>("invnum");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("folder");  // found: the folder
    QTest::addColumn<QString>("message"); // not found: the message

    // The project and ПЗ folders shared by the rows below that use build 7, key 3 and stage Р.
    const QString notes = QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/");
    QTest::newRow("build 7") << 7 << "3"
                             << "Р" << 5678 << QStringList{notes + "5678_Записка/"}
                             << "@" + notes + "5678_Записка/"
                             << "";
    QTest::newRow("build 45") << 45 << "3"
                              << "Р" << 5678
                              << QStringList{QStringLiteral("045_Бета/3-Р_К/ПЗ/5678/"),
                                             "045_Альфа/3-Р_К/ПЗ/5678/"}
                              << "@045_Альфа/3-Р_К/ПЗ/5678/"
                              << "";
    QTest::newRow("build 120 beside 1200")
        << 120 << "3"
        << "Р" << 5678 << QStringList{QStringLiteral("1200_Другая/3-Р_К/ПЗ/5678/"), "120_Своя/3-Р_К/ПЗ/5678/"}
        << "@120_Своя/3-Р_К/ПЗ/5678/"
        << "";
    // "3-Р Корпус" comes first by name; the key with "_" wins all the same.
    QTest::newRow("key and underscore before the key")
        << 7 << "3"
        << "Р" << 5678
        << QStringList{QStringLiteral("007_Семь/3-Р Корпус/ПЗ/5678_А/"), "007_Семь/3-Р_Корпус/ПЗ/5678_Б/"}
        << "@007_Семь/3-Р_Корпус/ПЗ/5678_Б/"
        << "";
    // When no entry has the key followed by '_', one with the key followed by a space is taken.
    QTest::newRow("the key alone") << 7 << "3"
                                   << "Р" << 5678
                                   << QStringList{QStringLiteral("007_Семь/3-Р Корпус/ПЗ/5678/")}
                                   << "@007_Семь/3-Р Корпус/ПЗ/5678/"
                                   << "";
    // With an empty stage, 12_Насосная is used and 12-Р_Другой is skipped, as with the note PDF.
    QTest::newRow("empty stage") << 7 << "12"
                                 << "" << 5678
                                 << QStringList{QStringLiteral("007_Семь/12-Р_Другой/ПЗ/5678/"),
                                                "007_Семь/12_Насосная/ПЗ/5678/"}
                                 << "@007_Семь/12_Насосная/ПЗ/5678/"
                                 << "";
    // With an empty key the prefix is Р_. The note folder 5678_ matches.
    QTest::newRow("empty key") << 7 << ""
                               << "Р" << 5678 << QStringList{QStringLiteral("007_Семь/Р_Общий/ПЗ/5678_/")}
                               << "@007_Семь/Р_Общий/ПЗ/5678_/"
                               << "";
    // Stage Р skips 12-РП_Другой, where a letter follows the stage, and takes 12-Р Корпус.
    QTest::newRow("stage Р beside stage РП")
        << 7 << "12"
        << "Р" << 5678
        << QStringList{QStringLiteral("007_Семь/12-РП_Другой/ПЗ/5678/"), "007_Семь/12-Р Корпус/ПЗ/5678/"}
        << "@007_Семь/12-Р Корпус/ПЗ/5678/"
        << "";
    // The number is padded to three digits first, so 5 finds 005_Записка.
    QTest::newRow("number padded") << 7 << "3"
                                   << "Р" << 5 << QStringList{notes + "005_Записка/"}
                                   << "@" + notes + "005_Записка/"
                                   << "";
    // When no padded folder exists, the number as written is tried, so 5 finds 5_Записка.
    QTest::newRow("number as written")
        << 7 << "3"
        << "Р" << 5 << QStringList{notes + "5_Записка/"} << "@" + notes + "5_Записка/"
        << "";
    // When both 005_Новая and 5_Старая exist, the padded one is returned.
    QTest::newRow("padded number first")
        << 7 << "3"
        << "Р" << 5 << QStringList{notes + "5_Старая/", notes + "005_Новая/"} << "@" + notes + "005_Новая/"
        << "";
    // 45 is padded to 045, and a folder named 045 with nothing after it is accepted. 450_Другая is
    // not a match, because a digit follows 45.
    QTest::newRow("number alone") << 7 << "3"
                                  << "Р" << 45 << QStringList{notes + "450_Другая/", notes + "045/"}
                                  << "@" + notes + "045/"
                                  << "";

    // 0070_Другая does not match build key 007, because a digit follows. The message shows the
    // pattern 007*.
    QTest::newRow("no build folder") << 7 << "3"
                                     << "Р" << 5678
                                     << QStringList{QStringLiteral("0070_Другая/3-Р_К/ПЗ/5678/")} << ""
                                     << "Путь \"@007*\" не найден.";
    // 3-РП_Корпус starts with 3-Р yet is rejected because a letter follows. The message still
    // shows the pattern as 3-Р*.
    QTest::newRow("no project folder")
        << 7 << "3"
        << "Р" << 5678 << QStringList{QStringLiteral("007_Семь/3-РП_Корпус/ПЗ/5678/")} << ""
        << "Путь \"@007_Семь/3-Р*\" не найден.";
    // With neither key nor stage, the pattern reported is just *.
    QTest::newRow("neither key nor stage")
        << 7 << ""
        << "" << 5678 << QStringList{QStringLiteral("007_Семь/3-Р_К/ПЗ/5678/")} << ""
        << "Путь \"@007_Семь/*\" не найден.";
    // Neither 50_Другая nor 0050 matches 005 or 5 as a key. The message names the padded pattern
    // 005*.
    QTest::newRow("no note folder") << 7 << "3"
                                    << "Р" << 5 << QStringList{notes + "50_Другая/", notes + "0050/"} << ""
                                    << "Путь \"@" + notes + "005*\" не найден.";
    // An entry matching the number that is a file, not a folder, gives a different message from
    // the path one.
    QTest::newRow("note entry is a file") << 7 << "3"
                                          << "Р" << 5678 << QStringList{notes + "5678_Записка.pdf"} << ""
                                          << "Пояснительная записка не найдена!";
}

void TestDocumentStore::noteFolder() {
    QFETCH(int, bkey);
    QFETCH(QString, pkey);
    QFETCH(QString, pkind);
    QFETCH(int, invnum);
    QFETCH(QStringList, entries);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    makeEntries(entries);

    ScriptedInteractionScope ui;
    if (!message.isEmpty())
        ui->expectMessage();
    // The string starts with a sentinel, so the test can see that a failed lookup leaves the
    // caller's string alone.
    QString path = QStringLiteral("unchanged");
    QCOMPARE(TArchiveApplication::Instance().FindNoteFolder(bkey, pkind, pkey, invnum, &path),
             !folder.isEmpty());
    QCOMPARE(path, folder.isEmpty() ? QStringLiteral("unchanged") : expand(folder));
    QCOMPARE(outcome(ui.service()).messages,
             message.isEmpty() ? QStringList() : QStringList{expand(message)});
}

// ---------------------------------------------------------------- estimates

void TestDocumentStore::smetFile_data() {
    QTest::addColumn<QString>("snomer");   // "-": null
    QTest::addColumn<QString>("abcnomer"); // "-": null
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("opened");  // the file opened, or empty
    QTest::addColumn<QString>("message"); // the message, or empty

    // The estimates folder below build 7 and project 3-Р_Корпус, which most rows use.
    const QString s = QStringLiteral("007_Семь/3-Р_Корпус/Сметы/");
    // With an ABC number, a .doc file named *(12).doc is taken in preference to the file for the
    // ordinary number 5.
    QTest::newRow("ABC number") << "5"
                                << "12" << QStringList{s + "5.doc", s + "x(12).doc"} << "@" + s + "x(12).doc"
                                << "";
    // The ABC match ignores case in both the name and the extension.
    QTest::newRow("ABC number, any case") << "-"
                                          << "12" << QStringList{s + "X(12).DOC"} << "@" + s + "X(12).DOC"
                                          << "";
    // x(12).xls has the wrong extension and x(112).doc the wrong number. With a null ordinary
    // number there is nothing else to fall back to.
    QTest::newRow("ABC number needs .doc") << "-"
                                           << "12" << QStringList{s + "x(12).xls", s + "x(112).doc"} << ""
                                           << "Файл не найден!";
    // For number 5, 15.doc is rejected because a digit comes before the 5. Смета 5.xls is
    // accepted, because the ordinary number takes any extension.
    QTest::newRow("number") << "5"
                            << "-" << QStringList{s + "15.doc", s + "Смета 5.xls"} << "@" + s + "Смета 5.xls"
                            << "";
    // An empty ABC number, not null, falls back to the ordinary number just as a null one does.
    QTest::newRow("number alone") << "5"
                                  << "" << QStringList{s + "5.doc"} << "@" + s + "5.doc"
                                  << "";
    // Both files have a digit just before the 5, so neither is taken.
    QTest::newRow("number after a digit only") << "5"
                                               << "-" << QStringList{s + "15.doc", s + "25.xls"} << ""
                                               << "Файл не найден!";
    // A '*' in the number is literal: 5a.doc and 55.doc are skipped and 5*.doc is taken.
    QTest::newRow("star in the number")
        << "5*"
        << "-" << QStringList{s + "5a.doc", s + "55.doc", s + "5*.doc"} << "@" + s + "5*.doc"
        << "";
    // A '?' in the number is literal too, so 55.doc does not match 5?.
    QTest::newRow("question mark in the number") << "5?"
                                                 << "-" << QStringList{s + "55.doc"} << ""
                                                 << "Файл не найден!";
    // Brackets are literal, so [5].doc is taken and 5.doc is not.
    QTest::newRow("bracket in the number")
        << "[5]"
        << "-" << QStringList{s + "5.doc", s + "[5].doc"} << "@" + s + "[5].doc"
        << "";
    // With both numbers null, no file matches.
    QTest::newRow("no number") << "-"
                               << "-" << QStringList{s + "a.doc"} << ""
                               << "Файл не найден!";
    // 3-Р Корпус sorts first, because a space comes before '_', yet the folder with the underscore
    // after the prefix is used.
    QTest::newRow("project folder with underscore first")
        << "5"
        << "-"
        << QStringList{QStringLiteral("007_Семь/3-Р Корпус/Сметы/5.doc"), "007_Семь/3-Р_Другой/Сметы/5.doc"}
        << "@007_Семь/3-Р_Другой/Сметы/5.doc"
        << "";
    // 0070_Другая does not count as build 007.
    QTest::newRow("no build folder") << "5"
                                     << "-" << QStringList{QStringLiteral("0070_Другая/")} << ""
                                     << "Путь \"@007*\" не найден.";
    QTest::newRow("no project folder")
        << "5"
        << "-" << QStringList{QStringLiteral("007_Семь/3-РП_Корпус/Сметы/5.doc")} << ""
        << "Путь \"@007_Семь/3-Р*\" не найден.";
    // A missing estimates folder gives the same message as a missing file.
    QTest::newRow("no estimates folder")
        << "5"
        << "-" << QStringList{QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/5.doc")} << ""
        << "Файл не найден!";
}

void TestDocumentStore::smetFile() {
    QFETCH(QString, snomer);
    QFETCH(QString, abcnomer);
    QFETCH(QStringList, entries);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    makeEntries(entries);

    // "-" becomes SQL NULL and any other value is quoted. The row values contain no quote marks.
    auto literal = [](const QString& v) {
        return v == u'-' ? QStringLiteral("NULL") : u'\'' + v + u'\'';
    };
    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY) VALUES (1, 7)"));
    exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND) VALUES (2, 1, '3', 'Р')"));
    // The mark starts opposite to what the lookup should leave.
    exec(QStringLiteral(
             "INSERT INTO SMETS2 (SMETID, PROJID, SNOMER, ABCNOMER, W_FILE) VALUES (8, 2, %1, %2, '%3')")
             .arg(literal(snomer), literal(abcnomer), opened.isEmpty() ? QStringLiteral("+") : QString()));
    // A second estimate of the same project, marked 'x', must keep its mark, which shows that only
    // row 8 is written.
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, SNOMER, W_FILE) VALUES (9, 2, '5', 'x')"));

    ScriptedInteractionScope ui;
    if (!message.isEmpty())
        ui->expectMessage();
    else
        ui->expectOpenPath(true);
    // OpenSmetFile returns true exactly on the rows that expect no message.
    QCOMPARE(TArchiveApplication::Instance().OpenSmetFile(8), message.isEmpty());
    const Outcome o = outcome(ui.service());
    QCOMPARE(o.messages, message.isEmpty() ? QStringList() : QStringList{expand(message)});
    QCOMPARE(o.opened, opened.isEmpty() ? QStringList() : QStringList{expand(opened)});
    // Success leaves '+' and failure leaves the mark empty, the opposite of what was inserted.
    QCOMPARE(scalar(QStringLiteral("SELECT W_FILE FROM SMETS2 WHERE SMETID = 8")),
             opened.isEmpty() ? QString() : QStringLiteral("+"));
    QCOMPARE(scalar(QStringLiteral("SELECT W_FILE FROM SMETS2 WHERE SMETID = 9")), QStringLiteral("x"));
}

void TestDocumentStore::smetFileOfNoEstimate() {
    // No SMETS2 row has id 404. The tree holds a file under 000_Ноль/-_/Сметы, yet the lookup
    // fails with its plain not-found message and leaves the path empty.
    makeEntries({QStringLiteral("000_Ноль/-_/Сметы/a.doc")});
    ScriptedInteractionScope ui;
    ui->expectMessage();
    QString path;
    QVERIFY(!TArchiveApplication::Instance().FindSmetFile(404, &path));
    QCOMPARE(outcome(ui.service()).messages, QStringList{QStringLiteral("Файл не найден!")});
    QVERIFY(path.isEmpty());
}

// --------------------------------------------------------- outgoing letters

void TestDocumentStore::letterTarget_data() {
    // Columns: the recipient, the letter date, the entries to make, and the file name and folder
    // expected from OutgoingLetterTarget.
    QTest::addColumn<QString>("whom");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("folder");

    // 0070_Другая is made first, and the build 7 lookup must not take it.
    const QStringList build{QStringLiteral("0070_Другая/"), QStringLiteral("007_Семь/")};
    // The file name joins 12, 7 and 34 with '-', follows them with '_', the recipient and .doc.
    // The folder is the build folder, then Исходящие, then Документы_ plus the year.
    QTest::newRow("plain") << QStringLiteral("ООО Ромашка") << QDate(2023, 5, 4) << build
                           << QStringLiteral("Письмо_12-7-34_ООО Ромашка.doc")
                           << QStringLiteral("@007_Семь/Исходящие/Документы_2023");
    // The recipient is cleaned as CleanFileName would clean it. Trailing blanks are dropped, while
    // the double space inside stays.
    QTest::newRow("slash, colon and quotes")
        << QStringLiteral("ЗАО \"Север/Юг\": отдел  ") << QDate(2023, 5, 4) << build
        << QStringLiteral("Письмо_12-7-34_ЗАО 'Север Юг'  отдел.doc")
        << QStringLiteral("@007_Семь/Исходящие/Документы_2023");
    // The date is taken relative to today, so the row holds in any year.
    const QDate lastYear = QDate::currentDate().addYears(-1);
    QTest::newRow("last year's letter")
        << QStringLiteral("Кому") << lastYear << build << QStringLiteral("Письмо_12-7-34_Кому.doc")
        << QStringLiteral("@007_Семь/Исходящие/Документы_") + QString::number(lastYear.year());
    // A null date puts the letter in the folder of the current year.
    QTest::newRow("no date: this year")
        << QStringLiteral("Кому") << QDate() << build << QStringLiteral("Письмо_12-7-34_Кому.doc")
        << QStringLiteral("@007_Семь/Исходящие/Документы_") + QString::number(QDate::currentDate().year());
    // Without a build folder the Folder is empty, but the file name is still built.
    QTest::newRow("no build folder") << QStringLiteral("Кому") << QDate(2023, 5, 4)
                                     << QStringList{QStringLiteral("0070_Другая/")}
                                     << QStringLiteral("Письмо_12-7-34_Кому.doc") << QString();
}

void TestDocumentStore::letterTarget() {
    QFETCH(QString, whom);
    QFETCH(QDate, date);
    QFETCH(QStringList, entries);
    QFETCH(QString, fileName);
    QFETCH(QString, folder);
    makeEntries(entries);
    ScriptedInteractionScope ui;
    const TLetterTarget target = TArchiveApplication::Instance().OutgoingLetterTarget(
        QStringLiteral("12"), 7, QStringLiteral("34"), whom, date);
    QCOMPARE(target.FileName, fileName);
    QCOMPARE(target.Folder, expand(folder));
    // The letter target is computed without any message, even when no folder is found.
    QVERIFY(ui->calls().isEmpty());
}

// ------------------------------------------------------------------ sheets

void TestDocumentStore::sheetFiles_data() {
    // scan chooses OpenSheetScan, otherwise OpenSheetDrawing. Both take the LISTS id 9.
    QTest::addColumn<bool>("scan");
    QTest::addColumn<QString>("pkey");
    QTest::addColumn<QString>("pkind");
    QTest::addColumn<int>("invnum");
    QTest::addColumn<QString>("indication");
    QTest::addColumn<QString>("lkey");     // empty: null
    QTest::addColumn<QString>("numlists"); // empty: null
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("browsed");
    QTest::addColumn<QString>("mark"); // MARK_TIF afterwards (it starts as "x")

    // The drawing set folder is found by *_012*, built from inventory number 12 padded to three
    // digits, so АС_012 Корпус matches.
    const QString set = QStringLiteral("007_Семь/3-Р_Корпус/Чертежи/АС_012 Корпус/");
    const QString setPath = QStringLiteral("@") + set;
    const QString untouched = QStringLiteral("x");
    // The mark a successful scan lookup writes into MARK_TIF.
    const QString marked = QStringLiteral("Ц");

    // With a designation, the file name is SafeFileName of it, so АС.1/2 gives АС_1_2, with .dwg
    // for a drawing. The drawing leaves the mark 'x' alone.
    QTest::newRow("drawing by designation")
        << false << "3"
        << "Р" << 12 << "АС.1/2"
        << "5"
        << "" << QStringList{set + QStringLiteral("АС_1_2.dwg")} << QStringList{} << setPath + "АС_1_2.dwg"
        << "" << untouched;
    // A scan uses .tif, and its success writes the mark Ц.
    QTest::newRow("scan by designation")
        << true << "3"
        << "Р" << 12 << "АС.1/2"
        << "5"
        << "1" << QStringList{set + QStringLiteral("АС_1_2.tif")} << QStringList{} << setPath + "АС_1_2.tif"
        << "" << marked;
    // Without a designation, a drawing is named лист, a space and the LKEY, followed by .dwg.
    QTest::newRow("drawing by number")
        << false << "3"
        << "Р" << 12 << ""
        << "5"
        << "" << QStringList{set + QStringLiteral("лист 5.dwg")} << QStringList{} << setPath + "лист 5.dwg"
        << "" << untouched;
    // A scan by number uses лист5.tif with no space, even when лист 5.tif also exists.
    QTest::newRow("scan by number") << true << "3"
                                    << "Р" << 12 << ""
                                    << "5"
                                    << ""
                                    << QStringList{set + QStringLiteral("лист 5.tif"), set + "лист5.tif"}
                                    << QStringList{} << setPath + "лист5.tif"
                                    << "" << marked;
    // A missing scan clears the mark. The message names the exact file that was looked for.
    QTest::newRow("scan missing") << true << "3"
                                  << "Р" << 12 << ""
                                  << "5"
                                  << "" << QStringList{set + QStringLiteral("лист 5.tif")}
                                  << QStringList{QStringLiteral("Файл \"") + setPath +
                                                 "лист5.tif\" не найден!"}
                                  << ""
                                  << ""
                                  << "";
    // A missing drawing shows one message and leaves the mark 'x'.
    QTest::newRow("drawing missing") << false << "3"
                                     << "Р" << 12 << "АС.1/2"
                                     << ""
                                     << "" << QStringList{set}
                                     << QStringList{QStringLiteral("Файл \"") + setPath +
                                                    "АС_1_2.dwg\" не найден!"}
                                     << ""
                                     << "" << untouched;
    // With an empty stage, the project folder 12-_ is tried first and taken, even though
    // 12-Насосная also exists.
    QTest::newRow("empty stage: 12-_ first")
        << false << "12"
        << "" << 12 << "АС.1/2"
        << ""
        << ""
        << QStringList{QStringLiteral("007_Семь/12-Насосная/"),
                       "007_Семь/12-_Насосная/Чертежи/АС_012/АС_1_2.dwg"}
        << QStringList{} << "@007_Семь/12-_Насосная/Чертежи/АС_012/АС_1_2.dwg"
        << "" << untouched;
    // Without a 12-_ folder, the prefix 12- is used.
    QTest::newRow("empty stage: then 12-")
        << false << "12"
        << "" << 12 << "АС.1/2"
        << ""
        << "" << QStringList{QStringLiteral("007_Семь/12-Насосная/Чертежи/АС_012/АС_1_2.dwg")}
        << QStringList{} << "@007_Семь/12-Насосная/Чертежи/АС_012/АС_1_2.dwg"
        << "" << untouched;
    // 12_Насосная, the form that note lookups accept, is not accepted for sheets. Two messages
    // follow, one for the path 12-* and one for the missing file, and the mark is cleared.
    QTest::newRow("empty stage: folder made for notes")
        << true << "12"
        << "" << 12 << "АС.1/2"
        << ""
        << "" << QStringList{QStringLiteral("007_Семь/12_Насосная/Чертежи/АС_012/АС_1_2.tif")}
        << QStringList{QStringLiteral("Путь \"@007_Семь/12-*\" не найден."),
                       QStringLiteral("Файл не найден! директории не существует!")}
        << ""
        << ""
        << "";
    // Stage Р skips 3-РП_Другой and takes 3-Р Корпус.
    QTest::newRow("project of another stage")
        << false << "3"
        << "Р" << 12 << "АС.1/2"
        << ""
        << ""
        << QStringList{QStringLiteral("007_Семь/3-РП_Другой/Чертежи/АС_012/АС_1_2.dwg"),
                       "007_Семь/3-Р Корпус/Чертежи/АС_012/АС_1_2.dwg"}
        << QStringList{} << "@007_Семь/3-Р Корпус/Чертежи/АС_012/АС_1_2.dwg"
        << "" << untouched;
    // Scan lookups show two messages on a missing build folder, and the mark ends empty.
    QTest::newRow("no build folder") << true << "3"
                                     << "Р" << 12 << "АС.1/2"
                                     << ""
                                     << "" << QStringList{QStringLiteral("0070_Другая/")}
                                     << QStringList{QStringLiteral("Путь \"@007*\" не найден."),
                                                    QStringLiteral(
                                                        "Файл не найден! директории не существует!")}
                                     << ""
                                     << ""
                                     << "";
    // АС_0123 does not match *_012*, so the set folder is missing.
    QTest::newRow("no drawing set folder")
        << true << "3"
        << "Р" << 12 << "АС.1/2"
        << ""
        << "" << QStringList{QStringLiteral("007_Семь/3-Р_Корпус/Чертежи/АС_0123/АС_1_2.tif")}
        << QStringList{QStringLiteral("Путь \"@007_Семь/3-Р_Корпус/Чертежи/*_012*\" не найден"),
                       QStringLiteral("Файл не найден! директории не существует!")}
        << ""
        << ""
        << "";
    // NUMLISTS 3 makes the designation name a folder, АС_1_2/. It is shown in the folder window
    // and nothing is opened.
    QTest::newRow("multi-file drawing")
        << false << "3"
        << "Р" << 12 << "АС.1/2"
        << ""
        << "3" << QStringList{set + QStringLiteral("АС_1_2/1.dwg")} << QStringList{} << ""
        << QStringLiteral("Листы чертежа|") + setPath + "АС_1_2/" << untouched;
    // NUMLISTS 0 also leads to a folder. Here the scan mark ends empty although the folder is
    // shown.
    QTest::newRow("multi-file scan by number")
        << true << "3"
        << "Р" << 12 << ""
        << "5"
        << "0" << QStringList{set + QStringLiteral("лист 5/1.tif")} << QStringList{} << ""
        << QStringLiteral("Листы чертежа|") + setPath + "лист 5/"
        << "";
    // NUMLISTS 2 without the folder gives the path message and clears the mark. The single file
    // АС_1_2.tif beside it is not used.
    QTest::newRow("multi-file folder missing") << true << "3"
                                               << "Р" << 12 << "АС.1/2"
                                               << ""
                                               << "2" << QStringList{set + QStringLiteral("АС_1_2.tif")}
                                               << QStringList{QStringLiteral("Путь не найден!")} << ""
                                               << ""
                                               << "";
}

void TestDocumentStore::sheetFiles() {
    QFETCH(bool, scan);
    QFETCH(QString, pkey);
    QFETCH(QString, pkind);
    QFETCH(int, invnum);
    QFETCH(QString, indication);
    QFETCH(QString, lkey);
    QFETCH(QString, numlists);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, messages);
    QFETCH(QString, opened);
    QFETCH(QString, browsed);
    QFETCH(QString, mark);
    makeEntries(entries);

    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY) VALUES (1, 7)"));
    exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND) VALUES (2, 1, '%1', '%2')")
             .arg(pkey, pkind));
    exec(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (4, 2, %1)").arg(invnum));
    // LKEY and NUMLISTS go in unquoted, or as NULL when empty. MARK_TIF starts as 'x', so a row
    // expecting 'x' shows that the mark was not touched.
    exec(QStringLiteral("INSERT INTO LISTS (LISTID, DRAFTID, LKEY, INDICATION, NUMLISTS, MARK_TIF) "
                        "VALUES (9, 4, %1, '%2', %3, 'x')")
             .arg(lkey.isEmpty() ? QStringLiteral("NULL") : lkey, indication,
                  numlists.isEmpty() ? QStringLiteral("NULL") : numlists));

    ScriptedInteractionScope ui;
    // One message is expected per listed text. Their order is checked later, after expand.
    for (int i = 0; i < messages.size(); ++i)
        ui->expectMessage();
    if (!opened.isEmpty())
        ui->expectOpenPath(true);
    QString shown;
    if (!browsed.isEmpty()) {
        // The handler records the caption and folder only for a TListFlsFrm, and rejects the
        // dialog. The lookup still counts the sheet as shown.
        ui->expectDialog([&](QDialog& dialog) {
            if (qobject_cast<TListFlsFrm*>(&dialog))
                shown = shownWindow(dialog);
            return int(QDialog::Rejected);
        });
    }
    TArchiveApplication& app = TArchiveApplication::Instance();
    const bool result = scan ? app.OpenSheetScan(9) : app.OpenSheetDrawing(9);
    // The result is true whenever a file was opened or a folder window was shown.
    QCOMPARE(result, !opened.isEmpty() || !browsed.isEmpty());

    const Outcome o = outcome(ui.service());
    QCOMPARE(o.messages, expand(messages));
    QCOMPARE(o.opened, opened.isEmpty() ? QStringList() : QStringList{expand(opened)});
    QCOMPARE(shown, browsed.isEmpty() ? QString() : expand(browsed));
    // The mark is compared after SQL TRIM, so a cleared mark reads as empty.
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(MARK_TIF) FROM LISTS WHERE LISTID = 9")), mark);
}

void TestDocumentStore::folderWithoutWindowsGoesToTheDesktop() {
    // A program that registered no folder windows hands the folder of a
    // multi-file sheet to the desktop.
    makeEntries({QStringLiteral("007_Семь/3-Р_Корпус/Чертежи/АС_012/лист 5/1.dwg")});
    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY) VALUES (1, 7)"));
    exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND) VALUES (2, 1, '3', 'Р')"));
    exec(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (4, 2, 12)"));
    exec(QStringLiteral("INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NUMLISTS) VALUES (9, 4, 5, 2)"));
    // Without a window factory no folder window is made, so the folder goes to OpenPath instead of
    // a dialog.
    TArchiveApplication::SetFolderWindowFactory(nullptr);
    ScriptedInteractionScope ui;
    ui->expectOpenPath(true);
    const bool shown = TArchiveApplication::Instance().OpenSheetDrawing(9);
    // The windows are registered again before any check, so a failing QVERIFY below cannot leave
    // later tests without them.
    RegisterDocumentFileWindows();
    QVERIFY(shown);
    // The folder is passed without a trailing separator.
    QCOMPARE(outcome(ui.service()).opened,
             QStringList{expand(QStringLiteral("@007_Семь/3-Р_Корпус/Чертежи/АС_012/лист 5"))});
}

// ------------------------------------------------------- equipment drawings

void TestDocumentStore::equipmentDrawing_data() {
    // kind 0 asks for the source drawing (.dwg) and kind 1 for the scan (.tif).
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withDrawing");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("browsed");

    // The equipment folder lies below the build, the project and НО, and joins NAZNACH, POSIT with
    // '/' turned to '_', and INVNUM with '_'. Н01, 1/2 and 45 give Н01_1_2_45.
    const QString pos = QStringLiteral("007_Семь/3-Р_Корпус/НО/Н01_1_2_45/");
    // The file name is OBOZN1 followed by OBOZN2, so АБВ.12 and -01 give АБВ.12-01. kind 0 takes
    // the .dwg file even when a .tif exists.
    QTest::newRow("source") << 0 << true << QStringList{pos + "АБВ.12-01.dwg", pos + "АБВ.12-01.tif"} << ""
                            << QStringLiteral("@") + pos + "АБВ.12-01.dwg"
                            << "";
    // kind 1 takes the .tif file of the same name.
    QTest::newRow("scan") << 1 << true << QStringList{pos + "АБВ.12-01.dwg", pos + "АБВ.12-01.tif"} << ""
                          << QStringLiteral("@") + pos + "АБВ.12-01.tif"
                          << "";
    // The project prefix is 3-Р_. 3-Р__А matches it and sorts before 3-Р_Б, because '_' comes
    // before Cyrillic letters, so it is the folder used.
    QTest::newRow("project folder by double underscore")
        << 0 << true
        << QStringList{QStringLiteral("007_Семь/3-Р_Б/"), "007_Семь/3-Р__А/НО/Н01_1_2_45/АБВ.12-01.dwg"} << ""
        << "@007_Семь/3-Р__А/НО/Н01_1_2_45/АБВ.12-01.dwg"
        << "";
    // A folder named like the drawing is shown in the equipment drawings window, and nothing is
    // opened.
    QTest::newRow("folder of the drawing")
        << 1 << true << QStringList{pos + "АБВ.12-01/1.tif"} << ""
        << "" << QStringLiteral("Просмотр чертежей НО|@") + pos + "АБВ.12-01/";
    // The source drawing is asked for but only the .tif exists, so the lookup shows the not-found
    // message.
    QTest::newRow("nothing") << 0 << true << QStringList{pos + "АБВ.12-01.tif"} << "Файл не найден!"
                             << ""
                             << "";
    QTest::newRow("no build folder") << 0 << true << QStringList{} << "Путь \"@007*\" не найден."
                                     << ""
                                     << "";
    QTest::newRow("no project folder") << 0 << true << QStringList{QStringLiteral("007_Семь/3-РП_Корпус/")}
                                       << "Путь \"@007_Семь/3-Р_*\" не найден."
                                       << ""
                                       << "";
    // Without a DRAFTS2 row there is no message and nothing is opened, and the result is false.
    QTest::newRow("no drawings") << 0 << false << QStringList{pos + "АБВ.12-01.dwg"} << ""
                                 << ""
                                 << "";
}

void TestDocumentStore::equipmentDrawing() {
    QFETCH(int, kind);
    QFETCH(bool, withDrawing);
    QFETCH(QStringList, entries);
    QFETCH(QString, message);
    QFETCH(QString, opened);
    QFETCH(QString, browsed);
    makeEntries(entries);

    // No BUILDS row is needed, because the build key 7 is passed straight to OpenEquipmentDrawing.
    exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND) VALUES (2, 1, '3', 'Р')"));
    exec(QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT, INVNUM) "
                        "VALUES (5, 2, 'Н01', '1/2', 45)"));
    if (withDrawing)
        exec(QStringLiteral(
            "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, OBOZN1, OBOZN2) VALUES (6, 5, 'АБВ.12', '-01')"));
    // Three separate queries stand on the project, the position and its drawings, which
    // OpenEquipmentDrawing receives as datasets.
    platform::db::Query projects(m_dm->Base());
    projects.setSql(QStringLiteral("SELECT * FROM PROJECTS WHERE PROJID = 2"));
    projects.open();
    platform::db::Query positions(m_dm->Base());
    positions.setSql(QStringLiteral("SELECT * FROM D2POSIT WHERE POSITID = 5"));
    positions.open();
    platform::db::Query drawings(m_dm->Base());
    drawings.setSql(QStringLiteral("SELECT * FROM DRAFTS2 WHERE POSITID = 5"));
    drawings.open();

    ScriptedInteractionScope ui;
    if (!message.isEmpty())
        ui->expectMessage();
    if (!opened.isEmpty())
        ui->expectOpenPath(true);
    QString shown;
    if (!browsed.isEmpty())
        ui->expectDialog([&](QDialog& dialog) {
            if (qobject_cast<TFormDraftsNO*>(&dialog))
                shown = shownWindow(dialog);
            return int(QDialog::Rejected);
        });
    const bool result =
        TArchiveApplication::Instance().OpenEquipmentDrawing(&positions, &projects, kind, 7, &drawings);
    QCOMPARE(result, !opened.isEmpty() || !browsed.isEmpty());
    const Outcome o = outcome(ui.service());
    QCOMPARE(o.messages, message.isEmpty() ? QStringList() : QStringList{expand(message)});
    QCOMPARE(o.opened, opened.isEmpty() ? QStringList() : QStringList{expand(opened)});
    // On rows without a browse, both sides are empty, since expand leaves an empty text empty.
    QCOMPARE(shown, expand(browsed));
    // The total number of recorded calls must equal those accounted for, so no extra call or
    // dialog went unnoticed.
    QCOMPARE(ui->calls().size(), o.messages.size() + o.opened.size() + (browsed.isEmpty() ? 0 : 1));
}

// -------------------------------------------------------- incoming letters

void TestDocumentStore::incomingLetter_data() {
    QTest::addColumn<bool>("openFile");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("mark");

    // The letter folder is the build folder, then Входящие, then Документы_ plus the year of the
    // letter's date, 2007 here.
    const QString year = QStringLiteral("007_Семь/Входящие/Документы_2007/");
    // The file is found by the pattern 7-15_*. 7-150_Другое.pdf does not match, because 0 follows
    // 15.
    QTest::newRow("found and opened")
        << true << QStringList{year + "7-15_Письмо.pdf", year + "7-150_Другое.pdf"} << ""
        << QStringLiteral("@") + year + "7-15_Письмо.pdf"
        << "+";
    // When the file is found but not opened, the letter is still marked and the call returns true.
    QTest::newRow("found, not opened") << false << QStringList{year + "7-15_Письмо.pdf"} << ""
                                       << ""
                                       << "+";
    QTest::newRow("no build folder") << true << QStringList{QStringLiteral("008_Восемь/")}
                                     << "Путь \"@007*\" не найден."
                                     << ""
                                     << "";
    // A matching file in Документы_2008 is not looked at. The message names the pattern within the
    // 2007 folder.
    QTest::newRow("no letter") << true
                               << QStringList{year + "7-150_Другое.pdf",
                                              "007_Семь/Входящие/Документы_2008/7-15_.pdf"}
                               << QStringLiteral("Файл \"@") + year + "7-15_*\" не найден."
                               << ""
                               << "";
    // A folder matching the pattern is not taken as the letter, and the message names that folder.
    QTest::newRow("a folder, not a file") << true << QStringList{year + "7-15_Папка/"}
                                          << QStringLiteral("Файл \"@") + year + "7-15_Папка\" не найден!"
                                          << ""
                                          << "";
}

void TestDocumentStore::incomingLetter() {
    QFETCH(bool, openFile);
    QFETCH(QStringList, entries);
    QFETCH(QString, message);
    QFETCH(QString, opened);
    QFETCH(QString, mark);
    makeEntries(entries);
    // Row 11 starts with the opposite of the expected mark. Row 12 keeps 'x' only if nothing else
    // is written.
    exec(
        QStringLiteral("INSERT INTO LETTERVH (LETVHID, SHIFRNOM_VH, INVNUM, W_FILE) VALUES (11, 7, 15, '%1')")
            .arg(mark.isEmpty() ? QStringLiteral("+") : QString()));
    exec(QStringLiteral(
        "INSERT INTO LETTERVH (LETVHID, SHIFRNOM_VH, INVNUM, W_FILE) VALUES (12, 7, 16, 'x')"));

    ScriptedInteractionScope ui;
    if (!message.isEmpty())
        ui->expectMessage();
    if (!opened.isEmpty())
        ui->expectOpenPath(true);
    // 7 and 15 match SHIFRNOM_VH and INVNUM of row 11, whose id is passed last. The call returns
    // true exactly when the mark ends as '+'.
    QCOMPARE(TArchiveApplication::Instance().OpenIncomingLetter(7, openFile, QDate(2007, 6, 1), 15, 11),
             !mark.isEmpty());
    const Outcome o = outcome(ui.service());
    QCOMPARE(o.messages, message.isEmpty() ? QStringList() : QStringList{expand(message)});
    QCOMPARE(o.opened, opened.isEmpty() ? QStringList() : QStringList{expand(opened)});
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(W_FILE) FROM LETTERVH WHERE LETVHID = 11")), mark);
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(W_FILE) FROM LETTERVH WHERE LETVHID = 12")),
             QStringLiteral("x"));
}

// ---------------------------------------------------------------- protocols

void TestDocumentStore::protocols() {
    // 0070_Другая is made to show that it is not taken for build 007.
    makeEntries({QStringLiteral("0070_Другая/"), QStringLiteral("007_Семь/Протоколы/")});
    TArchiveCore& core = TArchiveCore::Instance();
    // The protocols path is the build folder, then Протоколы, with a trailing separator.
    QCOMPARE(core.GetProtocolsPath(QStringLiteral("007")), expand(QStringLiteral("@007_Семь/Протоколы/")));
    // An unknown build gives the root itself.
    QCOMPARE(core.GetProtocolsPath(QStringLiteral("045")), m_root);

    ScriptedInteractionScope ui;
    ui->expectOpenPath(true).expectOpenPath(true);
    // Both slash forms are accepted. Each file is opened below the root's own Протоколы folder,
    // not the build's, with separators made native.
    QVERIFY(core.OpenProtocolDocument(QStringLiteral("\\2007\\05.pdf")));
    QVERIFY(core.OpenProtocolDocument(QStringLiteral("/2007/06.pdf")));
    QCOMPARE(outcome(ui.service()).opened, (QStringList{expand(QStringLiteral("@Протоколы/2007/05.pdf")),
                                                        expand(QStringLiteral("@Протоколы/2007/06.pdf"))}));
}

// The store's folders are read once and kept while they do not change: a
// folder made or removed right after a lookup is seen by the next one.
void TestDocumentStore::folderChangesAreSeenAtOnce() {
    // A separate temporary folder, independent of the store root and of the archive parameters.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + QDir::separator();
    QVERIFY(QDir().mkpath(folder + QStringLiteral("012 Стройка")));
    QString found;
    // 012 Стройка is found by key, since a space follows 012.
    QVERIFY(docstore::FindEntryByKey(folder, QStringLiteral("012"), &found));
    // This miss happens just before 013 Новая is made, and the next search must not repeat it.
    QVERIFY(!docstore::FindEntryByPrefix(folder, QStringLiteral("013"), &found));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("013 Новая")));
    QVERIFY(docstore::FindEntryByPrefix(folder, QStringLiteral("013"), &found));
    QCOMPARE(found, QStringLiteral("013 Новая"));
    // An earlier name made later comes first at once.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("012 Ангар")));
    // 012 Ангар sorts before 012 Стройка, so it must be returned right after it is made.
    QVERIFY(docstore::FindEntryByKey(folder, QStringLiteral("012"), &found));
    QCOMPARE(found, QStringLiteral("012 Ангар"));
    // Once it is removed, the search returns 012 Стройка again.
    QVERIFY(QDir(folder).rmdir(QStringLiteral("012 Ангар")));
    QVERIFY(docstore::FindEntryByKey(folder, QStringLiteral("012"), &found));
    QCOMPARE(found, QStringLiteral("012 Стройка"));
    // After the rename no entry starts with the key 012, so the search fails.
    QVERIFY(QDir(folder).rename(QStringLiteral("012 Стройка"), QStringLiteral("014 Стройка")));
    QVERIFY(!docstore::FindEntryByKey(folder, QStringLiteral("012"), &found));
}

ARCHIVE_TEST_MAIN(TestDocumentStore)
#include "tst_documentstore.moc"
