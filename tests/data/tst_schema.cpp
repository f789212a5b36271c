/*
 * Checks that the archive and reference schema scripts build the expected Firebird tables, views,
 * procedures, key triggers and parameter rows, and that the statements the program issues run
 * against them. initTestCase builds two shared TempDatabase instances once: the archive one filled
 * with the kDocuments rows, and the reference one left without rows. Read-only tests query those
 * shared databases, while the key and generator tests each build a fresh TempDatabase so the
 * shared fixture keeps its counts. Each data-driven test pairs a _data slot that adds expected
 * rows with a test that reads them through QFETCH. Results from select and scalar come back as
 * text, so expected keys and counts are compared as strings or converted first.
 */
#include "SchemaInspection.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QtTest>

#include <memory>

using schematest::columnsOf;
using schematest::connectTo;

namespace {

// Lists user tables only. System relations carry rdb$system_flag 1, and the coalesce also keeps
// rows whose flag is null. Views are the relations with view BLR, so requiring it to be null drops
// them. Names are stored blank-padded, hence the trim, and ordering by the first column makes the
// result match the alphabetical lists in everyTableIsCreated_data.
const QString kUserTables =
    QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                   "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null order by 1");

// One build with one project and a few documents of every kind.
const char* const kDocuments[] = {
    "insert into BUILDS (BUILDID, BKEY, BNAME) values (1, 12, 'Стройка двенадцать')",
    "insert into BUILDS (BUILDID, BKEY, BNAME) values (2, 13, 'Пустая стройка')",
    "insert into PROJECTS (PROJID, BUILDID, PKEY, PKIND, BKEY, PNAME, ISOLD) values (1, 1, '3', 'Р', 12, "
    "'Проект', 'F')",
    "insert into NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE, DATA, PAGESCOUNT) "
    "values (1, 1, 5, 'ПЗ', 'Записка', '2024-03-01', 10)",
    "insert into NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE, DATA) values (2, 1, 6, 'ПЗ', 'Старая', "
    "'2023-05-01')",
    "insert into SMETS2 (SMETID, PROJID, SNOMER, INVNUM, SMETA, STAT, DATA) values (1, 1, '1', 7, 'Смета', "
    "0, '2024-03-02')",
    "insert into SMETS2 (SMETID, PROJID, SNOMER, INVNUM, SMETA, STAT) values (2, 1, '2', 8, 'Анулирована', "
    "2)",
    "insert into SMETS2 (SMETID, PROJID, SNOMER, INVNUM, SMETA) values (3, 1, '3', 9, 'Без статуса')",
    "insert into DRAFTS (DRAFTID, PROJID, MARKA, NOMENCLATURA, INVNUM, DRAFT, DATA) "
    "values (1, 1, 'АС', 'Р', 10, 'Конструкции', '2024-03-03')",
    "insert into DRAFTS (DRAFTID, PROJID, MARKA, NOMENCLATURA, INVNUM, DRAFT, DATA) "
    "values (2, 1, 'ОВ', 'Р', 11, 'Отопление', '2024-03-04')",
    "insert into LISTS (LISTID, DRAFTID, LKEY, NAME, FORMAT, NUMLISTS) values (1, 1, 1, 'План', 'A1', 2)",
    "insert into LISTS (LISTID, DRAFTID, LKEY, NAME, FORMAT, NUMLISTS) values (2, 1, 2, 'Разрез', 'A3', 0)",
    "insert into D2POSIT (POSITID, PROJID, NAZNACH, POSIT, NAME, INVNUM) values (1, 1, 'ТХ', '1', 'Бак', 12)",
    "insert into DRAFTS2 (DRAFT2ID, POSITID, NAZNACH, POSIT, INVNUM, OBOZN1, OBOZN2, NAME, DATA, NUM) "
    "values (1, 1, 'ТХ', '1', 13, 'ТХ.1', '-01', 'Бак общий вид', '2024-03-05', 1)",
    "insert into LISTS2 (LISTID, DRAFTID, LKEY, NAME) values (1, 1, 1, 'Общий вид')",
    "insert into COPIES (NOTEID, COPY, WHEREIS) values (1, 1, 'Иванов И.И.')",
    "insert into LETTERISH (BUILDID, SHIFRNOM, INVNUM, NAME, DATA) values (1, 12, 1, 'Письмо', '2024-02-01')",
    "insert into LETTERVH (BUILDID, SHIFRNOM_VH, INVNUM, CONTENTS_VH, DATE_RECIVE) values (1, 12, 1, "
    "'Ответ', '2024-02-10')",
    "insert into PROTOCOLS (OBJECT, DATA, TYPE, CONTENTS, BUILDID, INVNUM) values (1, '2024-02-11', '5', "
    "'Протокол', 1, 1)",
    "insert into PRIKAZ (NUM, DATE_CREATE, NAME, CONTENT) values (1, '2024-01-09', 'Приказ', 'О порядке')",
    "insert into ORGANIZATION (NAME) values ('Заказчик')",
};

} // namespace

// Qt Test fixture whose private slots the runner calls in declaration order, between initTestCase
// and cleanupTestCase; each test with a _data slot runs once per row that slot adds.
class TestSchema : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test; if one of its QVERIFY2 checks fails, the test functions are not
    // run.
    void initTestCase();
    void cleanupTestCase();

    void everyTableIsCreated_data();
    void everyTableIsCreated();
    void columns_data();
    void columns();
    void keysAreLargerThanExistingKeys_data();
    void keysAreLargerThanExistingKeys();
    void protocolKeysComeFromTheirGenerator();
    void programStatementsRun_data();
    void programStatementsRun();
    void journalProcedures();
    void archiveParameters();
    void cyrillicTextArrivesIntact();

