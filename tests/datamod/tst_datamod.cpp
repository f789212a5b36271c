// The data module against real archive and reference databases: the shared
// datasets and their handlers, numbering, lookups, statistics, uniqueness
// tests, file marks and orders.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "data/DataMod.h"
#include "db/Errors.h"
#include "db/RTables.h"

#include <QTest>

using platform::db::DataSet;
using platform::db::DataSetError;
using platform::db::FieldKind;
using platform::db::Query;

// Registering TLetterBook and TEditMode as metatypes lets QTest::addColumn and QFETCH carry them
// as data columns in lettersAreNumberedPerCalendarYear_data and
// allDraftsProjectDependsOnEditMode_data.
Q_DECLARE_METATYPE(TLetterBook)
Q_DECLARE_METATYPE(TEditMode)

namespace {

// Implements IMainWindowState with two public fields that the tests set directly. The module reads
// them only after SetMainWindowState has been given this object's address. init detaches it again
// before every test, so a test that never attaches it runs with no window.
class FakeWindow : public IMainWindowState {
public:
    // Returned by OldProjectChecked. In projectFlagFromTheWindow, true leads to ISOLD 'T' on every
    // post of a project and false to 'F'.
    bool oldProject = false;
    // Returned by EditMode. In allDraftsProjectDependsOnEditMode, emChange keeps a drawing set's
    // project on post, while emAdd and the emBrowse default move it to the current project.
    TEditMode mode = emBrowse;
    bool OldProjectChecked() const override { return oldProject; }
    TEditMode EditMode() const override { return mode; }
};

// The single-character string that the calculated mark fields (MARK, MARK_PDF, MARK2 and the
// protocols' mark) hold when set. When unset they read as an empty string, so the tests compare
// against this or against QString().
const QString kMark = QString(QChar(0x221A));

} // namespace

// Runs the data module against two temporary databases, an archive and a reference one, for the
// whole run. Before every test function, init closes all shared datasets and empties the tables
// the tests write, so each test seeds exactly the rows it needs.
class TestDataMod : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once: creates and fills both databases and opens them in one TDM, which all the tests
    // then share.
    void initTestCase();
    void cleanupTestCase();
    // Runs before every test function and every data row, so each row starts from empty tables.
    void init();
    void cleanup();

    // Each *_data slot fills the rows that its namesake below fetches with QFETCH; the test body
    // runs once per row, with init before each run.
    void sharedDatasets_data();
    void sharedDatasets();
    void displaySettings_data();
    void displaySettings();
    void letterQueriesSelectThePeriod();

    void inventoryNumbersSpanTheWholeTable_data();
    void inventoryNumbersSpanTheWholeTable();
    void nextNumberAcceptsOnlyIdentifiers_data();
    void nextNumberAcceptsOnlyIdentifiers();
    void lettersAreNumberedPerCalendarYear_data();
    void lettersAreNumberedPerCalendarYear();
    void letterYearMustBeFull();

    void orderCodes_data();
    void orderCodes();
    void noteMarks_data();
    void noteMarks();
    void estimateAndProtocolMarks();
    void markOperations();

    void draftStatistics();
    void positionStatistics();
    void smetFileMask_data();
    void smetFileMask();
    void duplicateDraftSets();
    void duplicatePositionsAreReported();
    void duplicateEstimateNumbers();
    void quotedValuesAreStoredAndFoundExactly();
    void checksWithValuesNoColumnHolds_data();
    void checksWithValuesNoColumnHolds();

    void copyMasterKeyWithZeroMaster_data();
    void copyMasterKeyWithZeroMaster();
    void copyMasterKeyIntoAnotherColumn();
    void inventoryListsFollowPosts_data();
    void inventoryListsFollowPosts();
    void projectFlagFromTheWindow_data();
    void projectFlagFromTheWindow();
    void allDraftsProjectDependsOnEditMode_data();
    void allDraftsProjectDependsOnEditMode();
    void equipmentDrawingsAndSheets();
    void protocolKeyFromTheGenerator();

    void lookups();
    void countsAndPages();
    void adHocQueries();

private:
    // Maps a dataset's object name to the module's shared dataset of that name; closeAll and the
    // data-driven tests reach datasets through it.
    DataSet* dataSet(const QString& name) const;
    // Runs a statement on the archive database; statements for the reference database go through
    // m_sprav directly.
    void exec(const QString& sql) { m_archive->exec(sql); }
    // Reads one value back as text, so the tests can check what actually reached the table rather
    // than what a dataset shows.
    QString scalar(const QString& sql) { return m_archive->scalar(sql); }
    // Build 1 (BKEY 12) with project 1 (PKEY 3, stage Р), and the datasets
    // of the hierarchy opened on them as the main window does.
    void seedHierarchy(const QString& isOld = QStringLiteral("'F'"));
    // Opens builds, locates buildId, and reopens the master-detail chain down to the sheets. A
    // projId of 0 skips locating a project, which leaves whatever row, if any, the projects
    // dataset opened on.
    void openHierarchy(int buildId = 1, int projId = 1);
    // Cancels pending edits and closes every shared dataset.
    void closeAll();

    // Owns the temporary archive database; it is created before m_dm opens it and is released
    // after m_dm.
    std::unique_ptr<TempDatabase> m_archive;
    // Owns the reference database, which holds GIP and OTDEL and is reached through SprBase().
    std::unique_ptr<TempDatabase> m_sprav;
    // The module under test. It is created once, so dataset settings and the window pointer
    // persist between tests unless init resets them.
    std::unique_ptr<TDM> m_dm;
    // Reassigned to defaults in init; the tests attach it with SetMainWindowState when they need a
    // window.
    FakeWindow m_window;
};

// The hash is rebuilt on each call from the module's accessors, so it always reflects the current
// objects. Keys are expected to equal each dataset's objectName, which sharedDatasets checks.
DataSet* TestDataMod::dataSet(const QString& name) const {
    const QHash<QString, DataSet*> all = {
        {QStringLiteral("qBuilds"), m_dm->qBuilds()},
        {QStringLiteral("qProjects"), m_dm->qProjects()},
        {QStringLiteral("qNotes"), m_dm->qNotes()},
        {QStringLiteral("qSmets"), m_dm->qSmets()},
        {QStringLiteral("qDrafts"), m_dm->qDrafts()},
        {QStringLiteral("qPos"), m_dm->qPos()},
        {QStringLiteral("qDraft2"), m_dm->qDraft2()},
        {QStringLiteral("qLists2"), m_dm->qLists2()},
        {QStringLiteral("qDraftsAll"), m_dm->qDraftsAll()},
        {QStringLiteral("qNotesAll"), m_dm->qNotesAll()},
        {QStringLiteral("qInvNotes"), m_dm->qInvNotes()},
        {QStringLiteral("qInvSmets"), m_dm->qInvSmets()},
        {QStringLiteral("qInvDrafts"), m_dm->qInvDrafts()},
        {QStringLiteral("qInvDrafts2"), m_dm->qInvDrafts2()},
        {QStringLiteral("qInvPosit"), m_dm->qInvPosit()},
        {QStringLiteral("qPosAll"), m_dm->qPosAll()},
        {QStringLiteral("qGIP"), m_dm->qGIP()},
        {QStringLiteral("QProtocols"), m_dm->QProtocols()},
        {QStringLiteral("qLetterIn"), m_dm->qLetterIn()},
        {QStringLiteral("qLetterOutAll"), m_dm->qLetterOutAll()},
        {QStringLiteral("qLetterInAll"), m_dm->qLetterInAll()},
    };
    // QHash::value returns nullptr for a name that is not in the table.
    DataSet* ds = all.value(name);
    // qFatal aborts the whole run, so a misspelt name in a data row cannot turn into a null
    // dereference inside a test.
    if (!ds)
        qFatal("no dataset %s", qPrintable(name));
    return ds;
}

// Both databases are created and their schema scripts run before TDM exists, because OpenDatabases
// opens them by path. The third and fourth arguments are passed as they stand: "ARCHOP" and an
// empty string.
void TestDataMod::initTestCase() {
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    // QVERIFY2 stops initTestCase with the database's own error text if the file could not be
    // created.
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    m_dm = std::make_unique<TDM>();
    // The structure check stays silent on our own scripts: any message or
    // error window would fail here.
    QCOMPARE(m_dm->OpenDatabases(m_archive->path(), m_sprav->path(), QStringLiteral("ARCHOP"), QString()),
             TDM::OpenOk);
}

// The module is released first, while both databases it opened still exist; the databases follow.
void TestDataMod::cleanupTestCase() {
    m_dm.reset();
    m_archive.reset();
    m_sprav.reset();
}

// Closing first matters: rows are deleted underneath closed datasets, never under open ones with
// pending edits. Generators are not reset, so generated keys keep rising across tests.
// protocolKeyFromTheGenerator therefore reads the generator instead of assuming a value.
void TestDataMod::init() {
    closeAll();
    // Restores oldProject false and mode emBrowse.
    m_window = FakeWindow();
    // Detaches the window, so the module sees none until a test attaches m_window.
    m_dm->SetMainWindowState(nullptr);
    for (const char* table :
         {"BUILDS", "PROJECTS", "NOTES", "COPIES", "SMETS2", "DRAFTS", "LISTS", "D2POSIT", "DRAFTS2",
          "LISTS2", "LETTERISH", "LETTERVH", "PROTOCOLS", "PRIKAZ", "ORGANIZATION"})
        exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // Only the two reference tables that lookups writes are emptied.
    for (const char* table : {"GIP", "OTDEL"})
        m_sprav->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
}

void TestDataMod::cleanup() {
    closeAll();
}

// Also runs from init and cleanup. The null check covers a run in which initTestCase failed before
// the module was created.
void TestDataMod::closeAll() {
    if (!m_dm)
        return;
    // Details are listed before their masters, the reverse of the order openHierarchy opens them.
    for (const char* name :
         {"qLists2",    "qDraft2",       "qPos",        "qDrafts",   "qSmets",    "qNotes",
          "qProjects",  "qBuilds",       "qDraftsAll",  "qNotesAll", "qInvNotes", "qInvSmets",
          "qInvDrafts", "qInvDrafts2",   "qInvPosit",   "qPosAll",   "qGIP",      "QProtocols",
          "qLetterIn",  "qLetterOutAll", "qLetterInAll"}) {
        DataSet* ds = dataSet(QLatin1String(name));
        // A dataset left in insert or edit by a failed test is cancelled before close, so the next
        // test does not post its leftovers.
        if (ds->isEditing())
            SafeCancel(ds);
        ds->close();
    }
}

// isOld is pasted into the SQL as it stands, so callers pass a literal such as 'F', 'T' or NULL,
// quotes included. BKEY 12, PKEY '3' and PKIND 'Р' are the values that the expected codes in
// orderCodes_data are built from.
void TestDataMod::seedHierarchy(const QString& isOld) {
    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Стройка 12')"));
    exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) "
                        "VALUES (1, 1, '3', 'Р', 'Проект 3', %1)")
             .arg(isOld));
}

