/*
 * Runs the dataset layer of platform::db against a throwaway database. Before each test, init
 * builds the doc/kind schema in a TempDatabase and opens a Database connection to it. Tests create
 * live queries through newQuery and drive them directly or through run, which turns a
 * comma-separated action string into calls; EventLog records which handlers fire and in what
 * order. Assertions cover event order and silent aborts, eof/bof walking, DataSource notifications
 * while controls are disabled, locate and lookup, bookmarks, calculated and lookup fields,
 * on-demand fetching and field metadata. names() reads rows straight from the database, so the
 * test can see what the query did or did not write.
 */
#include "TempDatabase.h"
#include "TestMain.h"

#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QtTest>

#include <memory>

using namespace platform::db;

// Lets DataSetState be held in a QVariant, which QTest::addColumn<DataSetState> and QFETCH need
// for the expected-state columns below.
Q_DECLARE_METATYPE(platform::db::DataSetState)

namespace {

// doc.kind_id refers to kind.id by value only, with no declared key between them, so the lookup
// test can insert kind 99 with no matching kind row. code char(10) and price numeric(15,2) give
// the metadata test a FixedChar field and a Numeric field with scale 2.
const char* const kSchema = R"(
create table kind (id integer not null primary key, name varchar(20));
create table doc (id integer not null primary key, name varchar(40), code char(10),
                  kind_id integer, price numeric(15,2));
commit;
)";

// Fixture rows chosen for locate: 'бета' and 'Бета-2' differ only by case and suffix, row 3 has a
// null price, and every doc row has a kind with a name. Tests that call this expect ids 1, 2, 3 in
// that order.
void fillRows(TempDatabase& db) {
    db.runScript(QStringLiteral("insert into kind values (1, 'Чертёж');\n"
                                "insert into kind values (2, 'Схема');\n"
                                "insert into doc values (1, 'Альфа', 'A-1', 1, 10.50);\n"
                                "insert into doc values (2, 'бета', 'B-2', 2, 20.00);\n"
                                "insert into doc values (3, 'Бета-2', 'B-3', 1, null);\n"
                                "commit;\n"));
}

// The query under test works through this connection, while reads and writes that check its effect
// go through the TempDatabase helper (select, scalar, exec).
std::unique_ptr<Database> connectTo(const TempDatabase& db) {
    auto conn = std::make_unique<Database>();
    conn->setParams({QString(QStringLiteral("SERVER NAME=") + db.path()), QStringLiteral("USER NAME=SYSDBA"),
                     QStringLiteral("PASSWORD=x")});
    conn->open();
    return conn;
}

// Records the names of the dataset's events in the order they fire.
struct EventLog {
    // Names in firing order. Tests clear the list after their setup actions, so it holds only the
    // events of the actions under test.
    QStringList names;

    // Installs a recording handler on each of the seventeen events listed, replacing any handler
    // already set. The handlers capture this, so the log must outlive every moment the dataset can
    // still fire them; eventOrder declares the log before the query for that reason.
    void attach(DataSet& ds) {
        const std::pair<DataSet::Event DataSet::*, const char*> events[] = {
            {&DataSet::beforeOpen, "beforeOpen"},     {&DataSet::afterOpen, "afterOpen"},
            {&DataSet::beforeClose, "beforeClose"},   {&DataSet::afterClose, "afterClose"},
            {&DataSet::beforeInsert, "beforeInsert"}, {&DataSet::afterInsert, "afterInsert"},
            {&DataSet::beforeEdit, "beforeEdit"},     {&DataSet::afterEdit, "afterEdit"},
            {&DataSet::beforePost, "beforePost"},     {&DataSet::afterPost, "afterPost"},
            {&DataSet::beforeCancel, "beforeCancel"}, {&DataSet::afterCancel, "afterCancel"},
            {&DataSet::beforeDelete, "beforeDelete"}, {&DataSet::afterDelete, "afterDelete"},
            {&DataSet::beforeScroll, "beforeScroll"}, {&DataSet::afterScroll, "afterScroll"},
            {&DataSet::onNewRecord, "onNewRecord"},
        };
        for (const auto& [member, name] : events) {
            // Built once per event outside the lambda, so each handler captures its own copy of
            // the name.
            const QString n = QString::fromLatin1(name);
            ds.*member = [this, n](DataSet&) {
                names << n;
            };
        }
    }
};

// Maps a handler name from the abort test data to the member it sets; only the nine before-events
// and onNewRecord are listed. An unknown name gives QHash::value's default, a null member pointer,
// so test rows must use one of these names.
DataSet::Event DataSet::*eventByName(const QString& name) {
    static const QHash<QString, DataSet::Event DataSet::*> events = {
        {"beforeOpen", &DataSet::beforeOpen},     {"beforeClose", &DataSet::beforeClose},
        {"beforeInsert", &DataSet::beforeInsert}, {"beforeEdit", &DataSet::beforeEdit},
        {"beforePost", &DataSet::beforePost},     {"beforeCancel", &DataSet::beforeCancel},
        {"beforeDelete", &DataSet::beforeDelete}, {"beforeScroll", &DataSet::beforeScroll},
        {"onNewRecord", &DataSet::onNewRecord},
    };
    return events.value(name);
}

