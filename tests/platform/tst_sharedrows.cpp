// Several users on one database: a row changed or deleted by one is not
// silently overwritten by another, and the numbers of new rows stay unique
// when users add rows at the same time.

#include "TempDatabase.h"
#include "TestMain.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QSet>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace platform::db;

namespace {

// Each call opens a connection of its own. That is how the tests give each simulated user, and
// each thread, separate access to the same database.
std::unique_ptr<Database> connectTo(const TempDatabase& db) {
    const ConnectParams p = db.connectParams();
    auto conn = std::make_unique<Database>();
    conn->setParams({QStringLiteral("SERVER NAME=") + p.database, QStringLiteral("USER NAME=") + p.user,
                     QStringLiteral("PASSWORD=") + p.password});
    conn->open();
    return conn;
}

std::unique_ptr<Query> liveQuery(Database* db, const QString& sql) {
    auto q = std::make_unique<Query>(db);
    q->setRequestLive(true);
    q->setSql(sql);
    return q;
}

// The two rules share the lock table and the number column. The third member is empty for one
// sequence over the whole table and names MADE for numbers counted per year of that date.
const NumberingRule kNumbers{QStringLiteral("NUMLOCKS"), QStringLiteral("INVNUM"), QString()};
const NumberingRule kNumbersPerYear{QStringLiteral("NUMLOCKS"), QStringLiteral("INVNUM"),
                                    QStringLiteral("MADE")};

// What the program shows while a new row is typed: the largest number + 1.
qint64 nextNumber(Database* db) {
    // Reads the largest stored number with no lock, so two users reading before either posts get
    // the same value. That clash is what the numbering rule must resolve at post. On an empty
    // table max() is null, and the result is 1.
    Query q(db);
    q.setSql(QStringLiteral("select max(invnum) from doc"));
    q.open();
    return q.field(0)->isNull() ? 1 : q.field(0)->asInteger() + 1;
}

} // namespace

// init builds a fresh database for each test function, with two separate connections m_a and m_b
// standing for two users.
class TestSharedRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void changedRowIsNotOverwritten_data();
    void changedRowIsNotOverwritten();
    void deletedRowIsReported();
    void takenNumberGivesTheNextFree();
    void numbersPerYear();
    void lockTableIsMadeWhenMissing();
    void usersAddingAtOnceGetUniqueNumbers_data();
    void usersAddingAtOnceGetUniqueNumbers();

private:
    void createTables(TempDatabase& db);

    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<Database> m_a;
    std::unique_ptr<Database> m_b;
};

// Row 1 has every column filled and invnum 1. Row 2 has invnum 2 and a null name, which the "was
// null" case edits. The numbering tests start from these two numbers.
void TestSharedRows::createTables(TempDatabase& db) {
    db.runScript(QStringLiteral(
        "create table doc (id integer not null primary key, invnum integer, "
        "name varchar(40), amount numeric(15,2), made date, notes blob sub_type text);\n"
        "create generator doc_gen;\n"
        "SET TERM ^ ;\n"
        "create trigger doc_bi for doc before insert as\n"
        "begin\n"
        "  if (new.id is null) then new.id = gen_id(doc_gen, 1);\n"
        "end^\n"
        "SET TERM ; ^\n"
        "create table numlocks (name varchar(63) not null primary key, taken integer);\n"
        "insert into doc (id, invnum, name, amount, notes) values (1, 1, 'Первый', 10, 'текст');\n"
        "insert into doc (id, invnum, name) values (2, 2, null);\n"
        "commit;\n"));
}

void TestSharedRows::init() {
    m_db = std::make_unique<TempDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    createTables(*m_db);
    m_a = connectTo(*m_db);
    m_b = connectTo(*m_db);
}

// The connections are released before the database they point into is removed.
void TestSharedRows::cleanup() {
    m_a.reset();
    m_b.reset();
    m_db.reset();
}

// --------------------------------------------------------------- lost updates

void TestSharedRows::changedRowIsNotOverwritten_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("firstColumn");
    QTest::addColumn<QVariant>("firstValue");
    QTest::addColumn<QString>("secondColumn");
    QTest::addColumn<QVariant>("secondValue");
    QTest::addColumn<bool>("refused");
    QTest::newRow("same column") << 1 << "NAME" << QVariant("Клерк А") << "NAME" << QVariant("Клерк Б")
                                 << true;
    QTest::newRow("same column, was null") << 2 << "NAME" << QVariant("А") << "NAME" << QVariant("Б") << true;
    QTest::newRow("text blob") << 1 << "NOTES" << QVariant("А") << "NOTES" << QVariant("Б") << true;
    QTest::newRow("numeric") << 1 << "AMOUNT" << QVariant("11.50") << "AMOUNT" << QVariant("12") << true;
    QTest::newRow("other columns") << 1 << "NAME" << QVariant("А") << "AMOUNT" << QVariant("12") << false;
}