// A failed QVERIFY here records the failure and returns from this helper only. The calling test
// then goes on with a partly opened hierarchy.
void TestDataMod::openHierarchy(int buildId, int projId) {
    auto* dm = m_dm.get();
    dm->qBuilds()->open();
    QVERIFY(dm->qBuilds()->locate(QStringLiteral("BUILDID"), buildId));
    // Projects are reopened for the located build before any project is located.
    ReopenDetail(dm->qBuilds(), dm->qProjects(), QStringLiteral("BUILDID"));
    if (projId)
        QVERIFY(dm->qProjects()->locate(QStringLiteral("PROJID"), projId));
    // Notes, estimates, drawing sets and positions all hang on the current project through PROJID.
    for (Query* detail : {dm->qNotes(), dm->qSmets(), dm->qDrafts(), dm->qPos()})
        ReopenDetail(dm->qProjects(), detail, QStringLiteral("PROJID"));
    // Equipment drawings follow the current position, and their sheets follow the current drawing,
    // so the calls run top-down.
    ReopenDetail(dm->qPos(), dm->qDraft2(), QStringLiteral("POSITID"));
    ReopenDetail(dm->qDraft2(), dm->qLists2(), QStringLiteral("DRAFT2ID"));
}

// ----------------------------------------------------------- shared datasets

void TestDataMod::sharedDatasets_data() {
    // Object name of the dataset, passed to dataSet().
    QTest::addColumn<QString>("name");
    // Whether the dataset opens editable; live keyed datasets must also have AfterPostMetod set to
    // apmMaxUniqueValue.
    QTest::addColumn<bool>("live");
    // Whether the dataset is a TRQuery; only those carry UniqueField and UniqueFieldTable.
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<QString>("uniqueField");
    QTest::addColumn<QString>("uniqueTable");
    // True when the dataset belongs to the reference database (SprBase) instead of the archive
    // (Base).
    QTest::addColumn<bool>("reference");
    // Every non-data field the dataset must have. The test also requires the count of non-data
    // fields to equal this list's length, so an extra calculated field fails too.
    QTest::addColumn<QStringList>("calculated");

    const QStringList none;
    // Expected fields for builds, the top of the hierarchy: live, keyed on BUILDID in BUILDS, no
    // calculated fields.
    QTest::newRow("qBuilds") << "qBuilds" << true << true << "BUILDID"
                             << "BUILDS" << false << none;
    QTest::newRow("qProjects") << "qProjects" << true << true << "PROJID"
                               << "PROJECTS" << false << QStringList{"kod"};
    // Notes have four calculated fields: the code and three file marks.
    QTest::newRow("qNotes") << "qNotes" << true << true << "NOTEID"
                            << "NOTES" << false << QStringList{"kod", "MARK", "MARK_PDF", "MARK2"};
    QTest::newRow("qSmets") << "qSmets" << true << true << "SMETID"
                            << "SMETS2" << false << QStringList{"kod", "MARK", "MARK2"};
    QTest::newRow("qDrafts") << "qDrafts" << true << true << "DRAFTID"
                             << "DRAFTS" << false << QStringList{"kod"};
    QTest::newRow("qPos") << "qPos" << true << true << "POSITID"
                          << "D2POSIT" << false << QStringList{"kod"};
    QTest::newRow("qDraft2") << "qDraft2" << true << true << "DRAFT2ID"
                             << "DRAFTS2" << false << none;
    // Sheets carry kod and All as their two non-data fields.
    QTest::newRow("qLists2") << "qLists2" << true << true << "LISTID"
                             << "LISTS2" << false << QStringList{"kod", "All"};
    QTest::newRow("qDraftsAll") << "qDraftsAll" << true << true << "DRAFTID"
                                << "DRAFTS" << false << QStringList{"kod"};
    // All notes share the NOTES key but open read-only.
    QTest::newRow("qNotesAll") << "qNotesAll" << false << true << "NOTEID"
                               << "NOTES" << false << QStringList{"kod", "MARK", "MARK_PDF", "MARK2"};
    // The six inventory lists are read-only TRQuery objects keyed on CODE with an empty unique
    // table.
    for (const char* inv : {"qInvNotes", "qInvSmets", "qInvDrafts", "qInvDrafts2", "qInvPosit", "qPosAll"})
        QTest::newRow(inv) << inv << false << true << "CODE"
                           << "" << false << none;
    // The only row on the reference database.
    QTest::newRow("qGIP") << "qGIP" << true << true << "GIPID"
                          << "GIP" << true << none;
    // Protocols and the three letter queries are plain queries with no unique field.
    QTest::newRow("QProtocols") << "QProtocols" << true << false << ""
                                << "" << false << QStringList{"mark", "BKEY"};
    QTest::newRow("qLetterIn") << "qLetterIn" << true << false << ""
                               << "" << false << none;
    QTest::newRow("qLetterOutAll") << "qLetterOutAll" << true << false << ""
                                   << "" << false << none;
    QTest::newRow("qLetterInAll") << "qLetterInAll" << true << false << ""
                                  << "" << false << none;
}

// Opening each dataset for real makes its SQL and declared columns meet the actual schema from the
// scripts. A column missing there fails the open instead of failing later in a form.
void TestDataMod::sharedDatasets() {
    QFETCH(QString, name);
    QFETCH(bool, live);
    QFETCH(bool, keyed);
    QFETCH(QString, uniqueField);
    QFETCH(QString, uniqueTable);
    QFETCH(bool, reference);
    QFETCH(QStringList, calculated);

    auto* ds = static_cast<Query*>(dataSet(name));
    // init closed every shared dataset, so each one must be inactive until the test opens it.
    QVERIFY(!ds->isActive());
    QCOMPARE(ds->objectName(), name);
    QCOMPARE(ds->database(), reference ? m_dm->SprBase() : m_dm->Base());
    auto* keyedSet = dynamic_cast<TRQuery*>(ds);
    QCOMPARE(keyedSet != nullptr, keyed);
    if (keyedSet) {
        QCOMPARE(keyedSet->UniqueField, uniqueField);
        QCOMPARE(keyedSet->UniqueFieldTable, uniqueTable);
        // Checked only for live datasets; read-only keyed ones are not expected to post.
        if (live)
            QCOMPARE(keyedSet->AfterPostMetod, apmMaxUniqueValue);
    }
    // Every declared column exists in the real schema.
    for (int i = 0; i < ds->paramCount(); ++i)
        ds->param(i).setValue(ds->param(i).name().startsWith(QLatin1String("data"), Qt::CaseInsensitive)
                                  ? QVariant(QDate(2020, 1, 1))
                                  : QVariant(0));
    ds->open();
    // canModify reflects whether the open dataset accepts edits, which must match the live column.
    QCOMPARE(ds->canModify(), live);
    for (const QString& f : calculated) {
        QVERIFY2(ds->findField(f), qPrintable(f));
        // The named field must exist and be of a kind other than FieldKind::Data.
        QVERIFY(ds->findField(f)->kind() != FieldKind::Data);
    }
    int nonData = 0;
    // Counts every field that is not plain data. For qNotes that must come to 4, for qProjects to
    // 1, and for qBuilds to 0.
    for (int i = 0; i < ds->fieldCount(); ++i)
        nonData += ds->field(i)->kind() != FieldKind::Data;
    QCOMPARE(nonData, calculated.size());
}

// Each row names one field of one shared dataset and the display settings it must have once the
// dataset is open.
void TestDataMod::displaySettings_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    // An empty label skips the label check; the protocol rows use that.
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("mask");
    // Only positive sizes are compared: 0 skips the check, and -1 on the protocol rows does too.
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("required");

    // The two edit masks the date fields are expected to carry; strict differs by its leading '!'
    // and two-digit day.
    const QString date = QStringLiteral("90/90/00;1;_");
    const QString strict = QStringLiteral("!99/99/00;1;_");
    QTest::newRow("project flag") << "qProjects"
                                  << "ISOLD"
                                  << "ISOLD" << true << "" << 1 << false;
    // STAT is hidden on notes, estimates and drawings alike.
    QTest::newRow("note status") << "qNotes"
                                 << "STAT"
                                 << "STAT" << false << "" << 0 << false;
    QTest::newRow("note new number") << "qNotes"
                                     << "NEWINVNUM"
                                     << "Новый инв. №" << true << "" << 0 << false;
    QTest::newRow("note old number") << "qNotes"
                                     << "OLDINVNUM"
                                     << "Старый инв. №" << true << "" << 0 << false;
    QTest::newRow("note date") << "qNotes"
                               << "DATA"
                               << "Дата" << true << date << 0 << false;
    QTest::newRow("note sent") << "qNotes"
                               << "DATE_OTPR"
                               << "Дата отправки" << true << date << 0 << false;
    QTest::newRow("note issued") << "qNotes"
                                 << "DATE_VYD"
                                 << "Дата выдачи" << true << strict << 0 << false;
    // MARK shows under "#" with size 2.
    QTest::newRow("note folder mark") << "qNotes"
                                      << "MARK"
                                      << "#" << true << "" << 2 << false;
    QTest::newRow("note file mark") << "qNotes"
                                    << "MARK2"
                                    << "MARK2" << true << "" << 1 << false;
    QTest::newRow("all notes status") << "qNotesAll"
                                      << "STAT"
                                      << "STAT" << false << "" << 0 << false;
    QTest::newRow("all notes date") << "qNotesAll"
                                    << "DATA"
                                    << "Дата" << true << date << 0 << false;
    // The estimate remark is hidden and sized 255.
    QTest::newRow("estimate remark") << "qSmets"
                                     << "NOTE"
                                     << "Примечание" << false << "" << 255 << false;
    QTest::newRow("estimate status") << "qSmets"
                                     << "STAT"
                                     << "STAT" << false << "" << 0 << false;
    QTest::newRow("estimate date") << "qSmets"
                                   << "DATA"
                                   << "DATA" << true << strict << 0 << false;
    QTest::newRow("estimate sent") << "qSmets"
                                   << "DATE_OTPR"
                                   << "DATE_OTPR" << true << date << 0 << false;
    QTest::newRow("estimate file mark") << "qSmets"
                                        << "MARK2"
                                        << "#" << true << "" << 2 << false;
    QTest::newRow("drawing set sent") << "qDrafts"
                                      << "DATE_OTPR"
                                      << "Отправлен" << true << date << 0 << false;
    QTest::newRow("all sets date") << "qDraftsAll"
                                   << "DATA"
                                   << "Поступил" << true << date << 0 << false;
    QTest::newRow("position date") << "qPos"
                                   << "DATA"
                                   << "data" << true << strict << 0 << false;
    QTest::newRow("position sent") << "qPos"
                                   << "DATA_OTPR"
                                   << "data_otpr" << true << strict << 0 << false;
    QTest::newRow("drawing status") << "qDraft2"
                                    << "STAT"
                                    << "STAT" << false << "" << 0 << false;
    QTest::newRow("drawing sent") << "qDraft2"
                                  << "DATA_OTPR"
                                  << "DATA_OTPR" << true << date << 0 << false;
    // The five protocol columns are visible and required; the required flag is what makes an empty
    // insert fail in protocolKeyFromTheGenerator.
    for (const char* f : {"ID", "OBJECT", "DATA", "TYPE", "CONTENTS"})
        QTest::newRow(qPrintable(QStringLiteral("protocol %1").arg(QLatin1String(f))))
            << "QProtocols" << f << "" << true << "" << -1 << true;
}