// Runs a named sequence of dataset calls ("edit,set,post").
void run(Query& q, const QString& actions) {
    // Empty pieces are skipped, so an empty string (the rows with no setup) runs nothing. 'setId'
    // gives an appended row the id 100, which no fixture row uses, so posting it does not collide
    // with the primary key.
    for (const QString& a : actions.split(u',', Qt::SkipEmptyParts)) {
        if (a == u"open")
            q.open();
        else if (a == u"close")
            q.close();
        else if (a == u"first")
            q.first();
        else if (a == u"next")
            q.next();
        else if (a == u"last")
            q.last();
        else if (a == u"edit")
            q.edit();
        else if (a == u"set")
            q.fieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("изменено"));
        else if (a == u"setId")
            q.fieldByName(QStringLiteral("ID"))->setValue(100);
        else if (a == u"post")
            q.post();
        else if (a == u"cancel")
            q.cancel();
        else if (a == u"insert")
            q.insert();
        else if (a == u"append")
            q.append();
        else if (a == u"delete")
            q.deleteRecord();
        else
            QTest::qFail(qPrintable(QStringLiteral("unknown action ") + a), __FILE__, __LINE__);
    }
}

} // namespace

// QtTest calls init before and cleanup after each slot, so every test starts from a new database
// holding only the schema. A slot ending in _data supplies the rows for the slot of the same name.
class TestDataSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void eventOrder_data();
    void eventOrder();
    void destroyingAnOpenQueryFiresNoEvents();
    void abortInBeforeStepLeavesStateUnchanged_data();
    void abortInBeforeStepLeavesStateUnchanged();
    void defaultsFromNewRecordLeaveRecordUntouched();
    void walkingWithEofAndBof_data();
    void walkingWithEofAndBof();
    void moveBySemantics();
    void disabledControlsHearOnceWhenEnabled();
    void locate_data();
    void locate();
    void bookmarksFollowTheirRow();
    void calculatedAndLookupFields();
    void textReadInPlace();
    void rowsAreReadOnDemand();
    void fieldsDescribeColumns();

private:
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<Database> m_conn;
    // The default SQL orders by id, and the tests rely on that for row positions: row 0 is id 1,
    // row 1 is id 2, and so on.
    std::unique_ptr<Query> newQuery(const QString& sql = QStringLiteral("select * from doc order by id"));
    QStringList names();
};

void TestDataSet::init() {
    m_db = std::make_unique<TempDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    m_db->runScript(QString::fromUtf8(kSchema));
    m_conn = connectTo(*m_db);
}

// Drops the connection before the database it points at.
void TestDataSet::cleanup() {
    m_conn.reset();
    m_db.reset();
}

std::unique_ptr<Query> TestDataSet::newQuery(const QString& sql) {
    auto q = std::make_unique<Query>(m_conn.get());
    // Requested live so that the edit, insert, delete and post tests can write through the query;
    // rowsAreReadOnDemand switches this off for its read-only cross join.
    q->setRequestLive(true);
    q->setSql(sql);
    return q;
}

// Returns the rows of doc as 'id:name' strings read through the TempDatabase, not through any
// query's buffers. The abort test compares these rows before and after, to prove an aborted step
// stored nothing.
QStringList TestDataSet::names() {
    QStringList list;
    for (const QStringList& row : m_db->select(QStringLiteral("select id, name from doc order by id")))
        list << row.join(u':');
    return list;
}

// ------------------------------------------------------------- event order