private:
    // Archive database shared by the read-only tests: created from archive.sql and then filled
    // with kDocuments, so the counts in programStatementsRun_data and the journal expectations
    // depend on that fixture staying unchanged.
    std::unique_ptr<TempDatabase> m_archive;
    // Reference database built from sprav.sql with no rows added; only its schema is checked.
    std::unique_ptr<TempDatabase> m_reference;
};

void TestSchema::initTestCase() {
    // The archive is created and scripted before the fixture rows go in, because the inserts need
    // the tables the script makes.
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    // On an invalid database QVERIFY2 returns from initTestCase with errorString as the message,
    // so no script runs.
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    // Rows go in array order, so each build and project is present before the rows that carry its
    // key values.
    for (const char* sql : kDocuments)
        m_archive->exec(QString::fromUtf8(sql));

    // The reference database gets only its script, with no rows added.
    m_reference = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_reference->isValid(), qPrintable(m_reference->errorString()));
    m_reference->runScriptFile(QStringLiteral("sprav.sql"));
}

// Resetting the pointers destroys both TempDatabase objects after the last test, the archive
// first.
void TestSchema::cleanupTestCase() {
    m_archive.reset();
    m_reference.reset();
}

// Each row names one database and the exact sorted names of its user tables, views and stored
// procedures. The reference database has no views or procedures, so its row expects empty lists.
void TestSchema::everyTableIsCreated_data() {
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("views");
    QTest::addColumn<QStringList>("procedures");

    QTest::newRow("archive")
        << true << QStringList{"BUILDS",       "COPIES",   "D2POSIT",  "DBPARAMS",  "DRAFTS", "DRAFTS2",
                               "LETTERISH",    "LETTERVH", "LISTS",    "LISTS2",    "NOTES",  "NUMLOCKS",
                               "ORGANIZATION", "PRIKAZ",   "PROJECTS", "PROTOCOLS", "SMETS2", "USERS"}
        << QStringList{"VIEWDRAFTS", "VIEWDRAFTSNO", "VIEWDRAFTS_WL", "VIEWNOTES", "VIEWSMETS"}
        << QStringList{"PRN_DRAFTS2_J", "PRN_DRAFTS_J", "PRN_NOTES_J", "PRN_SMETS_J", "PRN_SMET_BY_PROJ"};
    QTest::newRow("reference") << false << QStringList{"CUSTOMER", "GIP", "OTDEL", "SOTRUD"} << QStringList{}
                               << QStringList{};
}

void TestSchema::everyTableIsCreated() {
    QFETCH(bool, archive);
    QFETCH(QStringList, tables);
    QFETCH(QStringList, views);
    QFETCH(QStringList, procedures);
    // Binds to whichever shared database the row names; both live until cleanupTestCase, so a
    // reference is enough.
    TempDatabase& db = archive ? *m_archive : *m_reference;

    // Collects column 0 of every row that select returns, keeping the order fixed by each query's
    // order by 1, so the QCOMPARE checks both the names and their count.
    const auto firstColumn = [&](const QString& sql) {
        QStringList names;
        for (const QStringList& row : db.select(sql))
            names << row.at(0);
        return names;
    };
    QCOMPARE(firstColumn(kUserTables), tables);
    // Same filter as kUserTables but with view BLR present, so only views are listed.
    QCOMPARE(firstColumn(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                        "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is not null "
                                        "order by 1")),
             views);
    // User procedures only; system ones are dropped by the same flag test.
    QCOMPARE(firstColumn(QStringLiteral("select trim(rdb$procedure_name) from rdb$procedures "
                                        "where coalesce(rdb$system_flag, 0) = 0 order by 1")),
             procedures);

    // Every table has a one-column primary key, filled by an active trigger
    // (but the numbering's lock rows, keyed by the name of a table).
    for (const QString& table : tables) {
        // Counts the index segments of the table's primary-key constraint. 1 means exactly one key
        // column, while 0 would mean no primary key and 2 a compound one.
        QCOMPARE(db.scalar(QStringLiteral(
                               "select count(*) from rdb$relation_constraints c "
                               "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                               "where c.rdb$relation_name = '%1' and c.rdb$constraint_type = 'PRIMARY KEY'")
                               .arg(table)),
                 QStringLiteral("1"));
        // scalar returns text, so the trigger counts are compared as the strings "1" and "0".
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from rdb$triggers where rdb$relation_name = '%1' "
                                          "and rdb$trigger_inactive = 0 and coalesce(rdb$system_flag, 0) = 0")
                               .arg(table)),
                 table == u"NUMLOCKS" ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