// Display settings belong to the field objects, so no rows are needed. Every parameter, date
// parameters included, is bound to 0 just to let the dataset open.
void TestDataMod::displaySettings() {
    QFETCH(QString, name);
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(bool, visible);
    QFETCH(QString, mask);
    QFETCH(int, size);
    QFETCH(bool, required);

    auto* ds = static_cast<Query*>(dataSet(name));
    for (int i = 0; i < ds->paramCount(); ++i)
        ds->param(i).setValue(0);
    ds->open();
    platform::db::Field* f = ds->findField(field);
    QVERIFY(f);
    if (!label.isEmpty())
        QCOMPARE(f->displayLabel(), label);
    QCOMPARE(f->isVisible(), visible);
    QCOMPARE(f->editMask(), mask);
    // Rows with size 0 or -1 skip the comparison; 2, 1 and 255 are compared.
    if (size >= 0 && size != 0)
        QCOMPARE(f->size(), size);
    QCOMPARE(f->isRequired(), required);
}

// Each letter query selects by period. Outgoing letters for 1 to 31 January 2020 keep LETID 1 and
// drop LETID 2 of 10 March.
void TestDataMod::letterQueriesSelectThePeriod() {
    exec(QStringLiteral(
        "INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA) VALUES (1, 1, 1, '2020-01-10')"));
    exec(QStringLiteral(
        "INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA) VALUES (2, 2, 2, '2020-03-10')"));
    exec(QStringLiteral(
        "INSERT INTO LETTERVH (LETVHID, BUILDID, INVNUM, DATE_RECIVE) VALUES (1, 1, 1, '2020-01-10')"));
    exec(QStringLiteral(
        "INSERT INTO LETTERVH (LETVHID, BUILDID, INVNUM, DATE_RECIVE) VALUES (2, 2, 2, '2020-01-11')"));
    // LETVHID 3 has BUILDID 1 but falls in 2021, so it drops out of the 2020 period.
    exec(QStringLiteral(
        "INSERT INTO LETTERVH (LETVHID, BUILDID, INVNUM, DATE_RECIVE) VALUES (3, 1, 3, '2021-01-11')"));

    Query* out = m_dm->qLetterOutAll();
    out->paramByName(QStringLiteral("data1")).setValue(QDate(2020, 1, 1));
    out->paramByName(QStringLiteral("data2")).setValue(QDate(2020, 1, 31));
    out->open();
    QCOMPARE(out->recordCount(), 1);
    QCOMPARE(out->fieldByName(QStringLiteral("LETID"))->asInteger(), 1);

    Query* in = m_dm->qLetterIn();
    // With ID 1 and the year 2020, only LETVHID 1 remains: row 2 differs in BUILDID and INVNUM,
    // and row 3 lies outside the period.
    in->paramByName(QStringLiteral("ID")).setValue(1);
    in->paramByName(QStringLiteral("data1")).setValue(QDate(2020, 1, 1));
    in->paramByName(QStringLiteral("data2")).setValue(QDate(2020, 12, 31));
    in->open();
    QCOMPARE(in->recordCount(), 1);
    QCOMPARE(in->fieldByName(QStringLiteral("LETVHID"))->asInteger(), 1);

    Query* inAll = m_dm->qLetterInAll();
    inAll->paramByName(QStringLiteral("data1")).setValue(QDate(2020, 1, 1));
    inAll->paramByName(QStringLiteral("data2")).setValue(QDate(2020, 12, 31));
    inAll->open();
    // Without the ID parameter, both 2020 incoming letters (LETVHID 1 and 2) are selected and the
    // 2021 one is not.
    QCOMPARE(inAll->recordCount(), 2);
}

// ----------------------------------------------------------------- numbering

void TestDataMod::inventoryNumbersSpanTheWholeTable_data() {
    // Each row is a dataset that numbers new rows through INVNUM, with its table and key column.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::newRow("notes") << "qNotes"
                           << "NOTES"
                           << "NOTEID";
    QTest::newRow("estimates") << "qSmets"
                               << "SMETS2"
                               << "SMETID";
    QTest::newRow("drawing sets") << "qDrafts"
                                  << "DRAFTS"
                                  << "DRAFTID";
    QTest::newRow("all drawing sets") << "qDraftsAll"
                                      << "DRAFTS"
                                      << "DRAFTID";
    QTest::newRow("positions") << "qPos"
                               << "D2POSIT"
                               << "POSITID";
}

// A second project, 2, is added so that numbers can be shown to come from the whole table and not
// from the current project 1 alone.
void TestDataMod::inventoryNumbersSpanTheWholeTable() {
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(QString, key);
    seedHierarchy();
    exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY) VALUES (2, 1, '4')"));
    openHierarchy();
    DataSet* ds = dataSet(name);
    ds->open();

    // Negative returns mark which step failed: -1 insert, -2 wrong project, -3 post or relocate.
    // They can never equal a real number, so a QCOMPARE failure shows the failing step.
    auto addRow = [&]() -> qint64 {
        if (!SafeInsert(ds))
            return -1;
        // INVNUM is read right after the insert, so it is the number the dataset filled in, not
        // one the database chose on post.
        const qint64 number = ds->fieldByName(QStringLiteral("INVNUM"))->asInteger();
        // The new row must take PROJID 1 from the located project.
        if (ds->fieldByName(QStringLiteral("PROJID"))->asInteger() != 1)
            return -2;
        if (!PostAndLocate(ds, key))
            return -3;
        return number;
    };

    // The first document of an empty archive.
    QCOMPARE(addRow(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT INVNUM FROM %1 WHERE PROJID = 1").arg(table)),
             QStringLiteral("1"));
    // Numbers are shared by all projects.
    exec(QStringLiteral("INSERT INTO %1 (PROJID, INVNUM) VALUES (2, 41)").arg(table));
    // The maximum over the whole table is 41, from project 2, so the new row of project 1 gets 42,
    // not 2.
    QCOMPARE(addRow(), 42);
    // The largest number deleted is handed out again.
    exec(QStringLiteral("DELETE FROM %1 WHERE INVNUM = 42").arg(table));
    // After deleting 42 the maximum is 41 again, so NextNumber gives 42; numbers follow the
    // current maximum, not a separate counter.
    QCOMPARE(m_dm->NextNumber(table, QStringLiteral("INVNUM")), 42);
    QCOMPARE(addRow(), 42);
    // Project 1 now holds INVNUM 1 and the reissued 42.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE PROJID = 1").arg(table)),
             QStringLiteral("2"));
}

// Table and column names are put into SQL text, so NextNumber must throw on anything but a plain
// identifier. Plain means letters, digits, '_' or '$', not starting with a digit.
void TestDataMod::nextNumberAcceptsOnlyIdentifiers_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "NOTES"
                           << "INVNUM" << true;
    QTest::newRow("mixed case") << "D2POSIT"
                                << "InvNum" << true;
    // RDB$DATABASE is the Firebird system table; '$' is accepted inside identifiers.
    QTest::newRow("system table with $") << "RDB$DATABASE"
                                         << "RDB$RELATION_ID" << true;
    // Rows from here on hold SQL text, quotes, comment markers, empty strings or blanks, each of
    // which must throw DataSetError.
    QTest::newRow("statement after the table") << "NOTES; DELETE FROM NOTES"
                                               << "INVNUM" << false;
    QTest::newRow("expression as column") << "NOTES"
                                          << "INVNUM) FROM NOTES UNION SELECT MAX(NOTEID" << false;
    QTest::newRow("quoted name") << "\"NOTES\""
                                 << "INVNUM" << false;
    QTest::newRow("comment") << "NOTES--"
                             << "INVNUM" << false;
    QTest::newRow("empty table") << ""
                                 << "INVNUM" << false;
    QTest::newRow("empty column") << "NOTES"
                                  << "" << false;
    QTest::newRow("leading digit") << "1NOTES"
                                   << "INVNUM" << false;
    QTest::newRow("blank inside") << "NO TES"
                                  << "INVNUM" << false;
}

// The one NOTES row lets the accepted names return a number of at least 1. The final count shows
// that no rejected name ran a statement such as the DELETE in one of the rows.
void TestDataMod::nextNumberAcceptsOnlyIdentifiers() {
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, accepted);
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, INVNUM) VALUES (1, 7)"));
    if (accepted) {
        QVERIFY(m_dm->NextNumber(table, column) >= 1);
    } else {
        QVERIFY_THROWS_EXCEPTION(DataSetError, m_dm->NextNumber(table, column));
    }
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM NOTES")), QStringLiteral("1"));
}

// The expected numbers are one more than the highest INVNUM dated inside the calendar year of the
// book; a year with no letters gives 1.
void TestDataMod::lettersAreNumberedPerCalendarYear_data() {
    QTest::addColumn<TLetterBook>("book");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("expected");
    const TLetterBook out = TLetterBook::Outgoing;
    const TLetterBook in = TLetterBook::Incoming;
    // For 2007 the maximum is 4, from 31 December. The 90 of 31 December 2006 and the 100 of 1
    // January 2008 lie outside, so the result is 5.
    QTest::newRow("outgoing 2007: its own days only") << out << 2007 << 5;
    // 2031 and 1931 hold 7 and 55 and give 8 and 56, so the year is compared in full, not by its
    // last two digits.
    QTest::newRow("outgoing 2031 is not 1931") << out << 2031 << 8;
    QTest::newRow("outgoing 1931") << out << 1931 << 56;
    QTest::newRow("outgoing 2008 starts on its first day") << out << 2008 << 101;
    QTest::newRow("outgoing year without letters") << out << 2020 << 1;
    QTest::newRow("incoming 2007") << in << 2007 << 13;
    // 2 on 31 December 2031 counts, and 40 on 1 January 2032 does not, so the result is 3.
    QTest::newRow("incoming 2031, last day included") << in << 2031 << 3;
    QTest::newRow("incoming year without letters") << in << 2006 << 1;
}

// Letters go in without keys or builds, since only DATA or DATE_RECIVE and INVNUM matter for the
// numbering.
void TestDataMod::lettersAreNumberedPerCalendarYear() {
    QFETCH(TLetterBook, book);
    QFETCH(int, year);
    QFETCH(int, expected);
    const char* outgoing[][2] = {{"2006-12-31", "90"},  {"2007-01-01", "3"}, {"2007-12-31", "4"},
                                 {"2008-01-01", "100"}, {"2031-06-15", "7"}, {"1931-05-05", "55"}};
    for (const auto& l : outgoing)
        exec(QStringLiteral("INSERT INTO LETTERISH (DATA, INVNUM) VALUES ('%1', %2)")
                 .arg(QLatin1String(l[0]), QLatin1String(l[1])));
    const char* incoming[][2] = {{"2007-03-03", "12"}, {"2031-12-31", "2"}, {"2032-01-01", "40"}};
    for (const auto& l : incoming)
        exec(QStringLiteral("INSERT INTO LETTERVH (DATE_RECIVE, INVNUM) VALUES ('%1', %2)")
                 .arg(QLatin1String(l[0]), QLatin1String(l[1])));

    // The year overload and the explicit 1 January to 31 December range must agree on every row.
    QCOMPARE(m_dm->NextLetterNumber(book, year), expected);
    QCOMPARE(m_dm->NextLetterNumber(book, QDate(year, 1, 1), QDate(year, 12, 31)), expected);
}