void TestDataSet::eventOrder_data() {
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<QString>("before"); // run before the events are recorded
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<DataSetState>("state");

    const DataSetState browse = DataSetState::Browse;
    // Opening a dataset that has rows makes the first row current, so afterScroll follows
    // afterOpen; with no rows there is no row to scroll to.
    QTest::newRow("open") << true << ""
                          << "open" << QStringList{"beforeOpen", "afterOpen", "afterScroll"} << browse;
    QTest::newRow("open empty: no scroll") << false << ""
                                           << "open" << QStringList{"beforeOpen", "afterOpen"} << browse;
    QTest::newRow("close") << true << "open"
                           << "close" << QStringList{"beforeClose", "afterClose"} << DataSetState::Inactive;
    QTest::newRow("next") << true << "open"
                          << "next" << QStringList{"beforeScroll", "afterScroll"} << browse;
    QTest::newRow("edit and post") << true << "open"
                                   << "edit,set,post"
                                   << QStringList{"beforeEdit", "afterEdit", "beforePost", "afterPost"}
                                   << browse;
    // Moving off a modified record posts it first, so the post pair comes before the scroll pair.
    QTest::newRow("moving posts a modified record")
        << true << "open"
        << "edit,set,next"
        << QStringList{"beforeEdit", "afterEdit", "beforePost", "afterPost", "beforeScroll", "afterScroll"}
        << browse;
    // Moving off a record that entered Edit but was never changed cancels it instead of posting
    // it.
    QTest::newRow("moving cancels an untouched record")
        << true << "open"
        << "edit,next" << QStringList{"beforeEdit",  "afterEdit",    "beforeCancel",
                                      "afterCancel", "beforeScroll", "afterScroll"}
        << browse;
    // Insert makes a new row current, so the scroll pair brackets onNewRecord and afterInsert.
    // Cancelling that row fires only the cancel pair, with no scroll events.
    QTest::newRow("insert and cancel")
        << true << "open"
        << "insert,cancel" << QStringList{"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert",
                                          "afterScroll",  "beforeCancel", "afterCancel"}
        << browse;
    QTest::newRow("append and post") << true << "open"
                                     << "append,setId,set,post"
                                     << QStringList{"beforeInsert", "beforeScroll", "onNewRecord",
                                                    "afterInsert",  "afterScroll",  "beforePost",
                                                    "afterPost"}
                                     << browse;
    // On an empty dataset, edit behaves as append and leaves the dataset in Insert state.
    QTest::newRow("edit on an empty dataset appends")
        << false << "open"
        << "edit" << QStringList{"beforeInsert", "beforeScroll", "onNewRecord", "afterInsert", "afterScroll"}
        << DataSetState::Insert;
    // Deleting moves the cursor to another row, so the scroll events are interleaved with the
    // delete pair.
    QTest::newRow("delete") << true << "open"
                            << "delete"
                            << QStringList{"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}
                            << browse;
    // Deleting a row that has not been posted yet cancels it and fires no delete events.
    QTest::newRow("delete while inserting cancels")
        << true << "open,insert"
        << "delete" << QStringList{"beforeCancel", "afterCancel"} << browse;
    // A second edit on a record already in Edit fires nothing and keeps the state.
    QTest::newRow("edit while editing does nothing") << true << "open,edit"
                                                     << "edit" << QStringList{} << DataSetState::Edit;
}

// The log is attached before the setup actions run, so they fire handlers too; clearing it
// afterwards leaves only the events of the actions under test. The query is declared after the
// log, so the query is destroyed first.
void TestDataSet::eventOrder() {
    QFETCH(bool, withRows);
    QFETCH(QString, before);
    QFETCH(QString, actions);
    QFETCH(QStringList, events);
    QFETCH(DataSetState, state);

    if (withRows)
        fillRows(*m_db);
    EventLog log;
    auto q = newQuery();
    log.attach(*q);
    run(*q, before);
    log.names.clear();
    run(*q, actions);
    QCOMPARE(log.names, events);
    QCOMPARE(q->state(), state);
}

// Checks two things: destroying an open query must not call its close handlers, while closing its
// connection is an ordinary close with both events.
void TestDataSet::destroyingAnOpenQueryFiresNoEvents() {
    fillRows(*m_db);
    // The handlers belong to an owner that may be half torn down already.
    int fired = 0;
    auto q = newQuery();
    q->open();
    q->beforeClose = [&fired](DataSet&) {
        ++fired;
    };
    q->afterClose = [&fired](DataSet&) {
        ++fired;
    };
    // Destroys the query while it is still open. The counters are captured by reference, so they
    // would show any close handler the destruction ran.
    q.reset();
    QCOMPARE(fired, 0);

    // Closing by disconnecting is a close like any other.
    EventLog closed;
    q = newQuery();
    q->open();
    closed.attach(*q);
    // Closing the connection closes this open query as well; the test expects both close events
    // and an inactive query afterwards.
    m_conn->close();
    QCOMPARE(closed.names, (QStringList{"beforeClose", "afterClose"}));
    QVERIFY(!q->isActive());
}

// ------------------------------------------------------------- silent abort

void TestDataSet::abortInBeforeStepLeavesStateUnchanged_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("action");
    QTest::addColumn<DataSetState>("state");

    QTest::newRow("open") << ""
                          << "beforeOpen"
                          << "open" << DataSetState::Inactive;
    QTest::newRow("close") << "open"
                           << "beforeClose"
                           << "close" << DataSetState::Browse;
    QTest::newRow("edit") << "open"
                          << "beforeEdit"
                          << "edit" << DataSetState::Browse;
    QTest::newRow("insert") << "open"
                            << "beforeInsert"
                            << "insert" << DataSetState::Browse;
    QTest::newRow("append in new record") << "open"
                                          << "onNewRecord"
                                          << "append" << DataSetState::Browse;
    QTest::newRow("post") << "open,edit,set"
                          << "beforePost"
                          << "post" << DataSetState::Edit;
    QTest::newRow("post on move") << "open,edit,set"
                                  << "beforePost"
                                  << "next" << DataSetState::Edit;
    QTest::newRow("cancel") << "open,edit,set"
                            << "beforeCancel"
                            << "cancel" << DataSetState::Edit;
    QTest::newRow("delete") << "open"
                            << "beforeDelete"
                            << "delete" << DataSetState::Browse;
    QTest::newRow("scroll") << "open,next"
                            << "beforeScroll"
                            << "next" << DataSetState::Browse;
    QTest::newRow("scroll to first") << "open,next"
                                     << "beforeScroll"
                                     << "first" << DataSetState::Browse;
}