// Each row gives a table's columns as columnsOf renders them: the name, then the type with its
// length, then NOT NULL where the column is required. The comparison is between ordered lists, so
// each list follows the order columnsOf yields.
void TestSchema::columns_data() {
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    QTest::newRow("BUILDS") << true << "BUILDS"
                            << QStringList{"BUILDID INTEGER NOT NULL", "BKEY INTEGER", "BNAME VARCHAR(100)",
                                           "BKIND VARCHAR(8)"};
    QTest::newRow("PROJECTS") << true << "PROJECTS"
                              << QStringList{
                                     "PROJID INTEGER NOT NULL", "BUILDID INTEGER", "PKEY VARCHAR(7)",
                                     "PKIND VARCHAR(4)",        "BKEY INTEGER",    "PNAME VARCHAR(255)",
                                     "GIP VARCHAR(60)",         "OLD VARCHAR(1)",  "ISOLD CHAR(1)"};
    QTest::newRow("NOTES") << true << "NOTES"
                           << QStringList{"NOTEID INTEGER NOT NULL",
                                          "PROJID INTEGER",
                                          "INVNUM INTEGER",
                                          "NKEY CHAR(8)",
                                          "NOTE CHAR(255)",
                                          "CUPBOARD INTEGER",
                                          "SHELF INTEGER",
                                          "DIRECTORY CHAR(255)",
                                          "NACLAD CHAR(20)",
                                          "STAT INTEGER",
                                          "NEWINVNUM INTEGER",
                                          "OLDINVNUM INTEGER",
                                          "DATA DATE",
                                          "DATE_OTPR DATE",
                                          "DATE_VYD DATE",
                                          "LOCATION INTEGER",
                                          "LOC_FIO CHAR(100)",
                                          "F_PDF CHAR(5)",
                                          "W_FILE CHAR(1)",
                                          "PAGESCOUNT INTEGER"};
    // COPIES has its key column COPYID last, after the data columns, and the expected list keeps
    // that position.
    QTest::newRow("COPIES") << true << "COPIES"
                            << QStringList{
                                   "NOTEID INTEGER",         "COPY INTEGER",         "DTOTPR DATE",
                                   "DTPRIEMA DATE",          "WHEREIS VARCHAR(100)", "NACLAD VARCHAR(20)",
                                   "COPYID INTEGER NOT NULL"};
    QTest::newRow("SMETS2") << true << "SMETS2"
                            << QStringList{
                                   "SMETID INTEGER NOT NULL", "PROJID INTEGER",     "SNOMER VARCHAR(20)",
                                   "ABCNOMER VARCHAR(10)",    "INVNUM INTEGER",     "SMETA VARCHAR(255)",
                                   "CUPBOARD INTEGER",        "SHELF INTEGER",      "DATA DATE",
                                   "DIRECTORY VARCHAR(255)",  "NACLAD VARCHAR(20)", "DATE_OTPR DATE",
                                   "NOTE VARCHAR(255)",       "STAT INTEGER",       "NEWINVNUM INTEGER",
                                   "OLDINVNUM INTEGER",       "W_FILE VARCHAR(1)"};
    QTest::newRow("DRAFTS") << true << "DRAFTS"
                            << QStringList{"DRAFTID INTEGER NOT NULL",
                                           "PROJID INTEGER",
                                           "MARKA VARCHAR(20)",
                                           "NOMER INTEGER",
                                           "NOMENCLATURA VARCHAR(20)",
                                           "SPEC VARCHAR(4)",
                                           "INVNUM INTEGER",
                                           "DRAFT VARCHAR(255)",
                                           "DATA DATE",
                                           "CUPBOARD INTEGER",
                                           "SHELF INTEGER",
                                           "FOLDER INTEGER",
                                           "FORMAT VARCHAR(20)",
                                           "DATE_OTPR DATE",
                                           "NACLAD VARCHAR(20)"};
    QTest::newRow("LISTS")
        << true << "LISTS"
        << QStringList{
               "LISTID INTEGER NOT NULL", "DRAFTID INTEGER",     "LKEY INTEGER", "NAME CHAR(255)",
               "FORMAT CHAR(20)",         "DIRECTORY CHAR(255)", "STAT INTEGER", "INDICATION CHAR(100)",
               "NUMLISTS INTEGER",        "MARK_TIF CHAR(1)"};
    QTest::newRow("D2POSIT")
        << true << "D2POSIT"
        << QStringList{"POSITID INTEGER NOT NULL", "PROJID INTEGER", "NAZNACH VARCHAR(3)", "POSIT VARCHAR(7)",
                       "NAME VARCHAR(255)",        "INVNUM INTEGER", "DATA DATE",          "DATA_OTPR DATE",
                       "NACLAD VARCHAR(20)"};
    QTest::newRow("DRAFTS2") << true << "DRAFTS2"
                             << QStringList{"DRAFT2ID INTEGER NOT NULL",
                                            "POSITID INTEGER",
                                            "NAZNACH VARCHAR(3)",
                                            "POSIT VARCHAR(7)",
                                            "INVNUM INTEGER",
                                            "OBOZN1 VARCHAR(10)",
                                            "OBOZN2 VARCHAR(6)",
                                            "NAME VARCHAR(255)",
                                            "DATA DATE",
                                            "CUPBOARD INTEGER",
                                            "SHELF INTEGER",
                                            "FOLDER INTEGER",
                                            "FORMAT VARCHAR(20)",
                                            "DATA_OTPR DATE",
                                            "NACLAD VARCHAR(20)",
                                            "DIRECTORY VARCHAR(255)",
                                            "STAT INTEGER",
                                            "NUM INTEGER",
                                            "NUMLIST INTEGER"};
    QTest::newRow("LISTS2") << true << "LISTS2"
                            << QStringList{"LISTID INTEGER NOT NULL", "DRAFTID INTEGER", "LKEY INTEGER",
                                           "NAME VARCHAR(255)"};
    QTest::newRow("LETTERISH") << true << "LETTERISH"
                               << QStringList{
                                      "LETID INTEGER NOT NULL", "BUILDID INTEGER",    "SHIFRPODR INTEGER",
                                      "SHIFRNOM INTEGER",       "INVNUM INTEGER",     "ISPOLNIT CHAR(255)",
                                      "NAME CHAR(255)",         "CONTENTS CHAR(255)", "WHOM CHAR(255)",
                                      "VIDOTPR CHAR(100)",      "DATA DATE",          "DIRECTORY CHAR(255)",
                                      "W_FILE CHAR(5)",         "DATE_SEND DATE",     "ORGANIZATION INTEGER"};
    QTest::newRow("LETTERVH") << true << "LETTERVH"
                              << QStringList{"LETVHID INTEGER NOT NULL", "BUILDID INTEGER",
                                             "DATE_RECIVE DATE",         "SHIFRNOM_VH INTEGER",
                                             "INVNUM INTEGER",           "INDEX_DOC CHAR(100)",
                                             "DATE_SEND CHAR(100)",      "SENDER_VH CHAR(255)",
                                             "CONTENTS_VH CHAR(255)",    "WHOM_VH CHAR(255)",
                                             "MARK_VH CHAR(100)",        "DIRECTORY CHAR(255)",
                                             "W_FILE CHAR(2)",           "ORGANIZATION INTEGER"};
    // PROTOCOLS is the one table with required columns besides its key, which is why
    // keysAreLargerThanExistingKeys_data supplies OBJECT, DATA, TYPE and CONTENTS for it.
    QTest::newRow("PROTOCOLS") << true << "PROTOCOLS"
                               << QStringList{"ID INTEGER NOT NULL",
                                              "OBJECT INTEGER NOT NULL",
                                              "DATA DATE NOT NULL",
                                              "TYPE VARCHAR(255) NOT NULL",
                                              "CONTENTS VARCHAR(255) NOT NULL",
                                              "BUILDID INTEGER",
                                              "INVNUM INTEGER",
                                              "DIRECTORY VARCHAR(255)",
                                              "W_FILE VARCHAR(1)"};
    QTest::newRow("PRIKAZ") << true << "PRIKAZ"
                            << QStringList{"ID INTEGER NOT NULL", "NUM INTEGER", "DATE_CREATE DATE",
                                           "NAME CHAR(255)", "CONTENT CHAR(255)"};
    QTest::newRow("ORGANIZATION") << true << "ORGANIZATION"
                                  << QStringList{"ID INTEGER NOT NULL", "NAME VARCHAR(255)"};
    QTest::newRow("DBPARAMS") << true << "DBPARAMS"
                              << QStringList{"PARAM INTEGER NOT NULL", "NAME VARCHAR(255)",
                                             "DESCRIPTION VARCHAR(255)"};
    // USERS has only its key column, so the key test inserts into it with default values alone.
    QTest::newRow("USERS") << true << "USERS" << QStringList{"ID INTEGER NOT NULL"};
    // The reference tables follow; archive is false, so they are read from the sprav database.
    QTest::newRow("GIP") << false << "GIP"
                         << QStringList{"GIPID INTEGER NOT NULL", "NAME VARCHAR(255)",
                                        "FULLNAME VARCHAR(255)"};
    QTest::newRow("OTDEL") << false << "OTDEL"
                           << QStringList{"OTDELID INTEGER NOT NULL", "OTDEL VARCHAR(255)",
                                          "BOSS VARCHAR(100)"};
    QTest::newRow("SOTRUD") << false << "SOTRUD"
                            << QStringList{"SOTRID INTEGER NOT NULL", "OTDELID INTEGER", "TABNOM INTEGER",
                                           "FIO VARCHAR(100)"};
    QTest::newRow("CUSTOMER") << false << "CUSTOMER"
                              << QStringList{"CUSTID INTEGER NOT NULL", "NAME VARCHAR(255)",
                                             "FULLNAME VARCHAR(255)"};
}