void TestDataMod::letterYearMustBeFull() {
    // A two-digit year would silently number letters of the first century.
    QVERIFY_THROWS_EXCEPTION(DataSetError, m_dm->NextLetterNumber(TLetterBook::Outgoing, 7));
    // 107 is rejected as well as 7.
    QVERIFY_THROWS_EXCEPTION(DataSetError, m_dm->NextLetterNumber(TLetterBook::Incoming, 107));
    // Null dates are refused as a range too.
    QVERIFY_THROWS_EXCEPTION(DataSetError, m_dm->NextLetterNumber(TLetterBook::Incoming, QDate(), QDate()));
}

// ------------------------------------------------------------ calculations

void TestDataMod::orderCodes_data() {
    // isOld is the ISOLD literal for project 1. code is the kod expected on projects, notes and
    // estimates; draftCode is the one on drawing sets and positions.
    QTest::addColumn<QString>("isOld");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("draftCode");
    // A new project ('F') joins BKEY and PKEY as "12.3". Drawing sets and positions prefix PKIND,
    // giving "Р12.3".
    QTest::newRow("new project") << "'F'"
                                 << "12.3"
                                 << "Р12.3";
    // An old project ('T') uses PKEY alone, "3", and "Р3" for drawings.
    QTest::newRow("old project") << "'T'"
                                 << "3"
                                 << "Р3";
    // A NULL flag gives the same codes as 'T'.
    QTest::newRow("flag not set") << "NULL"
                                  << "3"
                                  << "Р3";
}

// One row in each detail of project 1, so the calculated kod of every dataset is read on a real
// row after openHierarchy.
void TestDataMod::orderCodes() {
    QFETCH(QString, isOld);
    QFETCH(QString, code);
    QFETCH(QString, draftCode);
    seedHierarchy(isOld);
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM) VALUES (1, 1, 1)"));
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, INVNUM) VALUES (1, 1, 1)"));
    exec(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (1, 1, 1)"));
    exec(QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID, INVNUM) VALUES (1, 1, 1)"));
    exec(QStringLiteral("INSERT INTO LISTS2 (LISTID, DRAFTID) VALUES (1, 0)"));
    openHierarchy();
    // Reads kod from the current row of the named shared dataset.
    auto kod = [&](const char* name) {
        return dataSet(QLatin1String(name))->fieldByName(QStringLiteral("kod"))->asString();
    };
    QCOMPARE(kod("qProjects"), code);
    QCOMPARE(kod("qNotes"), code);
    QCOMPARE(kod("qSmets"), code);
    QCOMPARE(kod("qDrafts"), draftCode);
    QCOMPARE(kod("qPos"), draftCode);

    // No rule calculates these.
    m_dm->qDraftsAll()->open();
    QCOMPARE(kod("qDraftsAll"), QString());
    m_dm->qNotesAll()->open();
    QCOMPARE(m_dm->qNotesAll()->recordCount(), 1);
    QCOMPARE(kod("qNotesAll"), QString());
    // qLists2 is reopened with its ID parameter at 0, the DRAFTID of the only LISTS2 row inserted
    // above.
    m_dm->qLists2()->close();
    m_dm->qLists2()->paramByName(QStringLiteral("ID")).setValue(0);
    m_dm->qLists2()->open();
    QCOMPARE(kod("qLists2"), QString());
    // All, the second calculated field of sheets, stays null as well.
    QVERIFY(m_dm->qLists2()->fieldByName(QStringLiteral("All"))->isNull());
}

// The first three columns are SQL literals for DIRECTORY, F_PDF and W_FILE. The rest are expected
// marks: MARK, MARK_PDF and MARK2 of qNotes, then MARK2 of qNotesAll.
void TestDataMod::noteMarks_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("pdfMark");
    QTest::addColumn<QString>("sourceMark");
    QTest::addColumn<QString>("sourceMarkOfAll");
    const QString m = kMark;
    QTest::newRow("nothing") << "NULL"
                             << "NULL"
                             << "NULL"
                             << ""
                             << ""
                             << ""
                             << "";
    // Empty strings act like NULL; no mark appears.
    QTest::newRow("empty strings") << "''"
                                   << "''"
                                   << "''"
                                   << ""
                                   << ""
                                   << ""
                                   << "";
    // Any non-empty DIRECTORY sets MARK.
    QTest::newRow("folder") << "'001\\3'"
                            << "NULL"
                            << "NULL" << m << ""
                            << ""
                            << "";
    QTest::newRow("pdf copy") << "NULL"
                              << "'+'"
                              << "NULL"
                              << "" << m << ""
                              << "";
    // MARK_PDF is set by '+' only; '-' leaves it empty.
    QTest::newRow("pdf column with other text") << "NULL"
                                                << "'-'"
                                                << "NULL"
                                                << ""
                                                << ""
                                                << ""
                                                << "";
    QTest::newRow("source file") << "NULL"
                                 << "NULL"
                                 << "'+'"
                                 << ""
                                 << "" << m << m;
    // In qNotes, MARK2 is set by any non-empty W_FILE, '-' included, while qNotesAll sets it only
    // for '+'.
    QTest::newRow("minus in source column") << "NULL"
                                            << "NULL"
                                            << "'-'"
                                            << ""
                                            << "" << m << "";
    QTest::newRow("everything") << "'x'"
                                << "'+'"
                                << "'+'" << m << m << m << m;
}

// A single note is seeded, so both qNotes after openHierarchy and qNotesAll after open are
// positioned on it.
void TestDataMod::noteMarks() {
    QFETCH(QString, directory);
    QFETCH(QString, pdf);
    QFETCH(QString, source);
    QFETCH(QString, mark);
    QFETCH(QString, pdfMark);
    QFETCH(QString, sourceMark);
    QFETCH(QString, sourceMarkOfAll);
    seedHierarchy();
    // The three literals go in verbatim, so NULL and '' reach the table as such.
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM, DIRECTORY, F_PDF, W_FILE) "
                        "VALUES (1, 1, 1, %1, %2, %3)")
             .arg(directory, pdf, source));
    openHierarchy();
    DataSet* notes = m_dm->qNotes();
    QCOMPARE(notes->fieldByName(QStringLiteral("MARK"))->asString(), mark);
    QCOMPARE(notes->fieldByName(QStringLiteral("MARK_PDF"))->asString(), pdfMark);
    QCOMPARE(notes->fieldByName(QStringLiteral("MARK2"))->asString(), sourceMark);

    DataSet* all = m_dm->qNotesAll();
    all->open();
    QCOMPARE(all->fieldByName(QStringLiteral("MARK"))->asString(), mark);
    QCOMPARE(all->fieldByName(QStringLiteral("MARK_PDF"))->asString(), pdfMark);
    // This column is the one where the two datasets differ.
    QCOMPARE(all->fieldByName(QStringLiteral("MARK2"))->asString(), sourceMarkOfAll);
    // The joined columns of project and build are there too.
    QCOMPARE(all->fieldByName(QStringLiteral("BKEY"))->asInteger(), 12);
    QCOMPARE(all->fieldByName(QStringLiteral("PKIND"))->asString(), QStringLiteral("Р"));
}

// The two estimate rows mirror each other. Row 1 has a directory and no file mark; row 2 has an
// empty directory and W_FILE '-'.
void TestDataMod::estimateAndProtocolMarks() {
    seedHierarchy();
    exec(QStringLiteral(
        "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, DIRECTORY, W_FILE) VALUES (1, 1, 1, 'd', NULL)"));
    exec(QStringLiteral(
        "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, DIRECTORY, W_FILE) VALUES (2, 1, 2, '', '-')"));
    exec(QStringLiteral("INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM, W_FILE) "
                        "VALUES (1, 1, '2020-01-01', '5', 'c', 1, '+')"));
    // OBJECT 99 matches no build, so this protocol's BKEY lookup comes back null.
    exec(QStringLiteral("INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM, W_FILE) "
                        "VALUES (2, 99, '2020-01-01', '5', 'c', 2, '')"));
    openHierarchy();
    DataSet* smets = m_dm->qSmets();
    QCOMPARE(smets->fieldByName(QStringLiteral("MARK"))->asString(), kMark);
    QCOMPARE(smets->fieldByName(QStringLiteral("MARK2"))->asString(), QString());
    // next moves from SMETID 1 to SMETID 2, which requires the dataset to return them in that
    // order.
    smets->next();
    QCOMPARE(smets->fieldByName(QStringLiteral("MARK"))->asString(), QString());
    // '-' in W_FILE sets MARK2 on estimates too.
    QCOMPARE(smets->fieldByName(QStringLiteral("MARK2"))->asString(), kMark);

    Query* protocols = m_dm->QProtocols();
    protocols->open();
    QVERIFY(protocols->locate(QStringLiteral("ID"), 1));
    // W_FILE '+' sets the protocol mark; the empty W_FILE of row 2 leaves it empty.
    QCOMPARE(protocols->fieldByName(QStringLiteral("mark"))->asString(), kMark);
    // The build number is looked up in the builds list.
    QCOMPARE(protocols->fieldByName(QStringLiteral("BKEY"))->asInteger(), 12);
    QVERIFY(protocols->locate(QStringLiteral("ID"), 2));
    QCOMPARE(protocols->fieldByName(QStringLiteral("mark"))->asString(), QString());
    QVERIFY(protocols->fieldByName(QStringLiteral("BKEY"))->isNull());
}