// Takes a snapshot of the cursor row, record count, NAME value and stored rows before the aborting
// action. Each must match afterwards, which shows the refused step changed nothing in the buffer
// or in the table.
void TestDataSet::abortInBeforeStepLeavesStateUnchanged() {
    QFETCH(QString, before);
    QFETCH(QString, handler);
    QFETCH(QString, action);
    QFETCH(DataSetState, state);

    fillRows(*m_db);
    const QStringList stored = names();
    auto q = newQuery();
    run(*q, before);
    const int row = q->currentRow();
    // The count and NAME are read only when the query is active, because the 'open' row starts
    // from an inactive query.
    const int rows = q->isActive() ? q->recordCount() : 0;
    const QVariant name = q->isActive() ? q->fieldByName("NAME")->value() : QVariant();

    // A handler that calls platform::db::abort(). The test expects this to come out of the action
    // as an Abort exception rather than being swallowed.
    q.get()->*eventByName(handler) = [](DataSet&) {
        platform::db::abort();
    };
    QVERIFY_THROWS_EXCEPTION(Abort, run(*q, action));

    // The expected state is the one the setup left. For the post, 'post on move' and cancel rows
    // it is Edit, because the refused step keeps the pending edit.
    QCOMPARE(q->state(), state);
    QCOMPARE(q->currentRow(), row);
    QCOMPARE(q->isActive() ? q->recordCount() : 0, rows);
    if (q->isActive())
        QCOMPARE(q->fieldByName("NAME")->value(), name);
    QCOMPARE(names(), stored);

    // The refusal is not sticky: without the handler the operation goes through.
    q.get()->*eventByName(handler) = nullptr;
    // For 'post on move', this second next posts the edited NAME and then moves on.
    run(*q, action);
}

// Checks that values set by onNewRecord count as defaults, not as user input: they do not mark the
// record modified.
void TestDataSet::defaultsFromNewRecordLeaveRecordUntouched() {
    fillRows(*m_db);
    auto q = newQuery();
    q->onNewRecord = [](DataSet& ds) {
        ds.fieldByName("NAME")->setValue(QStringLiteral("по умолчанию"));
    };
    q->open();
    // append runs onNewRecord, which sets NAME. isModified still stays false afterwards.
    q->append();
    QCOMPARE(q->fieldByName("NAME")->asString(), QStringLiteral("по умолчанию"));
    QVERIFY(!q->isModified());
    // Moving away from a record nobody typed into drops it instead of posting it.
    q->first();
    QCOMPARE(q->state(), DataSetState::Browse);
    // The dropped append leaves three rows both in the query buffer and in the table.
    QCOMPARE(q->recordCount(), 3);
    QCOMPARE(m_db->scalar("select count(*) from doc"), QStringLiteral("3"));

    // A value typed after the defaults makes it a record to post.
    q->append();
    // Setting ID after the defaults marks the record modified, so first() posts it. The stored
    // name is then the default that onNewRecord wrote.
    q->fieldByName("ID")->setValue(4);
    QVERIFY(q->isModified());
    q->first();
    QCOMPARE(m_db->scalar("select name from doc where id = 4"), QStringLiteral("по умолчанию"));
}

// ---------------------------------------------------------------- moving

void TestDataSet::walkingWithEofAndBof_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("empty") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("three rows") << 3;
}

// Inserts ids 1..rows. Right after open, bof is set even when rows exist, while eof is set only on
// an empty result.
void TestDataSet::walkingWithEofAndBof() {
    QFETCH(int, rows);
    QList<int> ids;
    for (int i = 1; i <= rows; ++i) {
        m_db->exec(QStringLiteral("insert into doc (id, name) values (%1, 'r%1')").arg(i));
        ids << i;
    }
    auto q = newQuery();
    q->open();
    QVERIFY(q->bof());
    QCOMPARE(q->eof(), rows == 0);
    QCOMPARE(q->isEmpty(), rows == 0);

    QList<int> forward;
    // When next runs past the end it sets eof but stays on the last row, so currentRow is rows-1
    // afterwards (-1 when there are no rows at all).
    for (q->first(); !q->eof(); q->next())
        forward << int(q->fieldByName("ID")->asInteger());
    QCOMPARE(forward, ids);
    // Eof: the cursor stays on the last row.
    QCOMPARE(q->currentRow(), rows - 1);
    QCOMPARE(q->bof(), rows == 0);

    QList<int> backward;
    // Walks back with prior, using prepend so the list ends up in ascending order. The walk stops
    // at row 0 with bof set; on an empty result the row stays -1.
    for (q->last(); !q->bof(); q->prior())
        backward.prepend(int(q->fieldByName("ID")->asInteger()));
    QCOMPARE(backward, ids);
    QCOMPARE(q->currentRow(), rows == 0 ? -1 : 0);
    QCOMPARE(q->eof(), rows == 0);
}