void TestSchema::columns() {
    QFETCH(bool, archive);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    // Picks the database by the row's flag and compares the full ordered column list, so an added,
    // dropped, renamed or retyped column fails the row.
    QCOMPARE(columnsOf(archive ? *m_archive : *m_reference, table), columns);
}

// Each row names a table and its key column. For a table that needs more than the key, the row
// also gives a column list and a value list, both starting with ", " so they can be appended
// straight after the key in an insert.
void TestSchema::keysAreLargerThanExistingKeys_data() {
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("columns"); // further columns a row needs, or empty
    QTest::addColumn<QString>("values");

    // Entries are "TABLE:KEY" and are split on the colon; LISTS and LISTS2 both use LISTID as the
    // key.
    const QStringList plain = {"BUILDS:BUILDID",   "PROJECTS:PROJID", "NOTES:NOTEID",    "COPIES:COPYID",
                               "SMETS2:SMETID",    "DRAFTS:DRAFTID",  "LISTS:LISTID",    "D2POSIT:POSITID",
                               "DRAFTS2:DRAFT2ID", "LISTS2:LISTID",   "LETTERISH:LETID", "LETTERVH:LETVHID",
                               "PRIKAZ:ID",        "ORGANIZATION:ID", "DBPARAMS:PARAM",  "USERS:ID"};
    for (const QString& entry : plain) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        // The row takes its name from the table. These rows carry null strings for columns and
        // values, which makes insertWithout use default values.
        QTest::newRow(qPrintable(parts.at(0)))
            << true << parts.at(0) << parts.at(1) << QString() << QString();
    }
    // For PROTOCOLS the appended text turns the explicit-key insert into, for example, insert into
    // PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS) values (1000, 1, '2024-01-01', '1', 'к').
    QTest::newRow("PROTOCOLS") << true << "PROTOCOLS"
                               << "ID"
                               << ", OBJECT, DATA, TYPE, CONTENTS"
                               << ", 1, '2024-01-01', '1', 'к'";
    // The same split for the four reference tables, with archive set to false so the test runs
    // sprav.sql instead.
    for (const QString& entry : {QStringLiteral("GIP:GIPID"), QStringLiteral("OTDEL:OTDELID"),
                                 QStringLiteral("SOTRUD:SOTRID"), QStringLiteral("CUSTOMER:CUSTID")}) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        QTest::newRow(qPrintable(parts.at(0)))
            << false << parts.at(0) << parts.at(1) << QString() << QString();
    }
}