// Each Set/Clear pair writes the database directly. Checks read the stored value with scalar, and
// shown datasets are reread with RefreshAndLocate to see the change.
void TestDataMod::markOperations() {
    seedHierarchy();
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM) VALUES (5, 1, 1)"));
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, INVNUM) VALUES (6, 1, 1)"));
    exec(QStringLiteral("INSERT INTO LISTS (LISTID, DRAFTID, LKEY) VALUES (7, 1, 1)"));
    // Forwards to scalar; it only names what is being read.
    auto stored = [&](const QString& sql) {
        return scalar(sql);
    };

    QVERIFY(m_dm->SetNoteFileMark(5));
    // SetNoteFileMark stores '+' in NOTES.W_FILE.
    QCOMPARE(stored(QStringLiteral("SELECT W_FILE FROM NOTES WHERE NOTEID = 5")), QStringLiteral("+"));
    openHierarchy();
    QCOMPARE(m_dm->qNotes()->fieldByName(QStringLiteral("MARK2"))->asString(), kMark);
    // Estimate 6 was never marked, so its MARK2 is empty while the note's is set.
    QCOMPARE(m_dm->qSmets()->fieldByName(QStringLiteral("MARK2"))->asString(), QString());
    QVERIFY(m_dm->ClearNoteFileMark(5));
    // Cleared to an empty string, not to NULL.
    QCOMPARE(stored(QStringLiteral("SELECT COALESCE(TRIM(W_FILE), 'null') FROM NOTES WHERE NOTEID = 5")),
             QString());
    RefreshAndLocate(m_dm->qNotes(), QStringLiteral("NOTEID"));
    QCOMPARE(m_dm->qNotes()->fieldByName(QStringLiteral("MARK2"))->asString(), QString());

    QVERIFY(m_dm->SetSmetFileMark(6));
    QCOMPARE(stored(QStringLiteral("SELECT W_FILE FROM SMETS2 WHERE SMETID = 6")), QStringLiteral("+"));
    RefreshAndLocate(m_dm->qSmets(), QStringLiteral("SMETID"));
    QCOMPARE(m_dm->qSmets()->fieldByName(QStringLiteral("MARK2"))->asString(), kMark);
    QVERIFY(m_dm->ClearSmetFileMark(6));
    QCOMPARE(stored(QStringLiteral("SELECT COALESCE(W_FILE, 'null') FROM SMETS2 WHERE SMETID = 6")),
             QString());

    QVERIFY(m_dm->SetSheetScanMark(7));
    // The sheet scan mark writes 'Ц' into LISTS.MARK_TIF.
    QCOMPARE(stored(QStringLiteral("SELECT MARK_TIF FROM LISTS WHERE LISTID = 7")), QStringLiteral("Ц"));
    QVERIFY(m_dm->ClearSheetScanMark(7));
    QCOMPARE(stored(QStringLiteral("SELECT COALESCE(TRIM(MARK_TIF), 'null') FROM LISTS WHERE LISTID = 7")),
             QString());

    // A row that is not there is told apart.
    QVERIFY(!m_dm->SetNoteFileMark(99));
    QVERIFY(!m_dm->SetSmetFileMark(99));
    QVERIFY(!m_dm->SetSheetScanMark(99));
}

// ---------------------------------------------------------------- statistics

void TestDataMod::draftStatistics() {
    // Drafts 10, 11 and 12 belong to project 1 and draft 20 to project 2. Draft 11 has no sheets
    // but still counts as a set.
    seedHierarchy();
    exec(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID) VALUES (10, 1)"));
    exec(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID) VALUES (11, 1)"));
    exec(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID) VALUES (12, 1)"));
    exec(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID) VALUES (20, 2)"));
    // Each triple is DRAFTID, a FORMAT literal and a NUMLISTS literal. The fourth row's format
    // begins with a Cyrillic letter.
    const char* sheets[][3] = {{"10", "'A1'", "0"},    {"10", "'A3x4'", "2"}, {"10", "'A1'", "3"},
                               {"10", "'А1'", "NULL"}, {"12", "'A3x4'", "1"}, {"12", "'A1'", "-2"},
                               {"20", "'A0'", "9"}};
    // LISTID runs 101 to 107 through the pre-increment.
    int id = 100;
    for (const auto& s : sheets)
        exec(QStringLiteral("INSERT INTO LISTS (LISTID, DRAFTID, FORMAT, NUMLISTS) VALUES (%1, %2, %3, %4)")
                 .arg(++id)
                 .arg(QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), QString::fromUtf8(s[2])));

    TDraftStatistics counts;
    // Its "left over" entry shows that the call replaces the list instead of appending to it.
    QStringList formats{QStringLiteral("left over")};
    QVERIFY(m_dm->DraftStatistics(1, counts, &formats));
    QCOMPARE(counts.Sets, 3);
    // Six sheet rows: four of draft 10 and two of draft 12; the row of draft 20 is another
    // project's.
    QCOMPARE(counts.SheetRows, 6);
    // NUMLISTS 0, NULL and negative count as one sheet each.
    QCOMPARE(counts.Sheets, 1 + 2 + 3 + 1 + 1 + 1);
    // A Cyrillic "А1" is another format than the Latin "A1".
    QCOMPARE(formats, (QStringList{"A1=5", "A3x4=3", "А1=1"}));

    // A project without drawing sets: nothing counted, the list emptied.
    QVERIFY(!m_dm->DraftStatistics(3, counts, &formats));
    QCOMPARE(counts.Sets, 0);
    QCOMPARE(counts.SheetRows, 0);
    QCOMPARE(counts.Sheets, 0);
    QVERIFY(formats.isEmpty());
    // The list is optional.
    QVERIFY(m_dm->DraftStatistics(2, counts));
    // Project 2 has one A0 row of 9 sheets.
    QCOMPARE(counts.Sheets, 9);
}

// Positions 1 and 2 belong to project 1. Position 2 has no drawings but still counts. Drawing 4
// hangs on position 3 of project 2 and is left out.
void TestDataMod::positionStatistics() {
    exec(QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID) VALUES (1, 1)"));
    exec(QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID) VALUES (2, 1)"));
    exec(QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID) VALUES (3, 2)"));
    exec(QStringLiteral("INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUMLIST) VALUES (1, 1, 0)"));
    exec(QStringLiteral("INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUMLIST) VALUES (2, 1, 3)"));
    exec(QStringLiteral("INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUMLIST) VALUES (3, 1, NULL)"));
    exec(QStringLiteral("INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUMLIST) VALUES (4, 3, 5)"));
    const TPositionStatistics s = m_dm->PositionStatistics(1);
    QCOMPARE(s.Positions, 2);
    QCOMPARE(s.Drawings, 3);
    // NUMLIST 0 and NULL count as one sheet each, so 1 + 3 + 1 = 5.
    QCOMPARE(s.Sheets, 1 + 3 + 1);
    // An unknown project yields a zeroed result, not an error.
    const TPositionStatistics none = m_dm->PositionStatistics(9);
    QCOMPARE(none.Positions, 0);
    QCOMPARE(none.Drawings, 0);
    QCOMPARE(none.Sheets, 0);
}

// ABCNOMER and SNOMER are SQL literals for estimate 3; mask is the file pattern SmetFileMask must
// build from them.
void TestDataMod::smetFileMask_data() {
    QTest::addColumn<QString>("abc");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("mask");
    // A set ABCNOMER wins: it is wrapped in parentheses with ".doc", and SNOMER is ignored.
    QTest::newRow("number of the estimating program") << "'17'"
                                                      << "'С-5'"
                                                      << "(17).doc";
    // Without ABCNOMER, SNOMER followed by ".*" is used.
    QTest::newRow("no such number") << "NULL"
                                    << "'С-5'"
                                    << "С-5.*";
    // An empty ABCNOMER behaves like NULL, giving "12.*".
    QTest::newRow("empty number") << "''"
                                  << "'12'"
                                  << "12.*";
}

void TestDataMod::smetFileMask() {
    QFETCH(QString, abc);
    QFETCH(QString, number);
    QFETCH(QString, mask);
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, ABCNOMER, SNOMER) VALUES (3, 1, %1, %2)")
             .arg(abc, number));
    QCOMPARE(m_dm->SmetFileMask(3), mask);
    // An estimate that does not exist gives an empty mask.
    QCOMPARE(m_dm->SmetFileMask(4), QString());
}

// ---------------------------------------------------------- uniqueness tests

void TestDataMod::duplicateDraftSets() {
    exec(
        QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, NOMENCLATURA, MARKA) VALUES (1, 1, 'Р', 'АС')"));
    exec(
        QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, NOMENCLATURA, MARKA) VALUES (2, 2, 'Р', 'ОВ')"));
    const QString r = QStringLiteral("Р");
    QVERIFY(m_dm->DraftSetExists(1, r, QStringLiteral("АС")));
    // std::nullopt behaves like leaving the key out.
    QVERIFY(m_dm->DraftSetExists(1, r, QStringLiteral("АС"), std::nullopt));
    // The set itself is no duplicate of itself.
    QVERIFY(!m_dm->DraftSetExists(1, r, QStringLiteral("АС"), 1));
    // Excluding a key that is not the matching row still finds set 1.
    QVERIFY(m_dm->DraftSetExists(1, r, QStringLiteral("АС"), 7));
    // Other project, other mark, other kind.
    QVERIFY(!m_dm->DraftSetExists(2, r, QStringLiteral("АС")));
    QVERIFY(!m_dm->DraftSetExists(1, r, QStringLiteral("ОВ")));
    QVERIFY(!m_dm->DraftSetExists(1, QStringLiteral("П"), QStringLiteral("АС")));
}

// Positions are matched on project, NAZNACH and POSIT. Position 5 has the same pair in project 2,
// so a match in project 1 must come from position 4 alone.
void TestDataMod::duplicatePositionsAreReported() {
    exec(QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT, NAME, INVNUM) "
                        "VALUES (4, 1, 'ТХ', '12', 'Бак', 31)"));
    exec(QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT, NAME, INVNUM) "
                        "VALUES (5, 2, 'ТХ', '12', 'Насос', 32)"));
    QStringList report;
    // Excluding the only match gives false and leaves the report empty.
    QVERIFY(!m_dm->PositionExists(1, QStringLiteral("ТХ"), QStringLiteral("12"), 4, &report));
    QVERIFY(report.isEmpty());
    QVERIFY(!m_dm->PositionExists(1, QStringLiteral("ТХ"), QStringLiteral("13"), std::nullopt, &report));
    // Project 3 has no positions, and position 5 of project 2 is not counted for it.
    QVERIFY(!m_dm->PositionExists(3, QStringLiteral("ТХ"), QStringLiteral("12")));
    QVERIFY(m_dm->PositionExists(1, QStringLiteral("ТХ"), QStringLiteral("12")));

    // With an unrelated key, 9, excluded, position 4 is found and the report is filled.
    QVERIFY(m_dm->PositionExists(1, QStringLiteral("ТХ"), QStringLiteral("12"), 9, &report));
    // The report holds seven lines: the message, the searched pair in double quotes, a separator,
    // then NAME, POSITID, PROJID and INVNUM of the row found.
    const QStringList expected{QStringLiteral("Комплект чертежей Н.О. с таки параметрами уже существует."),
                               QStringLiteral("Naznach=\"ТХ\"; Posit=\"12\""),
                               QStringLiteral("--------"),
                               QStringLiteral("Бак"),
                               QStringLiteral("ID=4"),
                               QStringLiteral("ProjID=1"),
                               QStringLiteral("InvNum=31")};
    QCOMPARE(report, expected);
}

// The third argument is the estimate's own SMETID, which is left out of the search; 0 leaves
// nothing out.
void TestDataMod::duplicateEstimateNumbers() {
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, SNOMER) VALUES (1, 1, '02-01')"));
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, SNOMER) VALUES (2, 2, '02-01')"));
    const QString n = QStringLiteral("02-01");
    // A new estimate (no key yet) and another estimate of the project.
    QVERIFY(m_dm->SmetNumberExists(n, 1, 0));
    QVERIFY(m_dm->SmetNumberExists(n, 1, 3));
    // The estimate itself, and another project.
    QVERIFY(!m_dm->SmetNumberExists(n, 1, 1));
    // Project 3 has no estimates; the same number in project 2 does not count for it.
    QVERIFY(!m_dm->SmetNumberExists(n, 3, 0));
    // A number that no estimate holds.
    QVERIFY(!m_dm->SmetNumberExists(QStringLiteral("02-02"), 1, 0));
}