// moveBy returns the number of rows actually moved, clamped at the ends. From row 0 over three
// rows, moveBy(10) moves 2 and sets eof; moveBy(1) on the last row returns 0; moveBy(-1) returns
// -1 and clears eof; moveBy(-10) from row 1 returns -1 and sets bof.
void TestDataSet::moveBySemantics() {
    fillRows(*m_db);
    auto q = newQuery();
    q->open();
    QCOMPARE(q->moveBy(10), 2);
    QVERIFY(q->eof());
    QVERIFY(!q->bof());
    QCOMPARE(q->fieldByName("ID")->asInteger(), 3);
    QCOMPARE(q->moveBy(1), 0); // already at the end
    QCOMPARE(q->moveBy(-1), -1);
    QVERIFY(!q->eof());
    QCOMPARE(q->moveBy(-10), -1);
    QVERIFY(q->bof());
    QCOMPARE(q->fieldByName("ID")->asInteger(), 1);

    // last sets eof and first sets bof directly, without stepping past an end. setCurrentRow to a
    // middle row clears both.
    q->last();
    QVERIFY(q->eof());
    QVERIFY(!q->bof());
    q->first();
    QVERIFY(q->bof());
    QVERIFY(!q->eof());
    q->setCurrentRow(1);
    QVERIFY(!q->bof() && !q->eof());
    QCOMPARE(q->fieldByName("ID")->asInteger(), 2);
}

// ---------------------------------------------------------------- controls

void TestDataSet::disabledControlsHearOnceWhenEnabled() {
    fillRows(*m_db);
    auto q = newQuery();
    // The DataSource relays the query's changes as Qt signals; heard counts each signal by name.
    DataSource source(q.get());
    QMap<QString, int> heard;
    connect(&source, &DataSource::dataChanged, this, [&] { ++heard["dataChanged"]; });
    connect(&source, &DataSource::dataSetChanged, this, [&] { ++heard["dataSetChanged"]; });
    connect(&source, &DataSource::stateChanged, this, [&] { ++heard["stateChanged"]; });
    connect(&source, &DataSource::scrolled, this, [&] { ++heard["scrolled"]; });
    connect(&source, &DataSource::rowsFetched, this, [&] { ++heard["rowsFetched"]; });
    q->open();
    QVERIFY(heard.value("dataSetChanged") > 0);
    QVERIFY(heard.value("stateChanged") > 0);

    heard.clear();
    q->next();
    // One step forward gives exactly one scrolled signal.
    QVERIFY(heard.value("scrolled") == 1);

    heard.clear();
    // disableControls is called twice, so the first enableControls still leaves controls disabled
    // and nothing is heard. The second one sends one dataSetChanged that sums up the walk, edit
    // and post, with no scrolled and no stateChanged, because the state is Browse both before and
    // after.
    q->disableControls();
    q->disableControls(); // the calls nest
    for (q->first(); !q->eof(); q->next())
        ;
    q->edit();
    q->fieldByName("NAME")->setValue(QStringLiteral("x"));
    q->post();
    q->enableControls();
    QVERIFY(q->controlsDisabled());
    QVERIFY2(heard.isEmpty(), qPrintable(heard.keys().join(u',')));
    q->enableControls();
    QVERIFY(!q->controlsDisabled());
    QCOMPARE(heard.value("dataSetChanged"), 1);
    QCOMPARE(heard.value("scrolled"), 0);
    QCOMPARE(heard.value("stateChanged"), 0); // browse before, browse after

    // A state that changed behind disabled controls is told as well
    // (a navigator enables its buttons by it).
    heard.clear();
    q->disableControls();
    // The dataset enters Edit while controls are disabled, so enabling them reports stateChanged
    // as well, and the source then reports Edit.
    q->edit();
    q->enableControls();
    QCOMPARE(heard.value("dataSetChanged"), 1);
    QCOMPARE(heard.value("stateChanged"), 1);
    QCOMPARE(source.state(), DataSetState::Edit);
    q->cancel();

    // Nothing happened while disabled: nothing to tell.
    heard.clear();
    // Disabling and enabling with nothing in between emits nothing at all.
    q->disableControls();
    q->enableControls();
    QVERIFY(heard.isEmpty());
}

// ----------------------------------------------------------------- finding

