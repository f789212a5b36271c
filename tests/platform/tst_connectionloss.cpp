// A connection lost in the middle of the work (server restarted, network
// cut, attachment ended by an administrator; here: deleted from
// MON$ATTACHMENTS by another attachment): the layer notices it, closing
// still releases it, the next operation offers to reconnect, and after
// reconnecting the datasets are back on their rows with an unposted edit
// still in its buffer.

#include "TempDatabase.h"
#include "TestMain.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QtTest>

#include <memory>

using namespace platform::db;

// Enough rows that a server cannot have sent them all before the cut.
constexpr int kRows = 20000;

class TestConnectionLoss : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void lossIsNoticedAndClosingReleases_data() { where(); }
    void lossIsNoticedAndClosingReleases();
    void nextOperationOffersToReconnect_data() { where(); }
    void nextOperationOffersToReconnect();
    void declinedReconnectFailsTheOperation();
    void failedReconnectKeepsTheConnectionLost();
    void closingReleasesWhenADataSetRefuses();

private:
    void where();
    bool setUp(bool server = false);
    // Ends every attachment of the database but the fixture's own.
    void cutConnections();
    std::unique_ptr<Query> query(const QString& sql);

    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<Database> m_conn;
    int m_offers = 0;
    bool m_answer = true;
};

void TestConnectionLoss::where() {
    QTest::addColumn<bool>("server");
    QTest::newRow("embedded") << false;
    QTest::newRow("server") << true;
}

void TestConnectionLoss::init() {
    m_offers = 0;
    m_answer = true;
}

void TestConnectionLoss::cleanup() {
    m_conn.reset();
    m_db.reset();
}

bool TestConnectionLoss::setUp(bool server) {
    if (server && TempDatabase::testServer().isEmpty()) {
        QTest::qSkip("no test server (ARCHIVE_TEST_SERVER is not set)", __FILE__, __LINE__);
        return false;
    }
    m_db = server ? std::make_unique<TempDatabase>(QStringLiteral("lost.fdb"), TempDatabase::testServer())
                  : std::make_unique<TempDatabase>(QStringLiteral("lost.fdb"));
    if (!m_db->isValid()) {
        QTest::qFail(qPrintable(m_db->errorString()), __FILE__, __LINE__);
        return false;
    }
    m_db->exec(QStringLiteral("create table doc (id integer not null primary key, name varchar(40))"));
    m_db->exec(QStringLiteral("execute block as declare i integer = 1; begin "
                              "while (i <= %1) do begin "
                              "insert into doc values (:i, 'Документ ' || :i); i = i + 1; end end")
                   .arg(kRows));
    const ConnectParams p = m_db->connectParams();
    m_conn = std::make_unique<Database>();
    m_conn->setParams({QStringLiteral("SERVER NAME=") + p.database, QStringLiteral("USER NAME=") + p.user,
                       QStringLiteral("PASSWORD=") + p.password});
    m_conn->open();
    m_conn->setReconnectHandler([this](Database& db) {
        ++m_offers;
        if (m_answer)
            db.reconnect();
        return m_answer;
    });
    return true;
}

void TestConnectionLoss::cutConnections() {
    m_db->exec(QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection"));
}

std::unique_ptr<Query> TestConnectionLoss::query(const QString& sql) {
    auto q = std::make_unique<Query>(m_conn.get());
    q->setRequestLive(true);
    q->setSql(sql);
    return q;
}

void TestConnectionLoss::lossIsNoticedAndClosingReleases() {
    QFETCH(bool, server);
    if (!setUp(server))
        return;
    auto q = query(QStringLiteral("select * from doc order by id"));
    q->open();
    QCOMPARE(q->rowCount(), 1);
    cutConnections();

    try {
        q->recordCount();
        QFAIL("reading from a cut connection succeeded");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.isConnectionLost(), qPrintable(e.message()));
    }
    QVERIFY(m_conn->isConnectionLost());
    QVERIFY(!m_conn->isConnected());

    // Closing does not stop at the broken cursor and lets the attachment go.
    m_conn->close();
    QVERIFY(!q->isActive());
    QVERIFY(!m_conn->isConnectionLost());
    QVERIFY(m_conn->handle() == nullptr);

    m_conn->open();
    q->open();
    QCOMPARE(q->recordCount(), kRows);
    QCOMPARE(m_offers, 0);
}