// Each check must answer a plain true or false for any text, even text its column cannot hold by
// length or by character, instead of failing inside the database.
void TestDataMod::checksWithValuesNoColumnHolds_data() {
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("exists");
    // DRAFTS.MARKA and SMETS2.SNOMER are VARCHAR(20), D2POSIT.POSIT VARCHAR(7).
    QTest::newRow("draft set: found") << "draft"
                                      << "АС" << true;
    // Thirty trailing blanks push the value past the column width, yet it is still found, so
    // trailing blanks do not count.
    QTest::newRow("draft set: trailing blanks")
        << "draft" << QStringLiteral("АС") + QString(30, u' ') << true;
    QTest::newRow("draft set: superscript") << "draft"
                                            << "м²" << false;
    QTest::newRow("draft set: emoji") << "draft"
                                      << "АС😀" << false;
    QTest::newRow("draft set: too long") << "draft" << QString(21, u'А') << false;
    QTest::newRow("position: found") << "position"
                                     << "12" << true;
    QTest::newRow("position: diameter") << "position"
                                        << "Ø12" << false;
    QTest::newRow("position: too long") << "position"
                                        << "12345678" << false;
    // "№5–1" is stored by the test body, so these characters are held and found.
    QTest::newRow("estimate: typography found") << "estimate"
                                                << "№5–1" << true;
    QTest::newRow("estimate: times") << "estimate"
                                     << "2×3" << false;
    QTest::newRow("estimate: chinese") << "estimate"
                                       << "中" << false;
    QTest::newRow("estimate: too long") << "estimate" << QString(21, u'5') << false;
}

// The same three rows are seeded for every data row; each check compares value against one of
// them.
void TestDataMod::checksWithValuesNoColumnHolds() {
    QFETCH(QString, check);
    QFETCH(QString, value);
    QFETCH(bool, exists);
    exec(
        QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, NOMENCLATURA, MARKA) VALUES (1, 1, 'Р', 'АС')"));
    exec(QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT) VALUES (1, 1, 'ТХ', '12')"));
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, SNOMER) VALUES (1, 1, '№5–1')"));
    // Starts as the opposite of the expected answer, so a path that never assigns found cannot
    // pass.
    bool found = !exists;
    try {
        if (check == QLatin1String("draft")) {
            // The value is also passed as the kind, where it must not throw either.
            found = m_dm->DraftSetExists(1, QStringLiteral("Р"), value);
            // The other value of the pair is checked as well.
            QVERIFY(!m_dm->DraftSetExists(1, value, QStringLiteral("АС")) || value.trimmed() == u"АС");
        } else if (check == QLatin1String("position")) {
            QStringList report;
            // The report must be filled exactly when a position is found.
            found = m_dm->PositionExists(1, QStringLiteral("ТХ"), value, std::nullopt, &report);
            QCOMPARE(report.isEmpty(), !exists);
        } else {
            found = m_dm->SmetNumberExists(value, 1, 0);
        }
    } catch (const platform::db::Error& e) {
        QFAIL(qPrintable(QStringLiteral("the check failed: ") + e.message()));
    }
    QCOMPARE(found, exists);
}

// Values full of quotes, double quotes and comment markers go in as ? parameters. Each lookup must
// then find them character for character, and must not match shortened or injected variants.
void TestDataMod::quotedValuesAreStoredAndFoundExactly() {
    const QString kind = QStringLiteral("Р'\"");
    const QString mark = QStringLiteral("А\"С' --");
    // ExecArchiveSQL binds the list to the ? marks in order and returns the number of rows
    // affected.
    QCOMPARE(m_dm->ExecArchiveSQL(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, NOMENCLATURA, MARKA) "
                                                 "VALUES (1, 1, ?, ?)"),
                                  {kind, mark}),
             1);
    QVERIFY(m_dm->DraftSetExists(1, kind, mark));
    QVERIFY(!m_dm->DraftSetExists(1, QStringLiteral("Р"), mark));
    // This mark would match every row if it were pasted into SQL, yet it finds nothing.
    QVERIFY(!m_dm->DraftSetExists(1, kind, QStringLiteral("' OR ''='")));

    const QString naznach = QStringLiteral("'\"");
    const QString posit = QStringLiteral("1'\"--");
    m_dm->ExecArchiveSQL(QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT, NAME) "
                                        "VALUES (1, 1, ?, ?, ?)"),
                         {naznach, posit, QStringLiteral("Бак \"Б'\"")});
    QStringList report;
    QVERIFY(m_dm->PositionExists(1, naznach, posit, std::nullopt, &report));
    // The report quotes the stored values with no escaping, so the embedded quotes appear as they
    // are.
    QCOMPARE(report.value(1), QStringLiteral("Naznach=\"'\"\"; Posit=\"1'\"--\""));
    QCOMPARE(report.value(3), QStringLiteral("Бак \"Б'\""));
    QVERIFY(!m_dm->PositionExists(1, QStringLiteral("'"), posit));

    const QString snomer = QStringLiteral("5'\"; --");
    m_dm->ExecArchiveSQL(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, SNOMER) VALUES (1, 1, ?)"),
                         {snomer});
    QVERIFY(m_dm->SmetNumberExists(snomer, 1, 0));
    // A prefix of the stored number does not match.
    QVERIFY(!m_dm->SmetNumberExists(QStringLiteral("5'"), 1, 0));

    const QString name = QStringLiteral("Приказ \"О\" д'Артаньяне");
    const QString content = QStringLiteral("a''b \"\" c');DELETE FROM PRIKAZ;--");
    // The arguments are, in order, NUM, NAME, CONTENT and DATE_CREATE, as the reads below confirm.
    m_dm->InsertOrder(7, name, content, QDate(2021, 3, 4));
    // One row: the DELETE inside the content text was stored, not run.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PRIKAZ")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(NAME) FROM PRIKAZ")), name);
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(CONTENT) FROM PRIKAZ")), content);
    QCOMPARE(scalar(QStringLiteral("SELECT NUM FROM PRIKAZ")), QStringLiteral("7"));
    QCOMPARE(scalar(QStringLiteral("SELECT DATE_CREATE FROM PRIKAZ")), QStringLiteral("2021-03-04"));

    // The key is taken from the table, since the order's ID is not passed in by the caller.
    const int id = scalar(QStringLiteral("SELECT ID FROM PRIKAZ")).toInt();
    m_dm->InsertOrder(8, QStringLiteral("другой"), QString(), QDate(2021, 3, 5));
    const QString name2 = QStringLiteral("'\"");
    // The arguments are ID, NUM, NAME, CONTENT and DATE_CREATE; the old name becomes the new
    // content.
    m_dm->UpdateOrder(id, 9, name2, name, QDate(2022, 1, 2));
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(NAME) FROM PRIKAZ WHERE ID = %1").arg(id)), name2);
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(CONTENT) FROM PRIKAZ WHERE ID = %1").arg(id)), name);
    QCOMPARE(scalar(QStringLiteral("SELECT NUM FROM PRIKAZ WHERE ID = %1").arg(id)), QStringLiteral("9"));
    QCOMPARE(scalar(QStringLiteral("SELECT DATE_CREATE FROM PRIKAZ WHERE ID = %1").arg(id)),
             QStringLiteral("2022-01-02"));
    // Only the given order changed.
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(NAME) FROM PRIKAZ WHERE ID <> %1").arg(id)),
             QStringLiteral("другой"));
    // Text the order's columns cannot hold is refused, naming the field, and nothing is written.
    QVERIFY_THROWS_EXCEPTION(
        DataSetError, m_dm->InsertOrder(10, QStringLiteral("Площадь 20 м²"), QString(), QDate(2022, 1, 3)));
    // A 300-character content is too long. The error must name the field by its label.
    try {
        m_dm->UpdateOrder(id, 9, name2, QString(300, u'я'), QDate(2022, 1, 2));
        QFAIL("an overlong content was written");
    } catch (const DataSetError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("Содержание")), qPrintable(e.message()));
    }
    // Still two orders, with order id's content unchanged, so neither refused call wrote anything.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM PRIKAZ")), QStringLiteral("2"));
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(CONTENT) FROM PRIKAZ WHERE ID = %1").arg(id)), name);

    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY) VALUES (3, 12)"));
    // Blanks around the key are trimmed, so " 12 " finds build 3.
    QCOMPARE(m_dm->BuildIdByKey(QStringLiteral(" 12 ")), 3);
    // Text with anything but the number finds no build and gives 0.
    QCOMPARE(m_dm->BuildIdByKey(QStringLiteral("12' OR '1'='1")), 0);
    QCOMPARE(m_dm->BuildIdByKey(QStringLiteral("12 OR 1=1")), 0);
}

// ------------------------------------------------------------ event handlers

void TestDataMod::copyMasterKeyWithZeroMaster_data() {
    // Datasets whose insert copies PROJID from the current project and numbers INVNUM.
    QTest::addColumn<QString>("name");
    QTest::newRow("notes") << "qNotes";
    QTest::newRow("estimates") << "qSmets";
    QTest::newRow("drawing sets") << "qDrafts";
    QTest::newRow("all drawing sets") << "qDraftsAll";
    QTest::newRow("positions") << "qPos";
}

// With no project row to copy from, the insert must warn once, write 0 as PROJID and stay in
// insert state.
void TestDataMod::copyMasterKeyWithZeroMaster() {
    QFETCH(QString, name);
    // A build without projects: no current project.
    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY) VALUES (1, 12)"));
    // One row per table with PROJID 5 and INVNUM 8, so the next number is expected to be 9.
    exec(QStringLiteral("INSERT INTO NOTES (PROJID, INVNUM) VALUES (5, 8)"));
    exec(QStringLiteral("INSERT INTO SMETS2 (PROJID, INVNUM) VALUES (5, 8)"));
    exec(QStringLiteral("INSERT INTO DRAFTS (PROJID, INVNUM) VALUES (5, 8)"));
    exec(QStringLiteral("INSERT INTO D2POSIT (PROJID, INVNUM) VALUES (5, 8)"));
    // projId 0 skips the locate; the build has no projects, so qProjects opens empty.
    openHierarchy(1, 0);
    QVERIFY(m_dm->qProjects()->isEmpty());
    DataSet* ds = dataSet(name);
    ds->open();

    // The scope records every message the module asks for while it lives. Exactly one message is
    // expected here.
    ScriptedInteractionScope ui;
    ui->expectMessage();
    QVERIFY(SafeInsert(ds));
    QCOMPARE(ui->calls().size(), 1);
    QCOMPARE(ui->last().text, QStringLiteral("Неверно установлена связь!"));
    // 0 is written all the same and the insert goes on.
    QVERIFY(!ds->fieldByName(QStringLiteral("PROJID"))->isNull());
    QCOMPARE(ds->fieldByName(QStringLiteral("PROJID"))->asInteger(), 0);
    // Numbering still runs: the maximum INVNUM of 8 becomes 9.
    QCOMPARE(ds->fieldByName(QStringLiteral("INVNUM"))->asInteger(), 9);
    QCOMPARE(ds->state(), platform::db::DataSetState::Insert);
    // The insert is cancelled, leaving nothing for later tests.
    QVERIFY(SafeCancel(ds));
}