void TestDataSet::locate_data() {
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    // The LocateOptions flags are stored as an int and rebuilt in locate(); 0 means no options.
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("id"); // 0: not found

    const int ci = int(LocateOption::CaseInsensitive);
    const int partial = int(LocateOption::PartialKey);
    QTest::newRow("exact") << "NAME" << QVariantList{QStringLiteral("бета")} << 0 << 2;
    QTest::newRow("exact is case-sensitive") << "NAME" << QVariantList{QStringLiteral("Бета")} << 0 << 0;
    QTest::newRow("case-insensitive Cyrillic") << "name" << QVariantList{QStringLiteral("БЕТА-2")} << ci << 3;
    // PartialKey matches a prefix. Case-sensitive 'Бе' matches only 'Бета-2' (id 3);
    // case-insensitive 'бе' matches ids 2 and 3, and the expected id is 2.
    QTest::newRow("partial") << "NAME" << QVariantList{QStringLiteral("Бе")} << partial << 3;
    QTest::newRow("partial, case-insensitive")
        << "NAME" << QVariantList{QStringLiteral("бе")} << (ci | partial) << 2;
    // Field names are separated by ';' and take values in the same order; a row must match on
    // every field.
    QTest::newRow("several fields") << "KIND_ID;NAME" << QVariantList{1, QStringLiteral("бета-2")} << ci << 3;
    QTest::newRow("several fields, no row has both")
        << "KIND_ID;NAME" << QVariantList{2, QStringLiteral("Альфа")} << 0 << 0;
    // The text '2' matches the integer ID 2, and the integer 20 matches the numeric price 20.00
    // below.
    QTest::newRow("number given as text") << "ID" << QVariantList{QStringLiteral("2")} << 0 << 2;
    // CODE is char(10), so its stored value is padded, yet 'B-3' still matches id 3.
    QTest::newRow("char column, trimmed") << "CODE" << QVariantList{QStringLiteral("B-3")} << 0 << 3;
    QTest::newRow("numeric") << "PRICE" << QVariantList{20} << 0 << 2;
    // A null QVariant finds the row whose price is null, id 3.
    QTest::newRow("null") << "PRICE" << QVariantList{QVariant()} << 0 << 3;
}

void TestDataSet::locate() {
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(int, options);
    QFETCH(int, id);

    fillRows(*m_db);
    auto q = newQuery();
    q->open();
    // Starts on id 2, so a miss can be told apart: the cursor must stay on id 2.
    q->next();
    const bool found = q->locate(fields, values, LocateOptions(options));
    QCOMPARE(found, id != 0);
    // Not found: the cursor stays where it was.
    QCOMPARE(q->fieldByName("ID")->asInteger(), found ? id : 2);
    if (!found)
        return;
    // Lookup finds the same row without moving.
    q->first();
    // lookup is checked only for rows with no options. It must return the matching row's ID while
    // the cursor stays on id 1, where first() put it.
    if (options == 0)
        QCOMPARE(q->lookup(fields, values, "ID").toInt(), id);
    QCOMPARE(q->fieldByName("ID")->asInteger(), 1);
}

void TestDataSet::bookmarksFollowTheirRow() {
    fillRows(*m_db);
    auto q = newQuery();
    q->open();
    q->next();
    const Bookmark second = q->bookmark();
    q->next();
    const Bookmark third = q->bookmark();
    // Bookmarks are expected to be nonzero and distinct for distinct rows.
    QVERIFY(second != 0 && third != 0 && second != third);

    // A row inserted before it does not change what the bookmark points at.
    q->first();
    // Inserting at the first row puts id 10 at row 0 and shifts id 2 to row 2, yet the bookmark
    // still leads to id 2.
    q->insert();
    q->fieldByName("ID")->setValue(10);
    q->post();
    q->gotoBookmark(second);
    QCOMPARE(q->fieldByName("ID")->asInteger(), 2);
    QCOMPARE(q->currentRow(), 2);

    // Deleting a row invalidates only that row's bookmark; going to the invalid one throws
    // DataSetError.
    q->deleteRecord();
    QVERIFY(!q->bookmarkValid(second));
    QVERIFY(q->bookmarkValid(third));
    QVERIFY_THROWS_EXCEPTION(DataSetError, q->gotoBookmark(second));
    q->gotoBookmark(third);
    QCOMPARE(q->fieldByName("ID")->asInteger(), 3);

    // Bookmarks belong to one opening.
    q->close();
    // Reopening invalidates bookmarks taken before the close.
    q->open();
    QVERIFY(!q->bookmarkValid(third));
}

// ------------------------------------------------------ calculated fields