void TestSharedRows::changedRowIsNotOverwritten() {
    QFETCH(int, id);
    QFETCH(QString, firstColumn);
    QFETCH(QVariant, firstValue);
    QFETCH(QString, secondColumn);
    QFETCH(QVariant, secondValue);
    QFETCH(bool, refused);

    const QString sql = QStringLiteral("select * from doc where id = %1").arg(id);
    auto first = liveQuery(m_a.get(), sql);
    auto second = liveQuery(m_b.get(), sql);
    first->open();
    second->open();
    // Both clerks read the row before either saves.
    first->edit();
    first->fieldByName(firstColumn)->setValue(firstValue);
    second->edit();
    second->fieldByName(secondColumn)->setValue(secondValue);
    first->post();

    if (!refused) {
        second->post();
        QCOMPARE(m_db->scalar(QStringLiteral("select name || '/' || amount from doc where id = %1").arg(id)),
                 QStringLiteral("А/12.00"));
        return;
    }
    // The refused post must throw DatabaseError carrying Query's fixed message. QFAIL is reached
    // only if it returned normally.
    try {
        second->post();
        QFAIL("the second save overwrote the first");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.message(), Query::changedByAnotherUserMessage());
    }
    // The second clerk's value waits in the edit buffer; the first clerk's is stored.
    QCOMPARE(second->state(), DataSetState::Edit);
    Field* kept = second->fieldByName(secondColumn);
    // convert applies the field's own conversion to the test value. For example, AMOUNT's "12"
    // compares equal to the value the numeric field holds.
    QCOMPARE(kept->value(), kept->convert(secondValue));
    // The cast compares the stored value as text. For the numeric case, 11.50 at scale 2 reads
    // back as "11.50", equal to the test string.
    QCOMPARE(
        m_db->scalar(
            QStringLiteral("select cast(%1 as varchar(40)) from doc where id = %2").arg(firstColumn).arg(id)),
        firstValue.toString());

    // Read again, the clerk's change goes through.
    second->cancel();
    second->close();
    second->open();
    second->edit();
    second->fieldByName(secondColumn)->setValue(secondValue);
    second->post();
}

void TestSharedRows::deletedRowIsReported() {
    auto first = liveQuery(m_a.get(), QStringLiteral("select * from doc order by id"));
    auto second = liveQuery(m_b.get(), QStringLiteral("select * from doc order by id"));
    first->open();
    second->open();
    // Both queries stand on row ID 1. The first user deletes it; the second user's copy of the row
    // is now stale.
    first->deleteRecord();

    try {
        second->deleteRecord();
        QFAIL("deleting a row that is gone reported success");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.message(), Query::deletedByAnotherUserMessage());
    }
    // After the refused delete, the second dataset still stands on the row with ID 1.
    QCOMPARE(second->fieldByName("ID")->asInteger(), 1);

    second->edit();
    second->fieldByName("NAME")->setValue(QStringLiteral("Поздно"));
    // Saving an edit to the gone row also throws, and the count of 1 shows only row ID 2 remains.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, second->post());
    QCOMPARE(m_db->scalar("select count(*) from doc"), QStringLiteral("1"));
}

// ------------------------------------------------------------------ numbering

void TestSharedRows::takenNumberGivesTheNextFree() {
    auto first = liveQuery(m_a.get(), QStringLiteral("select * from doc order by id"));
    auto second = liveQuery(m_b.get(), QStringLiteral("select * from doc order by id"));
    QList<QPair<qint64, qint64>> told;
    for (Query* q : {first.get(), second.get()}) {
        q->setNumbering(kNumbers);
        // told collects an (asked, given) pair each time the post replaces a typed number that is
        // already taken.
        q->onNumberTaken = [&told](Query&, qint64 asked, qint64 given) {
            told << qMakePair(asked, given);
        };
        q->open();
    }
    // Both clerks are shown number 3 while they type.
    first->append();
    // Both nextNumber calls see invnum 1 and 2 and return 3. The first post keeps 3 and tells
    // nothing. The second finds 3 taken and gets 4, giving the single pair {3, 4}.
    first->fieldByName("INVNUM")->setValue(nextNumber(m_a.get()));
    second->append();
    second->fieldByName("INVNUM")->setValue(nextNumber(m_b.get()));
    first->fieldByName("NAME")->setValue(QStringLiteral("А"));
    second->fieldByName("NAME")->setValue(QStringLiteral("Б"));
    first->post();
    QVERIFY(told.isEmpty());
    second->post();
    QCOMPARE(told, (QList<QPair<qint64, qint64>>{{3, 4}}));
    QCOMPARE(second->fieldByName("INVNUM")->asInteger(), 4);
    QCOMPARE(m_db->select("select name, invnum from doc where id > 2 order by id"),
             (QVector<QStringList>{{"А", "3"}, {"Б", "4"}}));

    // A free number that is not the largest + 1 is kept as typed.
    m_db->exec("delete from doc where invnum = 2");
    first->append();
    first->fieldByName("INVNUM")->setValue(2);
    first->post();
    QCOMPARE(told.size(), 1);
    QCOMPARE(m_db->scalar("select count(*) from doc where invnum = 2"), QStringLiteral("1"));
}