// CopyMasterKey takes master, detail, the master's field and the detail's target field. Here BKEY
// 12 of the build lands in the note's PAGESCOUNT.
void TestDataMod::copyMasterKeyIntoAnotherColumn() {
    seedHierarchy();
    openHierarchy();
    DataSet* notes = m_dm->qNotes();
    QVERIFY(SafeInsert(notes));
    // From the build into another column of the note.
    m_dm->CopyMasterKey(m_dm->qBuilds(), notes, QStringLiteral("BKEY"), QStringLiteral("PAGESCOUNT"));
    QCOMPARE(notes->fieldByName(QStringLiteral("PAGESCOUNT"))->asInteger(), 12);
    // A closed master has no current row.
    m_dm->qPosAll()->close();
    ScriptedInteractionScope ui;
    ui->expectMessage();
    m_dm->CopyMasterKey(m_dm->qPosAll(), notes, QStringLiteral("POSITID"), QStringLiteral("PAGESCOUNT"));
    QCOMPARE(notes->fieldByName(QStringLiteral("PAGESCOUNT"))->asInteger(), 0);
    QVERIFY(SafeCancel(notes));
}

// Each dataset lists the inventory or sibling datasets that its posts must refresh. Posting
// qDraftsAll refreshes two.
void TestDataMod::inventoryListsFollowPosts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("lists");
    QTest::newRow("notes") << "qNotes"
                           << "NOTEID" << QStringList{"qInvNotes"};
    QTest::newRow("drawing sets") << "qDrafts"
                                  << "DRAFTID" << QStringList{"qInvDrafts"};
    QTest::newRow("equipment drawings") << "qDraft2"
                                        << "DRAFT2ID" << QStringList{"qInvDrafts2"};
    QTest::newRow("all drawing sets") << "qDraftsAll"
                                      << "DRAFTID" << QStringList{"qInvDrafts", "qDrafts"};
}

// Each table gets two rows, so an open list can stand on its second row while a new row arrives.
void TestDataMod::inventoryListsFollowPosts() {
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QStringList, lists);
    seedHierarchy();
    exec(QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID, INVNUM) VALUES (1, 1, 1)"));
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM) VALUES (1, 1, 1)"));
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM) VALUES (2, 1, 2)"));
    exec(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (1, 1, 1)"));
    exec(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (2, 1, 2)"));
    exec(QStringLiteral("INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, INVNUM, NUM) VALUES (1, 1, 1, 1)"));
    exec(QStringLiteral("INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, INVNUM, NUM) VALUES (2, 1, 2, 2)"));
    openHierarchy();
    DataSet* ds = dataSet(name);
    ds->open();

    // Closed lists stay closed and the post still succeeds.
    for (const QString& list : lists)
        dataSet(list)->close();
    // Posting with every list closed must neither fail nor open them.
    QVERIFY(SafeInsert(ds));
    QVERIFY(PostAndLocate(ds, key));
    for (const QString& list : lists)
        QVERIFY2(!dataSet(list)->isActive(), qPrintable(list));

    // Open lists read the new row and keep their current row.
    for (const QString& list : lists) {
        DataSet* l = dataSet(list);
        l->open();
        // Moves each list off its first row, so keeping the current row is shown to be more than a
        // reset to the start.
        l->next();
    }
    QHash<QString, int> counts;
    QHash<QString, QVariant> current;
    for (const QString& list : lists) {
        counts[list] = dataSet(list)->recordCount();
        current[list] = dataSet(list)->fieldByName(key)->value();
    }
    // This post's refresh must leave each list open, one row longer, on the same key as before,
    // and able to locate the posted key.
    QVERIFY(SafeInsert(ds));
    QVERIFY(PostAndLocate(ds, key));
    const QVariant posted = ds->fieldByName(key)->value();
    for (const QString& list : lists) {
        DataSet* l = dataSet(list);
        QVERIFY2(l->isActive(), qPrintable(list));
        QCOMPARE(l->recordCount(), counts[list] + 1);
        QCOMPARE(l->fieldByName(key)->value(), current[list]);
        QVERIFY(l->locate(key, posted));
    }
}

// window says whether m_window is attached and checked whether its old-project box is ticked. flag
// is the ISOLD stored, and code is the kod of the new project with PKEY 7.
void TestDataMod::projectFlagFromTheWindow_data() {
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("code");
    // Without a window the flag is 'F', and kod joins BKEY 12 and PKEY 7 as "12.7".
    QTest::newRow("no window") << false << false << "F"
                               << "12.7";
    QTest::newRow("box not ticked") << true << false << "F"
                                    << "12.7";
    // Ticked gives 'T', and kod is PKEY alone.
    QTest::newRow("box ticked") << true << true << "T"
                                << "7";
}

// Project 1 is seeded with 'T', so the edit below shows the flag being overwritten even when the
// window is absent or unticked.
void TestDataMod::projectFlagFromTheWindow() {
    QFETCH(bool, window);
    QFETCH(bool, checked);
    QFETCH(QString, flag);
    QFETCH(QString, code);
    seedHierarchy(QStringLiteral("'T'"));
    openHierarchy();
    m_window.oldProject = checked;
    if (window)
        m_dm->SetMainWindowState(&m_window);
    TRQuery* projects = m_dm->qProjects();

    QVERIFY(SafeInsert(projects));
    // This call form names no target field; it fills the new project's BUILDID from the current
    // build.
    m_dm->CopyMasterKey(m_dm->qBuilds(), projects, QStringLiteral("BUILDID"));
    projects->fieldByName(QStringLiteral("PKEY"))->setValue(QStringLiteral("7"));
    QVERIFY(PostAndLocate(projects, QStringLiteral("PROJID")));
    QCOMPARE(scalar(QStringLiteral("SELECT ISOLD FROM PROJECTS WHERE PKEY = '7'")), flag);
    QCOMPARE(projects->fieldByName(QStringLiteral("PKEY"))->asString(), QStringLiteral("7"));
    // kod is recalculated from the row as posted.
    QCOMPARE(projects->fieldByName(QStringLiteral("kod"))->asString(), code);

    // Every post writes the flag, also of an existing project.
    QVERIFY(projects->locate(QStringLiteral("PROJID"), 1));
    // Posting an unchanged project 1 still rewrites ISOLD from the window state.
    QVERIFY(SafeEditWithDetails(projects));
    QVERIFY(PostAndLocate(projects, QStringLiteral("PROJID")));
    QCOMPARE(scalar(QStringLiteral("SELECT ISOLD FROM PROJECTS WHERE PROJID = 1")), flag);
}

// mode is the window's edit mode during the post; project is the PROJID drawing set 5 must end up
// with.
void TestDataMod::allDraftsProjectDependsOnEditMode_data() {
    QTest::addColumn<TEditMode>("mode");
    QTest::addColumn<int>("project");
    QTest::newRow("changing keeps the project") << emChange << 2;
    QTest::newRow("adding takes the current project") << emAdd << 1;
    QTest::newRow("browsing takes the current project") << emBrowse << 1;
}

// Drawing set 5 belongs to project 2, while the located project is 1. Whether the post moves it to
// project 1 depends only on the edit mode.
void TestDataMod::allDraftsProjectDependsOnEditMode() {
    QFETCH(TEditMode, mode);
    QFETCH(int, project);
    seedHierarchy();
    exec(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT) VALUES (5, 2, 1, 'чужой')"));
    openHierarchy();
    m_window.mode = mode;
    m_dm->SetMainWindowState(&m_window);
    TRQuery* all = m_dm->qDraftsAll();
    all->open();
    QVERIFY(SafeEditWithDetails(all));
    all->fieldByName(QStringLiteral("DRAFT"))->setValue(QStringLiteral("изменён"));
    QVERIFY(PostAndLocate(all, QStringLiteral("DRAFTID")));
    QCOMPARE(scalar(QStringLiteral("SELECT PROJID FROM DRAFTS WHERE DRAFTID = 5")), QString::number(project));
    // The edited column is stored in every mode.
    QCOMPARE(scalar(QStringLiteral("SELECT DRAFT FROM DRAFTS WHERE DRAFTID = 5")), QStringLiteral("изменён"));
}

// Drawing 8 starts with codes 'ОЛД' and 'x' that differ from its position's 'ТХ' and '12'. Copies
// on post are therefore visible in the table.
void TestDataMod::equipmentDrawingsAndSheets() {
    seedHierarchy();
    exec(QStringLiteral(
        "INSERT INTO D2POSIT (POSITID, PROJID, NAZNACH, POSIT, INVNUM) VALUES (4, 1, 'ТХ', '12', 1)"));
    exec(QStringLiteral(
        "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NAZNACH, POSIT, NUM) VALUES (8, 4, 'ОЛД', 'x', 1)"));
    exec(QStringLiteral("INSERT INTO LISTS2 (LISTID, DRAFTID, LKEY) VALUES (1, 8, 1)"));
    exec(QStringLiteral("INSERT INTO LISTS2 (LISTID, DRAFTID, LKEY) VALUES (2, 8, 9)"));
    openHierarchy();
    TRQuery* drawings = m_dm->qDraft2();
    // openHierarchy left position 4 current, so its one drawing is shown.
    QCOMPARE(drawings->recordCount(), 1);

    // A new drawing belongs to the current position and takes its codes.
    QVERIFY(SafeInsert(drawings));
    // POSITID comes from the current position at insert time.
    QCOMPARE(drawings->fieldByName(QStringLiteral("POSITID"))->asInteger(), 4);
    drawings->fieldByName(QStringLiteral("NUM"))->setValue(2);
    QVERIFY(PostAndLocate(drawings, QStringLiteral("DRAFT2ID")));
    QCOMPARE(drawings->fieldByName(QStringLiteral("NUM"))->asInteger(), 2);
    QCOMPARE(drawings->fieldByName(QStringLiteral("NAZNACH"))->asString(), QStringLiteral("ТХ"));
    QCOMPARE(drawings->fieldByName(QStringLiteral("POSIT"))->asString(), QStringLiteral("12"));
    // An existing one takes them again on every post.
    QVERIFY(drawings->locate(QStringLiteral("DRAFT2ID"), 8));
    QVERIFY(SafeEditWithDetails(drawings));
    QVERIFY(PostAndLocate(drawings, QStringLiteral("DRAFT2ID")));
    // Checked in the table, since the dataset shows the row after PostAndLocate.
    QCOMPARE(scalar(QStringLiteral("SELECT NAZNACH FROM DRAFTS2 WHERE DRAFT2ID = 8")), QStringLiteral("ТХ"));

    // A new sheet belongs to the current drawing; after the post the cursor
    // stays on it although it sorts between the others.
    ReopenDetail(drawings, m_dm->qLists2(), QStringLiteral("DRAFT2ID"));
    TRQuery* sheets = m_dm->qLists2();
    QCOMPARE(sheets->recordCount(), 2);
    QVERIFY(SafeInsert(sheets));
    // The new sheet's DRAFTID takes the current drawing's key, 8.
    QCOMPARE(sheets->fieldByName(QStringLiteral("DRAFTID"))->asInteger(), 8);
    sheets->fieldByName(QStringLiteral("LKEY"))->setValue(5);
    QVERIFY(PostAndLocate(sheets, QStringLiteral("LISTID")));
    QCOMPARE(sheets->recordCount(), 3);
    QCOMPARE(sheets->fieldByName(QStringLiteral("LKEY"))->asInteger(), 5);
    // Row index 1 is the middle of three sheets ordered LKEY 1, 5, 9, so the cursor followed the
    // posted row to the middle.
    QCOMPARE(sheets->currentRow(), 1);
}

// Protocols take their ID from PROTOCOLS_ID_GEN at insert time and INVNUM as the table's maximum
// plus one. Here the maximum is 6 (IDs 3 and 9 hold 6 and 2), so INVNUM is 7.
void TestDataMod::protocolKeyFromTheGenerator() {
    seedHierarchy();
    exec(QStringLiteral("INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM) "
                        "VALUES (3, 1, '2020-01-01', '1', 'a', 6)"));
    exec(QStringLiteral("INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM) "
                        "VALUES (9, 1, '2020-01-01', '1', 'z', 2)"));
    // qBuilds is opened first; the protocols' BKEY is looked up in the builds list.
    m_dm->qBuilds()->open();
    Query* protocols = m_dm->QProtocols();
    protocols->open();
    // GEN_ID with step 0 reads the generator without advancing it. The insert must then take the
    // next value, generated + 1.
    const qint64 generated =
        scalar(QStringLiteral("SELECT GEN_ID(PROTOCOLS_ID_GEN, 0) FROM RDB$DATABASE")).toLongLong();

    protocols->insert();
    // The key is assigned as soon as the row is inserted, before any post.
    QCOMPARE(protocols->fieldByName(QStringLiteral("ID"))->asInteger(), generated + 1);
    QCOMPARE(protocols->fieldByName(QStringLiteral("INVNUM"))->asInteger(), 7);
    protocols->fieldByName(QStringLiteral("OBJECT"))->setValue(1);
    protocols->fieldByName(QStringLiteral("DATA"))->setValue(QDate(2021, 5, 6));
    protocols->fieldByName(QStringLiteral("TYPE"))->setValue(QStringLiteral("12"));
    protocols->fieldByName(QStringLiteral("CONTENTS"))->setValue(QStringLiteral("m"));
    protocols->post();
    // Read again, on the posted row, with its lookups.
    QCOMPARE(protocols->recordCount(), 3);
    QCOMPARE(protocols->fieldByName(QStringLiteral("ID"))->asInteger(), generated + 1);
    QCOMPARE(protocols->fieldByName(QStringLiteral("CONTENTS"))->asString(), QStringLiteral("m"));
    QCOMPARE(protocols->fieldByName(QStringLiteral("BKEY"))->asInteger(), 12);
    QCOMPARE(scalar(QStringLiteral("SELECT INVNUM FROM PROTOCOLS WHERE CONTENTS = 'm'")),
             QStringLiteral("7"));

    // Every new row takes the next value.
    protocols->insert();
    const qint64 next = protocols->fieldByName(QStringLiteral("ID"))->asInteger();
    // The generator has moved on, so a second insert gets a larger ID.
    QVERIFY(next > generated + 1);
    protocols->cancel();

    // The required columns are checked before the row is written.
    protocols->insert();
    // OBJECT, DATA, TYPE and CONTENTS are required, so post throws DataSetError before anything is
    // written.
    QVERIFY_THROWS_EXCEPTION(DataSetError, protocols->post());
    protocols->cancel();
}

// -------------------------------------------------------------------- lookups

void TestDataMod::lookups() {
    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 17, 'Завод \"Ёж\"')"));
    exec(QStringLiteral(
        "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME) VALUES (3, 2, '4а', 'РП', 'Цех')"));
    exec(QStringLiteral("INSERT INTO LISTS (LISTID, DRAFTID) VALUES (5, 6)"));
    exec(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (6, 3, 77)"));
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID) VALUES (7, 3)"));
    exec(QStringLiteral("INSERT INTO ORGANIZATION (ID, NAME) VALUES (8, 'ООО \"Рога\"')"));
    exec(QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID, POSIT, NAME) VALUES (9, 3, '12', 'Бак')"));
    exec(QStringLiteral("INSERT INTO D2POSIT (POSITID, PROJID, POSIT, NAME) VALUES (10, 4, '13', 'Насос')"));
    exec(QStringLiteral("INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUM) VALUES (1, 9, 4)"));
    exec(QStringLiteral("INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUM) VALUES (2, 9, 11)"));
    m_sprav->exec(QStringLiteral("INSERT INTO GIP (GIPID, NAME) VALUES (1, 'Иванов И.И.')"));
    m_sprav->exec(QStringLiteral("INSERT INTO OTDEL (OTDELID, OTDEL) VALUES (2, 'ОГП')"));

    // The integer and string overloads of BuildIdByKey both map BKEY 17 to BUILDID 2.
    QCOMPARE(m_dm->BuildIdByKey(17), 2);
    QCOMPARE(m_dm->BuildIdByKey(QStringLiteral("17")), 2);
    QCOMPARE(m_dm->BuildIdByKey(18), 0);
    QCOMPARE(m_dm->BuildKey(2), 17);
    QCOMPARE(m_dm->BuildKey(3), 0);
    QCOMPARE(m_dm->BuildName(2), QStringLiteral("Завод \"Ёж\""));
    QCOMPARE(m_dm->BuildName(3), QString());
    QCOMPARE(m_dm->ProjectName(3), QStringLiteral("Цех"));
    // ReadProject fills a record from PROJECTS. For a missing project its ProjId is 0.
    const TArchiveProjectRec p = m_dm->ReadProject(3);
    QCOMPARE(p.BuildId, 2);
    QCOMPARE(p.ProjId, 3);
    QCOMPARE(p.PKey, QStringLiteral("4а"));
    QCOMPARE(p.PKind, QStringLiteral("РП"));
    QCOMPARE(m_dm->ReadProject(4).ProjId, 0);
    QCOMPARE(m_dm->ProjectBuild(3), 2);
    QCOMPARE(m_dm->SheetDraft(5), 6);
    QCOMPARE(m_dm->DraftInvNum(6), 77);
    QCOMPARE(m_dm->DraftProject(6), 3);
    QCOMPARE(m_dm->SmetProject(7), 3);
    QCOMPARE(m_dm->SmetProject(8), 0);
    QCOMPARE(m_dm->OrganizationName(8), QStringLiteral("ООО \"Рога\""));
    QCOMPARE(m_dm->OrganizationName(1), QString());
    // GipName reads the reference database and returns the second argument when no GIP has the
    // key.
    QCOMPARE(m_dm->GipName(1, QStringLiteral("было")), QStringLiteral("Иванов И.И."));
    QCOMPARE(m_dm->GipName(2, QStringLiteral("было")), QStringLiteral("было"));
    QCOMPARE(m_dm->DepartmentName(2), QStringLiteral("ОГП"));
    QCOMPARE(m_dm->DepartmentName(3), QString());
    // The highest NUM among the drawings of position 9 is 11; position 10 has none.
    QCOMPARE(m_dm->LastDrawingNum(9), 11);
    QCOMPARE(m_dm->LastDrawingNum(10), 0);

    QString label;
    // PositionLabel returns the position's PROJID and writes POSIT and NAME, joined by two blanks,
    // into label.
    QCOMPARE(m_dm->PositionLabel(9, &label), 3);
    QCOMPARE(label, QStringLiteral("12  Бак"));
    // A missing position is not taken for the last one read.
    QCOMPARE(m_dm->PositionLabel(11, &label), 0);
    QCOMPARE(label, QString());
}