// A string field's text read in place agrees with its value on every row; the
// dataset declines what it cannot give that way, so the reader asks the value.
void TestDataSet::textReadInPlace() {
    fillRows(*m_db);
    // Row 2 gets a null NAME, so the loop also checks that null reads as empty text.
    m_db->runScript(QStringLiteral("update doc set name = null where id = 2;\ncommit;\n"));
    auto q = newQuery();
    FieldDef calc;
    calc.name = QStringLiteral("TITLE");
    calc.kind = FieldKind::Calculated;
    calc.type = FieldType::String;
    Field* title = q->addField(calc);
    q->onCalcFields = [](DataSet& ds) {
        ds.fieldByName("TITLE")->setValue(QStringLiteral("расчёт"));
    };
    q->open();
    Field* name = q->fieldByName(QStringLiteral("NAME"));
    Field* code = q->fieldByName(QStringLiteral("CODE"));
    QStringView text;
    for (q->first(); !q->eof(); q->next()) {
        // peekText succeeds for the varchar NAME and the char CODE columns, and gives the same
        // text as asString on every row.
        QVERIFY(q->peekText(*name, &text));
        QCOMPARE(text.toString(), name->asString());
        QCOMPARE(text.isEmpty(), name->value().isNull());
        QVERIFY(q->peekText(*code, &text));
        QCOMPARE(text.toString(), code->asString());
    }
    q->first();
    // It declines the numeric PRICE and the calculated TITLE, so a caller has to fall back to the
    // field's value for those.
    QVERIFY(!q->peekText(*q->fieldByName(QStringLiteral("PRICE")), &text));
    QVERIFY(!q->peekText(*title, &text));
    // A row being edited is read through its value (the typed text, not the stored one).
    q->edit();
    name->setValue(QStringLiteral("изменено"));
    // With an unposted value in the buffer, peekText declines. After cancel it reads the stored
    // 'Альфа' again.
    QVERIFY(!q->peekText(*name, &text));
    q->cancel();
    QVERIFY(q->peekText(*name, &text));
    QCOMPARE(text.toString(), QStringLiteral("Альфа"));
    // Another dataset's field is not this one's to read.
    auto other = newQuery();
    other->open();
    QVERIFY(!q->peekText(*other->fieldByName(QStringLiteral("NAME")), &text));
    q->close();
    // It declines once the dataset is closed.
    QVERIFY(!q->peekText(*name, &text));
}

void TestDataSet::calculatedAndLookupFields() {
    fillRows(*m_db);
    // The lookup source: KIND_ID of each doc row is matched against kinds.ID, and kinds.NAME is
    // the result.
    auto kinds = newQuery(QStringLiteral("select id, name from kind"));
    kinds->open();
    auto q = newQuery();

    FieldDef lookup;
    lookup.name = QStringLiteral("KIND_NAME");
    lookup.kind = FieldKind::Lookup;
    lookup.type = FieldType::String;
    lookup.lookupDataSet = kinds.get();
    lookup.lookupKeyFields = QStringLiteral("ID");
    lookup.lookupResultField = QStringLiteral("NAME");
    lookup.keyFields = QStringLiteral("KIND_ID");
    Field* kindName = q->addField(lookup);

    FieldDef calc;
    calc.name = QStringLiteral("TITLE");
    calc.kind = FieldKind::Calculated;
    calc.type = FieldType::String;
    Field* title = q->addField(calc);
    int calls = 0;
    // Counts its calls and reads KIND_NAME, so the expected titles show that lookup values are
    // already resolved when onCalcFields runs.
    q->onCalcFields = [&](DataSet& ds) {
        ++calls;
        ds.fieldByName("TITLE")->setValue(QString(ds.fieldByName("NAME")->asString() + QStringLiteral(" (") +
                                                  ds.fieldByName("KIND_NAME")->asString() + u')'));
    };

    q->open();
    // Calculated fields come after the columns.
    QCOMPARE(q->fieldNames().mid(5), (QStringList{"KIND_NAME", "TITLE"}));
    QStringList titles;
    // Starts on the first row that open left current; the loop ends with eof set on row 2.
    for (; !q->eof(); q->next())
        titles << title->asString();
    QCOMPARE(titles, (QStringList{"Альфа (Чертёж)", "бета (Схема)", "Бета-2 (Чертёж)"}));
    // A grid reads them by row without moving the cursor.
    QCOMPARE(q->valueAt(1, kindName).toString(), QStringLiteral("Схема"));
    QCOMPARE(q->currentRow(), 2);
    // Worked out once a row, not again on every read.
    const int before = calls;
    q->first();
    title->asString();
    kindName->asString();
    QCOMPARE(calls, before);

    // Worked out again while editing, and kept by post or dropped by cancel.
    q->edit();
    // Changing KIND_ID in Edit at once recomputes the lookup and the title. cancel restores the
    // stored ones, and post keeps new ones.
    q->fieldByName("KIND_ID")->setValue(2);
    QCOMPARE(kindName->asString(), QStringLiteral("Схема"));
    QCOMPARE(title->asString(), QStringLiteral("Альфа (Схема)"));
    q->cancel();
    QCOMPARE(title->asString(), QStringLiteral("Альфа (Чертёж)"));
    q->edit();
    q->fieldByName("NAME")->setValue(QStringLiteral("Гамма"));
    q->post();
    QCOMPARE(title->asString(), QStringLiteral("Гамма (Чертёж)"));

    // Only onCalcFields writes them.
    q->edit();
    // TITLE refuses a direct setValue even in Edit, outside onCalcFields.
    QVERIFY_THROWS_EXCEPTION(DataSetError, title->setValue(QStringLiteral("x")));
    q->cancel();

    // A key with no row in the lookup dataset gives null.
    m_db->exec("insert into doc (id, name, kind_id) values (4, 'Дельта', 99)");
    q->close();
    q->open();
    q->last();
    QVERIFY(kindName->isNull());
    QCOMPARE(title->asString(), QStringLiteral("Дельта ()"));

    // Declared fields survive reopening.
    QCOMPARE(q->fieldByName("TITLE"), title);
}