void TestSchema::keysAreLargerThanExistingKeys() {
    QFETCH(bool, archive);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, columns);
    QFETCH(QString, values);

    // A fresh database per row: the shared one holds the documents fixture.
    TempDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorString()));
    // Runs the script that matches the row's database, so the table and its key trigger exist
    // while the table is still empty.
    db.runScriptFile(archive ? QStringLiteral("archive.sql") : QStringLiteral("sprav.sql"));

    // Inserts one row without naming the key, leaving the key for the database to fill, and
    // returns the largest key afterwards. That equals the key just given only while each new key
    // lands above every existing one, which is what the checks below require.
    const auto insertWithout = [&]() {
        const QString cols = columns.mid(2); // without the leading ", "
        // An empty list means the key is the only column to fill, so default values suffice.
        // Otherwise the key-less insert needs the extra columns and their values, both stripped of
        // the leading ", ".
        if (cols.isEmpty())
            db.exec(QStringLiteral("insert into %1 default values").arg(table));
        else
            db.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols, values.mid(2)));
        return db.scalar(QStringLiteral("select max(%1) from %2").arg(key, table)).toLongLong();
    };
    // largest reads the current maximum without inserting. count reads the row total, which is
    // used to check that each insert added exactly one row.
    const auto largest = [&]() {
        return db.scalar(QStringLiteral("select max(%1) from %2").arg(key, table)).toLongLong();
    };
    const auto count = [&]() {
        return db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    };

    // On a fresh table max is null, and QString::toLongLong returns 0 for text that is not a
    // number, so the first generated key only has to be positive.
    const qint64 before = largest();
    int rows = count();
    qint64 next = insertWithout();
    QVERIFY2(next > before, qPrintable(QStringLiteral("%1 after %2").arg(next).arg(before)));
    // rows is pre-incremented, so the count must be exactly one higher than before the insert.
    QCOMPARE(count(), ++rows);

    // A row written with an explicit key far above the generator.
    db.exec(QStringLiteral("insert into %1 (%2%3) values (1000%4)").arg(table, key, columns, values));
    // The explicit row counts too, so rows moves before the next insert adds another.
    ++rows;
    next = insertWithout();
    // With 1000 now the largest key, the next assigned key must be 1001, not the next small number
    // in the sequence.
    QCOMPARE(next, qint64(1001));
    QCOMPARE(count(), ++rows);

    // A key moved up by an update is passed as well.
    db.exec(QStringLiteral("update %1 set %2 = 5000 where %2 = 1000").arg(table, key));
    // After the update the largest key is 5000 and no row holds 1000, so the expected key is 5001
    // rather than 1002.
    next = insertWithout();
    QCOMPARE(next, qint64(5001));

    // An explicit key below the generator leaves it alone.
    db.exec(QStringLiteral("insert into %1 (%2%3) values (900%4)").arg(table, key, columns, values));
    // 900 is below the current 5001, so the next key is 5002; a smaller explicit key neither
    // lowers the numbering nor causes a repeat.
    QCOMPARE(insertWithout(), qint64(5002));
}

void TestSchema::protocolKeysComeFromTheirGenerator() {
    // Uses a fresh database so the generator starts at the script's value and the shared fixture's
    // PROTOCOLS row is not in the way.
    TempDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorString()));
    db.runScriptFile(QStringLiteral("archive.sql"));
    // GEN_ID with step 1 advances protocols_id_gen and returns the new value, so each evaluation
    // of read uses up one number.
    const QString read = QStringLiteral("SELECT GEN_ID(protocols_id_gen, 1) as id1 FROM RDB$DATABASE");

    // The program reads the generator and writes the key itself ...
    const QString first = db.scalar(read);
    // The key read above is written explicitly, as the program does, rather than being left for
    // the database to fill.
    db.exec(
        QStringLiteral(
            "insert into PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS) values (%1, 1, '2024-01-01', '1', 'а')")
            .arg(first));
    // ... a row written with a larger key of its own keeps the generator above it.
    db.exec(QStringLiteral(
        "insert into PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS) values (70, 1, '2024-01-01', '2', 'б')"));
    // After the row with key 70 the generator must stand at 70, so the next read returns 71 rather
    // than a value at or below an existing key.
    QCOMPARE(db.scalar(read), QStringLiteral("71"));
    // Both inserts succeeded and nothing else added a row.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from PROTOCOLS")), QStringLiteral("2"));
}