// Note 2 has NULL pages and note 4 belongs to project 2. Project 1 therefore sums 10 + 5 = 15 over
// three notes.
void TestDataMod::countsAndPages() {
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, PAGESCOUNT) VALUES (1, 1, 10)"));
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, PAGESCOUNT) VALUES (2, 1, NULL)"));
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, PAGESCOUNT) VALUES (3, 1, 5)"));
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, PAGESCOUNT) VALUES (4, 2, 100)"));
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID) VALUES (1, 1)"));
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID) VALUES (2, 2)"));
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID) VALUES (3, 2)"));
    QCOMPARE(m_dm->NotePages(1), 10);
    QCOMPARE(m_dm->NotePages(2), 0);
    // NotePages gives 0 for NULL pages but -1 for a note that does not exist.
    QCOMPARE(m_dm->NotePages(9), -1);
    QCOMPARE(m_dm->ProjectPages(1), 15);
    QCOMPARE(m_dm->ProjectPages(3), 0);
    QCOMPARE(m_dm->NoteCount(1), 3);
    QCOMPARE(m_dm->NoteCount(3), 0);
    QCOMPARE(m_dm->SmetCount(2), 2);
    QCOMPARE(m_dm->SmetCount(3), 0);
}

// Ad hoc queries are created closed, on the database their factory names, and with the request to
// be live off unless CreateQuery is asked otherwise.
void TestDataMod::adHocQueries() {
    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY) VALUES (1, 5)"));
    // NewArchiveQuery returns an owning pointer that is not yet open.
    auto archive = m_dm->NewArchiveQuery(QStringLiteral("SELECT * FROM BUILDS"));
    QCOMPARE(archive->database(), m_dm->Base());
    QCOMPARE(archive->sql(), QStringLiteral("SELECT * FROM BUILDS"));
    QVERIFY(!archive->isActive());
    QVERIFY(!archive->requestLive());
    archive->open();
    QCOMPARE(archive->recordCount(), 1);

    auto reference = m_dm->NewReferenceQuery(QStringLiteral("SELECT * FROM GIP"));
    QCOMPARE(reference->database(), m_dm->SprBase());
    reference->open();

    // The second argument of CreateQuery decides liveness: false asks for a live query, true for a
    // read-only one.
    QVERIFY(m_dm->CreateQuery(QStringLiteral("SELECT * FROM BUILDS"), false)->requestLive());
    QVERIFY(!m_dm->CreateQuery(QStringLiteral("SELECT * FROM BUILDS"), true)->requestLive());

    // Parameters bind in order, the name first and then the key 1; exactly one row is affected.
    QCOMPARE(m_dm->ExecArchiveSQL(QStringLiteral("UPDATE BUILDS SET BNAME = ? WHERE BUILDID = ?"),
                                  {QStringLiteral("новое"), 1}),
             1);
    QCOMPARE(scalar(QStringLiteral("SELECT BNAME FROM BUILDS")), QStringLiteral("новое"));
}

// ARCHIVE_TEST_MAIN from TestMain.h runs this class's test slots.
ARCHIVE_TEST_MAIN(TestDataMod)
#include "tst_datamod.moc"