// ------------------------------------------------------------ fetching

void TestDataSet::rowsAreReadOnDemand() {
    // A triple cross join of the server's types table, capped at total rows by 'first %1'. The
    // later recordCount check expects all 200000, so the join must yield at least that many.
    const int total = 200000;
    auto q = newQuery(QStringLiteral("select first %1 a.rdb$type as t, b.rdb$type_name as n "
                                     "from rdb$types a cross join rdb$types b cross join rdb$types c")
                          .arg(total));
    q->setRequestLive(false);
    DataSource source(q.get());
    int fetched = 0;
    // rowsFetched reports a count for each batch read after the opening; fetched sums them.
    connect(&source, &DataSource::rowsFetched, this, [&](int, int count) { fetched += count; });

    q->open();
    QVERIFY(!q->isEmpty());
    // Opening and ten steps forward buffer fewer than 1000 rows, so the rest of the result has not
    // been read yet.
    QVERIFY2(q->rowCount() < 1000, qPrintable(QString::number(q->rowCount())));
    QVERIFY(!q->allRowsFetched());
    for (int i = 0; i < 10; ++i)
        q->next();
    QVERIFY(q->rowCount() < 1000);
    QCOMPARE(q->currentRow(), 10);

    // fetchMore reads exactly the number asked for and leaves the cursor on row 10.
    QCOMPARE(q->fetchMore(50), 50);
    QCOMPARE(q->currentRow(), 10);

    // recordCount reads the whole result, so allRowsFetched is true right after it.
    QCOMPARE(q->recordCount(), total);
    QVERIFY(q->allRowsFetched());
    QCOMPARE(fetched + 1, total); // the first row came with the opening
    q->last();
    QCOMPARE(q->currentRow(), total - 1);

    // Reopening starts over.
    q->close();
    q->open();
    QVERIFY(q->rowCount() < 1000);
}

void TestDataSet::fieldsDescribeColumns() {
    fillRows(*m_db);
    auto q = newQuery(QStringLiteral("select d.id, d.name, d.code, d.price, k.name, d.id + 1 as next_id "
                                     "from doc d join kind k on k.id = d.kind_id order by d.id"));
    // A FieldDef that sets only display settings for NAME. After open it is merged with the
    // column's type, size and origin.
    FieldDef label;
    label.name = QStringLiteral("NAME");
    label.displayLabel = QStringLiteral("Наименование");
    label.displayWidth = 30;
    q->addField(label);
    q->open();

    // The second 'name' column, k.name, gets the suffix _1. The expression is named by its alias.
    QCOMPARE(q->fieldNames(), (QStringList{"ID", "NAME", "CODE", "PRICE", "NAME_1", "NEXT_ID"}));
    // fieldByName finds 'NAME' from 'name', so the lookup ignores case.
    Field* name = q->fieldByName("name");
    QCOMPARE(name->displayLabel(), QStringLiteral("Наименование"));
    QCOMPARE(name->displayWidth(), 30);
    QCOMPARE(name->dataType(), FieldType::String);
    QCOMPARE(name->size(), 40);
    // origin names the table a column comes from; the expression has none.
    QCOMPARE(name->origin(), QStringLiteral("DOC"));
    QCOMPARE(q->fieldByName("CODE")->dataType(), FieldType::FixedChar);
    QCOMPARE(q->fieldByName("PRICE")->dataType(), FieldType::Numeric);
    QCOMPARE(q->fieldByName("PRICE")->scale(), 2);
    QCOMPARE(q->fieldByName("NAME_1")->origin(), QStringLiteral("KIND"));
    QVERIFY(q->fieldByName("NEXT_ID")->origin().isEmpty());
    QCOMPARE(q->fieldByName("NAME_1")->asString(), QStringLiteral("Чертёж"));

    // fieldByName throws a DataSetError naming the unknown field, while findField returns null for
    // it.
    try {
        q->fieldByName("NOPE");
        QFAIL("an unknown field should be refused");
    } catch (const DataSetError& e) {
        QVERIFY2(e.message().contains("NOPE"), qPrintable(e.message()));
    }
    QVERIFY(!q->findField("NOPE"));

    // A declared data field whose column went is an error, not a silent loss.
    FieldDef gone;
    gone.name = QStringLiteral("GONE");
    q->close();
    q->addField(gone);
    // A declared field with no matching column makes open throw, and the query stays inactive.
    QVERIFY_THROWS_EXCEPTION(DataSetError, q->open());
    QVERIFY(!q->isActive());
}

ARCHIVE_TEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