// Each row is a statement the program issues, with its parameters already written into the text,
// and the number of rows it must return against the kDocuments fixture.
void TestSchema::programStatementsRun_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");

    // The data module's datasets and lookups (parameters written in).
    QTest::newRow("qBuilds") << "SELECT * FROM BUILDS ORDER BY BKEY" << 2;
    // Build 2 has no projects, so filtering on build 1 finds the single project.
    QTest::newRow("qProjects") << "SELECT * FROM PROJECTS WHERE BUILDID= 1 ORDER BY PKEY" << 1;
    QTest::newRow("qNotes") << "SELECT * FROM NOTES WHERE PROJID=1 ORDER BY INVNUM" << 2;
    // All three estimates of project 1 match, whatever their STAT values.
    QTest::newRow("qSmets") << "SELECT * FROM SMETS2 WHERE PROJID=1 ORDER BY INVNUM" << 3;
    QTest::newRow("qDraft2") << "SELECT * FROM DRAFTS2 WHERE POSITID=1 ORDER BY NUM, OBOZN1" << 1;
    QTest::newRow("qLists2") << "SELECT * FROM LISTS2 WHERE DRAFTID = 1 ORDER BY LKEY" << 1;
    // Both notes join to project 1 and build 1; the second build has no projects and adds no rows.
    QTest::newRow("qNotesAll") << "SELECT a.*, b.PROJID, b.BUILDID, b.PKEY, b.PKIND, c.BUILDID, c.BKEY\n"
                                  "FROM NOTES a, PROJECTS b, BUILDS c\n"
                                  "WHERE (a.PROJID = b.PROJID) and (b.BUILDID = c.BUILDID)\n"
                                  "ORDER BY a.INVNUM"
                               << 2;
    QTest::newRow("qInvDrafts2") << "SELECT INVNUM,Draft2ID,Name,POSITID from Drafts2 order by invnum" << 1;
    QTest::newRow("qInvPosit") << "SELECT POSITID,projid, InvNum,Name FROM d2Posit ORDER BY invnum" << 1;
    // The one outgoing letter, dated 2024-02-01, lies inside the year bounds.
    QTest::newRow("qLetterOutAll")
        << "SELECT * FROM LETTERISH WHERE (DATA>='2024-01-01') AND (DATA<='2024-12-31') ORDER BY INVNUM" << 1;
    QTest::newRow("qLetterIn")
        << "SELECT * FROM LETTERVH WHERE BUILDID=1 AND (DATE_RECIVE >= '2024-01-01') AND "
           "(DATE_RECIVE <= '2024-12-31') ORDER BY INVNUM"
        << 1;
    QTest::newRow("copies") << "SELECT * FROM copies WHERE NoteID = 1" << 1;
    QTest::newRow("NotePages") << "SELECT NOTEID,PAGESCOUNT FROM NOTES WHERE NOTEID=1" << 1;
    // An aggregate without group by returns one row even when no drawing matches.
    QTest::newRow("LastDrawingNum") << "SELECT MAX(Num) FROM DRAFTS2 WHERE PositID=1" << 1;
    QTest::newRow("OrganizationName") << "SELECT NAME FROM ORGANIZATION WHERE ID=1" << 1;
    // Step 0 reads the generator without advancing it, and RDB$DATABASE has a single row, so
    // exactly one row comes back.
    QTest::newRow("generator") << "SELECT GEN_ID(protocols_id_gen, 0) as id1 FROM RDB$DATABASE" << 1;
    // Ten parameter rows, the same ten codes that archiveParameters checks.
    QTest::newRow("archive parameters") << "select * from DBPARAMS where PARAM > 0" << 10;

    // Listings over the views.
    QTest::newRow("VIEWNOTES by project") << "SELECT * FROM VIEWNOTES where projid=1 order by invnum" << 2;
    // Note 6 is dated 2023-05-01, outside the period, so only note 5 remains.
    QTest::newRow("VIEWNOTES by build and period")
        << "select * from VIEWNOTES where BuildID=1 and (data between '2024-01-01' and '2024-12-31' ) order "
           "by invnum"
        << 1;
    QTest::newRow("VIEWSMETS")
        << "SELECT * FROM VIEWSMETS WHERE projid=1 and stat<>3\n order by InvNum , Bkey , projid"
        << 2; // a NULL status is not <> 3
    // All three estimates have positive inventory numbers, 7 to 9.
    QTest::newRow("VIEWSMETS inventory")
        << "select * from viewSmets where InvNum >0  order by   invnum ,Bkey , projid" << 3;
    // One row per sheet; the set without sheets still has its row.
    QTest::newRow("VIEWDRAFTS") << "select * from VIEWDRAFTS where projid=1 order by invnum, lkey" << 3;
    // Both drafts pass the filters, with inventory numbers 10 and 11 and dates in March 2024.
    // Draft 10 has two sheets and draft 11 none, which gives 3 rows.
    QTest::newRow("VIEWDRAFTS inventory") << "select * from viewdrafts where InvNum >0 and InvNum >=10 and "
                                             "DATA >= '2024-01-01'  order by invnum ,Bkey , "
                                             "projid , lkey"
                                          << 3;
    // Unlike VIEWDRAFTS, this view gives one row per draft, so the two drafts give 2.
    QTest::newRow("VIEWDRAFTS_WL") << "select * from VIEWDRAFTS_WL where projid=1 order by NOMENCLATURA" << 2;
    // Covers the DRAFTS2 documents; the single row has inventory number 13.
    QTest::newRow("VIEWDRAFTSNO")
        << "select * from viewdraftsNO where InvNum >0  order by   invnum ,Bkey , projid, positid" << 1;
    // Joins builds, projects and notes as the notes journal does; only build 1 has a project, so
    // the two notes give 2 rows.
    QTest::newRow("notes journal statement") << "select a.buildid, a.bkey, a.bname, b.projid, b.pkey, "
                                                "b.pkind, b.pname, b.old, c.noteid, c.invnum, c.nkey, "
                                                "c.note, c.data, c.date_otpr, c.naclad, c.cupboard, c.shelf, "
                                                "c.directory, c.stat, c.newinvnum, c.oldinvnum, "
                                                "c.LOCATION, c.LOC_FIO, c.DATE_VYD, c.F_PDF from Builds a, "
                                                "Projects b, Notes c where (a.BuildID = b.BuildID) "
                                                "and (b.ProjID = c.ProjID) order by invnum, Bkey, projid"
                                             << 2;
}