void TestSharedRows::numbersPerYear() {
    // Both existing rows now belong to 2023, holding numbers 1 and 2 there.
    m_db->exec("update doc set made = '2023-05-01'");
    auto q = liveQuery(m_a.get(), QStringLiteral("select * from doc order by id"));
    q->setNumbering(kNumbersPerYear);
    QList<qint64> given;
    q->onNumberTaken = [&given](Query&, qint64, qint64 number) {
        given << number;
    };
    q->open();
    auto add = [&](const QVariant& made, int number) {
        q->append();
        q->fieldByName("MADE")->setValue(made);
        q->fieldByName("INVNUM")->setValue(number);
        q->post();
        return q->fieldByName("INVNUM")->asInteger();
    };
    // Number 1 of another year is free; number 2 of 2023 is not.
    QCOMPARE(add(QDate(2024, 1, 3), 1), 1);
    QCOMPARE(add(QDate(2023, 12, 31), 2), 3);
    QCOMPARE(given, QList<qint64>{3});
    // A row without a date has no year to be numbered in: written as it is.
    QCOMPARE(add(QVariant(), 1), 1);
}

void TestSharedRows::lockTableIsMadeWhenMissing() {
    auto q = liveQuery(m_a.get(), QStringLiteral("select * from doc order by id"));
    // NEW_LOCKS does not exist in createTables. The post must create it. The number 1 asked for is
    // taken, and 3 is given, as with the usual table.
    q->setNumbering({QStringLiteral("NEW_LOCKS"), QStringLiteral("INVNUM"), QString()});
    q->open();
    q->append();
    q->fieldByName("INVNUM")->setValue(1);
    q->post();
    QCOMPARE(q->fieldByName("INVNUM")->asInteger(), 3);
    // The lock table's row is named after the numbered table DOC, and the test expects its taken
    // column to read 1 after this single post.
    QCOMPARE(m_db->scalar("select taken from new_locks where name = 'DOC'"), QStringLiteral("1"));
}

void TestSharedRows::usersAddingAtOnceGetUniqueNumbers_data() {
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
}

// Two users, each in a thread of its own with its own connection, add rows
// as fast as they can, each number read as the largest + 1 before the post.
void TestSharedRows::usersAddingAtOnceGetUniqueNumbers() {
    QFETCH(bool, server);
    std::unique_ptr<TempDatabase> serverDb;
    TempDatabase* db = m_db.get();
    // The server row needs the test server variable. Without it the row is skipped rather than
    // failed. With it, a second database is built on the server with the same tables.
    if (server) {
        if (TempDatabase::testServer().isEmpty())
            QSKIP("no test server (ARCHIVE_TEST_SERVER is not set)");
        serverDb = std::make_unique<TempDatabase>(QStringLiteral("shared.fdb"), TempDatabase::testServer());
        QVERIFY2(serverDb->isValid(), qPrintable(serverDb->errorString()));
        createTables(*serverDb);
        db = serverDb.get();
    }
    // Two users each add 200 rows on top of the 2 existing ones. The three checks at the end
    // expect 402 rows, 402 distinct numbers and a largest number of 402, so the numbers form
    // 1..402 with no duplicate and no gap.
    const int perUser = 200;
    // Both threads increment the counter, so it is atomic. The failure list is guarded by the
    // mutex for the same reason.
    std::atomic<int> reassigned{0};
    QStringList failures;
    QMutex failuresLock;
    auto user = [&](const QString& name) {
        try {
            auto conn = connectTo(*db);
            // No row has ID 0, so the dataset opens empty and serves only to append rows.
            auto q = liveQuery(conn.get(), QStringLiteral("select * from doc where id = 0"));
            q->setNumbering(kNumbers);
            q->onNumberTaken = [&](Query&, qint64, qint64) {
                ++reassigned;
            };
            q->open();
            for (int i = 0; i < perUser; ++i) {
                q->append();
                q->fieldByName("INVNUM")->setValue(nextNumber(conn.get()));
                q->fieldByName("NAME")->setValue(name);
                q->post();
            }
        } catch (const Error& e) {
            QMutexLocker locker(&failuresLock);
            failures << name + QStringLiteral(": ") + e.message();
        }
    };
    std::unique_ptr<QThread> a(QThread::create(user, QStringLiteral("А")));
    std::unique_ptr<QThread> b(QThread::create(user, QStringLiteral("Б")));
    a->start();
    b->start();
    // wait returns false if the thread is still running after 120000 ms, that is two minutes, and
    // the test then fails.
    QVERIFY(a->wait(120000));
    QVERIFY(b->wait(120000));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));

    QCOMPARE(db->scalar("select count(*) from doc"), QString::number(2 + 2 * perUser));
    QCOMPARE(db->scalar("select count(distinct invnum) from doc"), QString::number(2 + 2 * perUser));
    QCOMPARE(db->scalar("select max(invnum) from doc"), QString::number(2 + 2 * perUser));
    // How many numbers were reassigned depends on thread timing. It is printed for information and
    // not compared.
    qInfo("numbers given anew: %d", reassigned.load());
}

ARCHIVE_TEST_MAIN(TestSharedRows)
#include "tst_sharedrows.moc"