void TestConnectionLoss::nextOperationOffersToReconnect() {
    QFETCH(bool, server);
    if (!setUp(server))
        return;
    auto browse = query(QStringLiteral("select * from doc order by id"));
    browse->open();
    QVERIFY(browse->locate(QStringLiteral("ID"), 150));
    auto pending = query(QStringLiteral("select * from doc where id between 5 and 9 order by id"));
    pending->open();
    QVERIFY(pending->locate(QStringLiteral("ID"), 7));
    pending->edit();
    pending->fieldByName("NAME")->setValue(QStringLiteral("Не отправлено"));

    cutConnections();
    // The operation that meets the loss fails; nothing is offered yet.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             m_conn->execute(QStringLiteral("update doc set name = 'x' where id = 1")));
    QVERIFY(m_conn->isConnectionLost());
    QCOMPARE(m_offers, 0);

    // The clerk saves again: the next operation offers to reconnect and goes on.
    pending->post();
    QCOMPARE(m_offers, 1);
    QVERIFY(m_conn->isConnected());
    QCOMPARE(m_db->scalar("select name from doc where id = 7"), QStringLiteral("Не отправлено"));
    QCOMPARE(m_db->scalar("select name from doc where id = 1"), QStringLiteral("Документ 1"));

    // The browsing dataset was read again and is where it was.
    QCOMPARE(browse->state(), DataSetState::Browse);
    QCOMPARE(browse->fieldByName("ID")->asInteger(), 150);
    QCOMPARE(browse->recordCount(), kRows);
    browse->edit();
    browse->fieldByName("NAME")->setValue(QStringLiteral("После восстановления"));
    browse->post();
    QCOMPARE(m_db->scalar("select name from doc where id = 150"), QStringLiteral("После восстановления"));
    QCOMPARE(m_offers, 1);
}

void TestConnectionLoss::declinedReconnectFailsTheOperation() {
    if (!setUp())
        return;
    auto q = query(QStringLiteral("select * from doc order by id"));
    q->open();
    q->edit();
    q->fieldByName("NAME")->setValue(QStringLiteral("Правка"));
    cutConnections();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_conn->execute(QStringLiteral("delete from doc")));

    m_answer = false;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            q->post();
            QFAIL("a post on a lost connection succeeded");
        } catch (const DatabaseError& e) {
            QVERIFY(e.isConnectionLost());
            QCOMPARE(e.message(), QStringLiteral("Соединение с базой данных потеряно."));
        }
        QCOMPARE(m_offers, attempt);
        QCOMPARE(q->state(), DataSetState::Edit);
        QCOMPARE(q->fieldByName("NAME")->asString(), QStringLiteral("Правка"));
    }
    m_answer = true;
    q->post();
    QCOMPARE(m_db->scalar("select name from doc where id = 1"), QStringLiteral("Правка"));
}

void TestConnectionLoss::failedReconnectKeepsTheConnectionLost() {
    if (!setUp())
        return;
    auto q = query(QStringLiteral("select * from doc order by id"));
    q->open();
    cutConnections();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q->recordCount());
    // The database cannot be reached for now.
    const QStringList params = m_conn->params();
    m_conn->setParams({QStringLiteral("SERVER NAME=") + m_db->folder() + QStringLiteral("/gone.fdb"),
                       QStringLiteral("USER NAME=ARCHOP")});
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_conn->execute(QStringLiteral("delete from doc")));
    QCOMPARE(m_offers, 1);
    QVERIFY(m_conn->isConnectionLost());
    // Reachable again: the next operation offers once more and succeeds.
    m_conn->setParams(params);
    QCOMPARE(m_conn->execute(QStringLiteral("delete from doc where id = 1")), 1);
    QCOMPARE(m_offers, 2);
    QVERIFY(q->isActive());
}

// A dataset whose close is refused by its handler does not keep the
// connection open, nor a cursor of the attachment that went.
void TestConnectionLoss::closingReleasesWhenADataSetRefuses() {
    if (!setUp())
        return;
    auto refusing = query(QStringLiteral("select * from doc order by id"));
    refusing->open();
    refusing->beforeClose = [](DataSet&) {
        throw DataSetError(QStringLiteral("Нельзя закрыть"));
    };
    QVERIFY_THROWS_EXCEPTION(DataSetError, m_conn->close());
    QVERIFY(!m_conn->isConnected());
    QVERIFY(m_conn->handle() == nullptr);
    QCOMPARE(
        m_db->scalar("select count(*) from mon$attachments where mon$attachment_id <> current_connection "
                     "and mon$system_flag = 0"),
        QStringLiteral("0"));
    // The dataset goes later without touching the attachment that is gone.
    refusing->beforeClose = nullptr;
    refusing.reset();
}

ARCHIVE_TEST_MAIN(TestConnectionLoss)
#include "tst_connectionloss.moc"