void TestSchema::programStatementsRun() {
    QFETCH(QString, sql);
    QFETCH(int, rows);
    // select returns the result rows, so its size is the row count compared with the row's
    // expectation.
    QCOMPARE(m_archive->select(sql).size(), rows);
}

void TestSchema::journalProcedures() {
    // The columns the journals and listings read, through the dataset layer.
    auto conn = connectTo(*m_archive);
    // Opens sql through a platform::db::Query on the connection from connectTo and renders each
    // record as the named fields, in the given order, joined with '|'. This lets whole result sets
    // compare as string lists.
    const auto rowsOf = [&](const QString& sql, const QStringList& fields) {
        platform::db::Query query(conn.get());
        query.setSql(sql);
        query.open();
        QStringList lines;
        // Reads until eof, calling next after each record; a result with no records yields an
        // empty list.
        for (; !query.eof(); query.next()) {
            QStringList values;
            for (const QString& name : fields) {
                const platform::db::Field* field = query.fieldByName(name);
                const QVariant value = field->value();
                // Date fields are printed as ISO yyyy-MM-dd so no locale format is involved. Other
                // fields are trimmed because CHAR columns such as NOTE come back padded with
                // blanks.
                values << (value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                                              : field->asString().trimmed());
            }
            // A field whose text is empty leaves nothing between its separators, as in the draft
            // row ending "||".
            lines << values.join(QLatin1Char('|'));
        }
        return lines;
    };

    // Designations combine project kind, build key, project key and note key, for example Р, 12, 3
    // and ПЗ giving Р12.3-ПЗ. Note 6 has no PAGESCOUNT in the fixture and is expected as 0. Dates
    // are passed as day.month.year text.
    QCOMPARE(
        rowsOf(QStringLiteral("select * from PRN_NOTES_J ( 0, 0, 0, 0, '01.01.2024', '31.12.2024') "),
               {"INVNUM", "DESIGNATION", "BNAME", "PNAME", "PAGESCOUNT"}),
        (QStringList{"5|Р12.3-ПЗ|Стройка двенадцать|Проект|10", "6|Р12.3-ПЗ|Стройка двенадцать|Проект|0"}));
    // With the fourth argument 1, only note 5, dated 2024-03-01, is listed; with 0 above, note 6
    // from 2023 was listed too.
    QCOMPARE(rowsOf(QStringLiteral("select * from PRN_NOTES_J ( 0, 0, 0, 1, '01.01.2024', '31.12.2024') "),
                    {"INVNUM"}),
             QStringList{"5"});
    // The one-day period holds neither note's date, yet inventory number 6 is returned, the only
    // note number between the second and third arguments.
    QCOMPARE(rowsOf(QStringLiteral("select * from PRN_NOTES_J ( 1, 6, 9, 0, '01.01.2024', '01.01.2024') "),
                    {"INVNUM"}),
             QStringList{"6"});

    // Estimate designations join the project key and the estimate number, so 3 and 1 give 3-1.
    // Inventory number 9 lies outside 7 to 8 and is absent.
    QCOMPARE(rowsOf(QStringLiteral("select * from PRN_SMETS_J ( 1, 7, 8, 0, '01.01.2024', '31.12.2024') "),
                    {"INVNUM", "DESIGNATION", "SMETA"}),
             (QStringList{"7|3-1|Смета", "8|3-2|Анулирована"}));

    // One row for each sheet of draft 10, plus one row with empty sheet fields for draft 11, which
    // has no sheets.
    QCOMPARE(
        rowsOf(QStringLiteral("select * from PRN_DRAFTS_J ( 0, 0, 0, 0, 0, '01.01.2024', '31.12.2024') "),
               {"INVNUM", "DESIGNATION", "LKEY", "LISTNAME"}),
        (QStringList{"10|P12.3-Р-АС|1|План", "10|P12.3-Р-АС|2|Разрез", "11|P12.3-Р-ОВ||"}));
    // From 04.03.2024 only draft 11, dated that day, remains, still with an empty sheet number.
    QCOMPARE(
        rowsOf(QStringLiteral("select * from PRN_DRAFTS_J ( 0, 0, 0, 1, 1, '04.03.2024', '31.12.2024') "),
               {"INVNUM", "LKEY"}),
        QStringList{"11|"});
    // With these arguments each draft appears once, not once per sheet.
    QCOMPARE(
        rowsOf(QStringLiteral("select * from PRN_DRAFTS_J ( 0, 0, 0, 1, 0, '01.01.2024', '31.12.2024') "),
               {"INVNUM"}),
        (QStringList{"10", "11"}));

    // The designation joins OBOZN1 and OBOZN2, ТХ.1 and -01, into ТХ.1-01; the single-day period
    // matches the drawing's date, 2024-03-05.
    QCOMPARE(rowsOf(QStringLiteral("select * from PRN_DRAFTS2_J ( 0, 0, 0, 1, '05.03.2024', '05.03.2024') "),
                    {"INVNUM", "DESIGNATION", "DRAFT", "NAZNACH", "POSIT"}),
             QStringList{"13|ТХ.1-01|Бак общий вид|ТХ|1"});

    // With second argument 0, all three estimates of project 1 are listed.
    QCOMPARE(rowsOf(QStringLiteral("select * from PRN_SMET_BY_PROJ ( 1, 0 ) "), {"INVNUM"}),
             (QStringList{"7", "8", "9"}));
    // With 1, the estimate with STAT 2 is left out, while the one without STAT stays and shows an
    // empty field.
    QCOMPARE(rowsOf(QStringLiteral("select * from PRN_SMET_BY_PROJ ( 1, 1 ) "), {"INVNUM", "STAT"}),
             (QStringList{"7|0", "9|"}));

    // Columns the listings name, with the sheet counts of a drawing set.
    QCOMPARE(rowsOf(QStringLiteral("select * from VIEWDRAFTS_WL order by INVNUM"),
                    {"PROJID", "NOMENCLATURA", "DATA", "INVNUM", "LISTSCOUNT", "SHEETSCOUNT"}),
             (QStringList{"1|Р|2024-03-03|10|2|3", "1|Р|2024-03-04|11|0|0"}));
    // Only the number of rows is compared, but rowsOf still looks up every listed field, so each
    // name must exist in the view.
    QCOMPARE(rowsOf(QStringLiteral("select * from VIEWSMETS where SMETID = 1"),
                    {"PROJID", "STAT", "INVNUM", "BKEY", "SNOMER", "ABCNOMER", "SMETA", "DATA", "DATA_OTPR",
                     "NACLAD"})
                 .size(),
             1);
    // The DRAFTS2 document: inventory number 13, dated 2024-03-05, under build key 12, project 1
    // and position 1.
    QCOMPARE(
        rowsOf(QStringLiteral("select * from VIEWDRAFTSNO"), {"INVNUM", "DATA", "BKEY", "PROJID", "POSITID"}),
        QStringList{"13|2024-03-05|12|1|1"});
    // Note 1 with its build and project names, which checks the view's joins to both parents.
    QCOMPARE(rowsOf(QStringLiteral("select * from VIEWNOTES where NOTEID = 1"),
                    {"PROJID", "BUILDID", "DATA", "INVNUM", "NOTE", "BNAME", "PNAME"}),
             QStringList{"1|1|2024-03-01|5|Записка|Стройка двенадцать|Проект"});
}

void TestSchema::archiveParameters() {
    // Every parameter row needs a non-blank NAME and DESCRIPTION; on failure the message is the
    // row's PARAM code.
    const auto rows =
        m_archive->select(QStringLiteral("select PARAM, NAME, DESCRIPTION from DBPARAMS order by PARAM"));
    QStringList codes;
    for (const QStringList& row : rows) {
        codes << row.at(0);
        QVERIFY2(!row.at(1).trimmed().isEmpty(), qPrintable(row.at(0)));
        QVERIFY2(!row.at(2).trimmed().isEmpty(), qPrintable(row.at(0)));
    }
    // Codes are text in PARAM order, so the list must match exactly: 1 to 6, then 13 to 16, ten
    // rows in all.
    QCOMPARE(codes, (QStringList{"1", "2", "3", "4", "5", "6", "13", "14", "15", "16"}));
}

void TestSchema::cyrillicTextArrivesIntact() {
    // Read through the dataset layer and stored as one byte per letter
    // (WIN1251), not as UTF-8 bytes taken for letters.
    auto conn = connectTo(*m_archive);
    // The query goes through the dataset layer rather than TempDatabase, so this tests the text
    // conversion the program uses.
    platform::db::Query query(conn.get());
    query.setSql(
        QStringLiteral("select NAME, DESCRIPTION, char_length(NAME) as LETTERS, octet_length(NAME) as BYTES "
                       "from DBPARAMS where PARAM = 5"));
    query.open();
    QCOMPARE(query.fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Чертежи"));
    QCOMPARE(query.fieldByName(QStringLiteral("DESCRIPTION"))->asString(),
             QStringLiteral("Папка комплектов чертежей в папке проекта"));
    // UTF-8 needs two bytes per Cyrillic letter, so the seven-letter name would give BYTES 14; 7
    // for both letters and bytes confirms one byte per letter.
    QCOMPARE(query.fieldByName(QStringLiteral("LETTERS"))->asString(), QStringLiteral("7"));
    QCOMPARE(query.fieldByName(QStringLiteral("BYTES"))->asString(), QStringLiteral("7"));
    // The C++ escapes double each backslash, so the expected text starts with two backslashes and
    // has one between the parts; this read goes through TempDatabase::scalar instead of the
    // dataset layer.
    QCOMPARE(m_archive->scalar(QStringLiteral("select NAME from DBPARAMS where PARAM = 16")),
             QStringLiteral("\\\\archive\\Архив\\Письма"));
}

// The class is declared in this source file with Q_OBJECT, so the moc output generated from this
// file is included after it.
ARCHIVE_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
