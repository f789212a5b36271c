// The database helper library as a host program uses it: loaded at run
// time, its exports resolved by name and called through the pointer types of
// Ramnex.h, on a host's datasets and on the host's own connection.

#include "Ramnex.h"

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "db/DataSource.h"
#include "db/Database.h"
#include "db/RTables.h"
#include "widgets/DBGrid.h"

#include <QLibrary>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace platform::db;

namespace {

// The host's schema: a generator-keyed table with a column of each kind,
// the system parameters, the marks and three procedures.
const char* kSchema = R"(
create generator t_gen;
create exception e_keep 'Строку удалять нельзя';
create table t (
  code bigint not null primary key,
  name varchar(60) unique,
  qty integer,
  smallv smallint,
  price double precision,
  summa numeric(15,2),
  day_d date,
  moment timestamp,
  debcred char(1),
  selected varchar(1)
);
set term ^ ;
create trigger t_bi for t before insert as
begin
  if (new.code is null) then new.code = gen_id(t_gen, 1);
end^
create trigger t_bd for t before delete as
begin
  if (old.qty = -1) then exception e_keep;
end^
set term ; ^
create table refers (refident varchar(40) not null, val varchar(300), num integer);
create table journals (jident varchar(40) not null, title varchar(100));
create table marced_records (session_code integer, record_code bigint, copy_code integer);
create table stored (s varchar(60), i integer, b bigint, f double precision, m numeric(15,2),
                     d date, ts timestamp);
set term ^ ;
create procedure p_count returns (n integer) as
begin
  select count(*) from t into :n;
end^
create procedure p_big returns (n bigint) as
begin
  n = 5000000000;
end^
create procedure p_str returns (s varchar(10), n integer) as
begin
  s = 'abc';
  n = 7;
end^
create procedure p_store (s varchar(60), i integer, b bigint, f double precision, m numeric(15,2),
                          d date, ts timestamp) as
begin
  insert into stored values (:s, :i, :b, :f, :m, :d, :ts);
end^
set term ; ^
insert into t (name, qty, smallv, price, summa, day_d, moment, debcred, selected)
  values ('ИВАНОВ И.И.', 7, 1, 2.5, 1234567.89, '1949-05-03', '1949-05-03 10:20:30', 'П', 'X');
insert into t (name, qty, smallv, price, summa, day_d, moment, debcred, selected)
  values ('Петров П.П.', 3, 2, 10.25, 100.00, '2001-01-01', '2001-01-01 00:00:00', '+', null);
insert into t (name, qty, smallv, price, summa, day_d, moment, debcred, selected)
  values ('Иванова А.А.', 7, 3, 0.5, 0.11, '2020-02-29', '2020-02-29 12:00:00', 'Д', 'X');
insert into t (name, qty, smallv, price, summa, day_d, moment, debcred, selected)
  values ('Сидоров', -1, 4, null, -50.00, null, null, '+', 'X');
insert into refers values ('ARCHIVE_PATH', '/srv/archive', 12);
insert into refers values ('O''Brien', 'найден', 1);
insert into journals values ('J1', 'Журнал выдачи');
)";

// The exports as a host resolves them.
struct Ramnex {
    // Each pointer stays null until initTestCase resolves it by name. Calling through a null
    // pointer is undefined behaviour, so a missing export is meant to be reported by
    // exportsResolveAndNothingElseShows rather than by the test that calls it.
    ramnex::PostTrQueryFn PostTrQuery = nullptr;
    ramnex::EditTrQueryFn EditTrQuery = nullptr;
    ramnex::AddTrQueryFn AddTrQuery = nullptr;
    ramnex::DelTrQueryFn DelTrQuery = nullptr;
    ramnex::CancelTrQueryFn CancelTrQuery = nullptr;
    ramnex::OpenTrQueryFn OpenTrQuery = nullptr;
    ramnex::CheckDSetFn CheckDSet = nullptr;
    ramnex::ReOpenTrQueryFn ReOpenTrQuery = nullptr;
    ramnex::OpenQueryFn OpenQuery = nullptr;
    ramnex::CancelDataSetFn CancelDataSet = nullptr;
    ramnex::OpenDataSetFn OpenDataSet = nullptr;
    ramnex::SafePostFn SafePost = nullptr;
    ramnex::GetReferParamsFn GetReferParams = nullptr;
    ramnex::GetJournalParamsFn GetJournalParams = nullptr;
    ramnex::SearchFn Search = nullptr;
    ramnex::GetColumnSumFn GetColumnSum = nullptr;
    ramnex::GetSelectedSumFn GetSelectedSum = nullptr;
    ramnex::GetSelectedSum_1Fn GetSelectedSum_1 = nullptr;
    ramnex::SelectRecordsFn SelectRecords = nullptr;
    ramnex::UnSelectRecordsFn UnSelectRecords = nullptr;
    ramnex::RunSqlTextFn RunSqlText = nullptr;
    ramnex::RunProcedureFn RunProcedure = nullptr;
    ramnex::RunProcByParamsFn RunProcByParams = nullptr;
};

// The names a host resolves. The list must match the members of Ramnex, the RESOLVE lines and the
// library's dynamic symbol table. Both sides are sorted before they are compared, so order does
// not matter, but a new export has to be added in all four places.
const QStringList kExports = {
    "PostTrQuery",    "EditTrQuery",      "AddTrQuery", "DelTrQuery",    "CancelTrQuery",  "OpenTrQuery",
    "CheckDSet",      "ReOpenTrQuery",    "OpenQuery",  "CancelDataSet", "OpenDataSet",    "SafePost",
    "GetReferParams", "GetJournalParams", "Search",     "GetColumnSum",  "GetSelectedSum", "GetSelectedSum_1",
    "SelectRecords",  "UnSelectRecords",  "RunSqlText", "RunProcedure",  "RunProcByParams"};

// Op picks the export that a guardedOperations row calls. Failure picks how that call is made to
// fail: Fine arranges nothing; HandlerAborts installs a before-handler that calls abort;
// ServerError arranges a refusal by the server (a duplicate unique name, the delete trigger's
// exception, or a missing table). Both enums travel through the data table as int and are cast
// back with Op(op).
enum Op { Post, Edit, Add, Del, Cancel, Open };
enum Failure { Fine, HandlerAborts, ServerError };

// Every Cyrillic literal compared with the library's messages or the database goes through here,
// so it is read as UTF-8 source text.
QString str(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A sum as the Russian locale writes it: thousands apart by a no-break space.
QString ruSum(const char* text) {
    // The expected text must match QLocale's Russian group separator exactly, so "1 234 618,00" is
    // turned into the same text with U+00A0 between the groups. Plain spaces would never compare
    // equal.
    return QString::fromUtf8(text).replace(u' ', QChar(0x00A0));
}

} // namespace

// QTest runs each private slot as a test function. init and cleanup run around each one, and
// around each data row, so every test starts on a fresh database with the four seeded rows.
class TestRamnex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once. It loads the library and fills m_api, and it sets the default locale the sum and
    // search texts depend on.
    void initTestCase();
    // Builds a new temporary database for every test. Rows get codes 1 to 4 from t_gen, in insert
    // order, and every test relies on those codes.
    void init();
    // Releases the members in the reverse order of their dependencies: the source refers to the
    // query, and the query refers to the host connection.
    void cleanup();

    void exportsResolveAndNothingElseShows();
    // Each _data slot fills the table that the test of the same name reads with QFETCH, one run
    // per newRow.
    void guardedOperations_data();
    void guardedOperations();
    void checkDSetOpensAndEnables();
    void reOpenTrQuery_data();
    void reOpenTrQuery();
    void safePostWritesWhatTheClerkTyped_data();
    void safePostWritesWhatTheClerkTyped();
    void safePostRefusals();
    void safePostKeepsAnotherClerksWork();
    void safePostOfANewRowPostsIt();
    void systemParameters();
    void search_data();
    void search();
    void sums_data();
    void sums();
    void selectedSumSplitsBySide();
    void sumRefusals();
    void marks();
    void marksRefuseUnsoundText_data();
    void marksRefuseUnsoundText();
    void runSqlText();
    void procedures();
    void procByParamsTypes();
    void procByParamsRefusals();
    void onTheServer();

private:
    // Builds a live query over T the way the host configures one. The optional where text is
    // placed between the table and the ORDER BY.
    std::unique_ptr<TRQuery> makeQuery(const QString& where = {});
    // The raw attachment of the host's connection. The exports that take a connection are given
    // this one, so their statements run on the host's own attachment.
    Firebird::IAttachment* handle() const { return m_host->handle(); }
    // Opens m_host on the given database using the host's key=value parameter strings.
    void connectHost(TempDatabase& db);

    // Stays loaded for the whole run. The pointers in m_api are valid only while it is loaded.
    QLibrary m_library;
    Ramnex m_api;
    // Declared in dependency order (database, host, query, source). cleanup resets them in the
    // opposite order.
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<Database> m_host;
    std::unique_ptr<TRQuery> m_query;
    std::unique_ptr<DataSource> m_source;
};

void TestRamnex::initTestCase() {
    // The sums follow the locale; the clerks' is Russian.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // RAMNEX_LIBRARY_FILE is supplied by the build and names the library under test.
    m_library.setFileName(QStringLiteral(RAMNEX_LIBRARY_FILE));
    // A failed load stops the whole test case, with the loader's own message.
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    // slot is a reference to a member of m_api. remove_reference_t yields that member's
    // function-pointer type, which is what resolve's result is cast to. A name that does not
    // resolve leaves the member null.
    auto get = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(m_library.resolve(name));
    };
// The member name is stringized for the lookup, so the member and the export name cannot drift
// apart.
#define RESOLVE(name) get(m_api.name, #name)
    RESOLVE(PostTrQuery);
    RESOLVE(EditTrQuery);
    RESOLVE(AddTrQuery);
    RESOLVE(DelTrQuery);
    RESOLVE(CancelTrQuery);
    RESOLVE(OpenTrQuery);
    RESOLVE(CheckDSet);
    RESOLVE(ReOpenTrQuery);
    RESOLVE(OpenQuery);
    RESOLVE(CancelDataSet);
    RESOLVE(OpenDataSet);
    RESOLVE(SafePost);
    RESOLVE(GetReferParams);
    RESOLVE(GetJournalParams);
    RESOLVE(Search);
    RESOLVE(GetColumnSum);
    RESOLVE(GetSelectedSum);
    RESOLVE(GetSelectedSum_1);
    RESOLVE(SelectRecords);
    RESOLVE(UnSelectRecords);
    RESOLVE(RunSqlText);
    RESOLVE(RunProcedure);
    RESOLVE(RunProcByParams);
#undef RESOLVE
}

// Turns the temporary database's connect parameters into the SERVER NAME / USER NAME / PASSWORD
// strings a host passes to Database.
void TestRamnex::connectHost(TempDatabase& db) {
    const ConnectParams p = db.connectParams();
    m_host = std::make_unique<Database>();
    m_host->setParams({QStringLiteral("SERVER NAME=") + p.database, QStringLiteral("USER NAME=") + p.user,
                       QStringLiteral("PASSWORD=") + p.password});
    // From here on, m_host is the connection that handle() hands to the exports.
    m_host->open();
}

void TestRamnex::init() {
    m_db = std::make_unique<TempDatabase>();
    // Stops the test with the helper's error text if no database could be created.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    m_db->runScript(QString::fromUtf8(kSchema));
    connectHost(*m_db);
    // The query is opened before the DataSource is built, so every export that is given m_source
    // finds an active dataset positioned on the first row.
    m_query = makeQuery();
    m_query->open();
    m_source = std::make_unique<DataSource>(m_query.get());
}

// Resetting m_source first keeps it from outliving the query it refers to.
void TestRamnex::cleanup() {
    m_source.reset();
    m_query.reset();
    m_host.reset();
    m_db.reset();
}

// Builds the query the way the host does. ORDER BY CODE makes the cursor order match codes 1 to 4,
// which the search and sum rows depend on.
std::unique_ptr<TRQuery> TestRamnex::makeQuery(const QString& where) {
    auto q = std::make_unique<TRQuery>(m_host.get());
    q->setSql(QStringLiteral("SELECT * FROM T ") + where + QStringLiteral(" ORDER BY CODE"));
    // An editable query; the edit, post and SafePost tests write through it.
    q->setRequestLive(true);
    // UniqueField and UniqueFieldTable name the key column and its table. safePostRefusals shows
    // SafePost refusing when UniqueFieldTable is not a plain table name.
    q->UniqueField = QStringLiteral("CODE");
    q->UniqueFieldTable = QStringLiteral("T");
    q->AfterPostMetod = apmMaxUniqueValue;
    return q;
}

// ------------------------------------------------------------------ loading

void TestRamnex::exportsResolveAndNothingElseShows() {
    // Each listed export must resolve by name, even on a system where the symbol-table check below
    // is skipped.
    for (const QString& name : kExports)
        QVERIFY2(m_library.resolve(name.toLatin1().constData()), qPrintable(name));
    // A host sees the exports and nothing of the library's insides.
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    // The symbol listing needs the binutils nm tool. Without it, only the resolve half of the test
    // runs.
    if (nm.isEmpty())
        QSKIP("nm is not installed");
    QProcess p;
    // -D lists the dynamic symbols, and --defined-only drops the imported ones. With
    // --format=posix each line reads "name type value size", so the name is field 0 and the type
    // letter is field 1.
    p.start(nm, {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("--format=posix"),
                 m_library.fileName()});
    // This waits with QProcess's default timeout and fails if nm does not finish in time.
    QVERIFY(p.waitForFinished());
    QStringList shown;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Keeps code, data, BSS, read-only and weak definitions. Lines with fewer than two fields,
        // such as the trailing empty line after the split, are skipped.
        if (parts.size() < 2 || !QByteArray("TtWwDdBbRrVv").contains(parts.at(1)))
            continue;
        const QString name = QString::fromLatin1(parts.at(0));
        // Left aside: the linker's markers (_end, __bss_start, ...) and the
        // type information of the platform's classes, which exceptions need
        // to be caught across libraries.
        const bool marker = name.startsWith(u'_') && !name.startsWith(QStringLiteral("_Z"));
        // _ZTI and _ZTS are the Itanium ABI typeinfo objects and typeinfo names. "8platform" is
        // how that mangling encodes the namespace platform (eight letters), as in
        // _ZTIN8platform..., so only the platform's own types are excused.
        const bool platformType =
            (name.startsWith(QStringLiteral("_ZTI")) || name.startsWith(QStringLiteral("_ZTS"))) &&
            name.contains(QStringLiteral("8platform"));
        if (!marker && !platformType)
            shown << name;
    }
    // Sorting both lists reduces the check to set equality. Any extra visible symbol, including a
    // mangled C++ function, fails the comparison just as a missing export does.
    shown.sort();
    QStringList expected = kExports;
    expected.sort();
    QCOMPARE(shown, expected);
}

// ------------------------------------------------------ guarded operations

void TestRamnex::guardedOperations_data() {
    // One row per export and failure mode. The expected result, the message headline and the
    // dataset state after the call are read together.
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("headline"); // empty: nothing shown
    QTest::addColumn<int>("state");

    // The states are stored as int because the data columns are int.
    const int browse = int(DataSetState::Browse), edit = int(DataSetState::Edit),
              insert = int(DataSetState::Insert);
    QTest::newRow("post") << int(Post) << int(Fine) << true << QString() << browse;
    // The rows spell out which aborted handler leads to a message. Here an abort before post
    // returns false silently and leaves the dataset in Edit; aborts before edit and before insert
    // do show a headline.
    QTest::newRow("post, handler aborts") << int(Post) << int(HandlerAborts) << false << QString() << edit;
    QTest::newRow("post, unique violation")
        << int(Post) << int(ServerError) << false << str("Ошибка сохранения!") << edit;
    QTest::newRow("edit") << int(Edit) << int(Fine) << true << QString() << edit;
    QTest::newRow("edit, handler aborts")
        << int(Edit) << int(HandlerAborts) << false << str("Ошибка изменения!") << browse;
    QTest::newRow("add") << int(Add) << int(Fine) << true << QString() << insert;
    QTest::newRow("add, handler aborts")
        << int(Add) << int(HandlerAborts) << false << str("Ошибка добавления!") << browse;
    QTest::newRow("delete") << int(Del) << int(Fine) << true << QString() << browse;
    // The delete and cancel rows with an aborting handler also expect no message.
    QTest::newRow("delete, handler aborts") << int(Del) << int(HandlerAborts) << false << QString() << browse;
    QTest::newRow("delete, server refuses")
        << int(Del) << int(ServerError) << false << str("Ошибка удаления!") << browse;
    QTest::newRow("cancel") << int(Cancel) << int(Fine) << true << QString() << browse;
    QTest::newRow("cancel, handler aborts")
        << int(Cancel) << int(HandlerAborts) << false << QString() << edit;
    QTest::newRow("open") << int(Open) << int(Fine) << true << QString() << browse;
    // The only row that ends Inactive: the query cannot be reopened on a missing table.
    QTest::newRow("open, bad statement") << int(Open) << int(ServerError) << false
                                         << str("Ошибка открытия таблицы!") << int(DataSetState::Inactive);
}

// Sets up the starting state for the row, optionally arms a failure, calls one export through
// m_source, and then checks the result, the state, the message and the data.
void TestRamnex::guardedOperations() {
    QFETCH(int, op);
    QFETCH(int, failure);
    QFETCH(bool, result);
    QFETCH(QString, headline);
    QFETCH(int, state);

    TRQuery& q = *m_query;
    const QString typed = str("Петров П.П.");
    // The state each operation starts from.
    if (op == Post || op == Cancel) {
        q.ToDo = tsEdit;
        q.edit();
        // Under ServerError the current row is given the name that row 2 already holds, so the
        // post runs into the unique constraint on NAME.
        q.fieldByName("NAME")->setValue(failure == ServerError ? typed : str("Новое имя"));
    }
    // The row with code 4 has qty -1, so trigger t_bd raises e_keep and the server refuses the
    // delete.
    if (op == Del && failure == ServerError)
        QVERIFY(q.locate("NAME", str("Сидоров")));

    if (failure == HandlerAborts) {
        // Installed into the before-event that matches the operation. Calling abort inside it is
        // how the rows marked HandlerAborts make the export fail.
        DataSet::Event refuse = [](DataSet&) {
            platform::db::abort();
        };
        (op == Post   ? q.beforePost
         : op == Edit ? q.beforeEdit
         : op == Add  ? q.beforeInsert
         : op == Del  ? q.beforeDelete
                      : q.beforeCancel) = refuse;
    }
    // Taken before the call, so the delete rows can expect exactly one row fewer on success and
    // the same count on failure.
    const int rowsBefore = q.recordCount();
    // Closing first and pointing the SQL at a missing table makes OpenTrQuery's own open fail on
    // the server.
    if (op == Open && failure == ServerError) {
        q.close();
        q.setSql(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    }

    // Records each message the library shows. expectError declares that one error message is
    // allowed; anything shown without it is what the empty-calls checks catch.
    ScriptedInteractionScope ui;
    if (!headline.isEmpty())
        ui->expectError();
    bool ok = false;
    switch (Op(op)) {
    case Post:
        ok = m_api.PostTrQuery(m_source.get());
        break;
    case Edit:
        ok = m_api.EditTrQuery(m_source.get());
        break;
    case Add:
        ok = m_api.AddTrQuery(m_source.get());
        break;
    case Del:
        ok = m_api.DelTrQuery(m_source.get());
        break;
    case Cancel:
        ok = m_api.CancelTrQuery(m_source.get());
        break;
    case Open:
        ok = m_api.OpenTrQuery(m_source.get());
        break;
    }
    QCOMPARE(ok, result);
    QCOMPARE(int(q.state()), state);
    // When a message is expected, exactly one is shown, with the headline from the row and a
    // non-empty detail of at most 255 characters.
    if (headline.isEmpty()) {
        QVERIFY(ui->calls().isEmpty());
    } else {
        QCOMPARE(ui->calls().size(), 1);
        QCOMPARE(ui->calls().at(0).text, headline);
        QVERIFY(!ui->calls().at(0).details.isEmpty());
        QVERIFY(ui->calls().at(0).details.size() <= 255);
    }
    // On the unique violation, the detail carries the server's text, and the name typed into the
    // row stays in place so it can be changed.
    if (op == Post && failure == ServerError) {
        // The server's own text, and the clerk's value stays to be mended.
        QVERIFY2(ui->calls().at(0).details.contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive) ||
                     ui->calls().at(0).details.contains(QStringLiteral("unique")),
                 qPrintable(ui->calls().at(0).details));
        QCOMPARE(q.fieldByName("NAME")->asString(), typed);
    }
    // A successful post reaches the database exactly once under the new name.
    if (op == Post && failure == Fine)
        QCOMPARE(m_db->scalar(str("select count(*) from t where name = 'Новое имя'")), QStringLiteral("1"));
    // On success the delete export removes the row from the dataset as well as from the table: 4
    // rows become 3.
    if (op == Del)
        QCOMPARE(q.recordCount(), result ? rowsBefore - 1 : rowsBefore);
    if (op == Del && failure == ServerError)
        QVERIFY(ui->calls().at(0).details.contains(str("Строку удалять нельзя")));
    // The arming never outlives the call.
    if (result)
        QCOMPARE(q.ToDo, tsNothing);
}

// The dataset is closed, the source is disabled and the controls are disabled. CheckDSet has to
// undo all three and return true.
void TestRamnex::checkDSetOpensAndEnables() {
    ScriptedInteractionScope ui;
    TRQuery& q = *m_query;
    q.close();
    m_source->setEnabled(false);
    q.disableControls();
    QVERIFY(m_api.CheckDSet(m_source.get()));
    QVERIFY(q.isActive());
    QVERIFY(!q.controlsDisabled());
    QVERIFY(m_source->isEnabled());

    // A DataSource with no dataset, and a null pointer, both return false. These calls have no
    // expectError before them.
    DataSource empty;
    QVERIFY(!m_api.CheckDSet(&empty));
    QVERIFY(!m_api.CheckDSet(nullptr));

    // A dataset that cannot be opened returns false and shows the open-failure headline.
    q.close();
    q.setSql(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    ui->expectError();
    QVERIFY(!m_api.CheckDSet(m_source.get()));
    QCOMPARE(ui->last().text, str("Ошибка открытия таблицы!"));
}

// --------------------------------------------------------------- reopening

void TestRamnex::reOpenTrQuery_data() {
    // Each row names the state the query is in when ReOpenTrQuery is called, and the result
    // expected back.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("result");
    QTest::newRow("closed") << "closed" << true;
    QTest::newRow("row kept") << "row" << true;
    QTest::newRow("row deleted by another user") << "deleted" << false;
    QTest::newRow("empty") << "empty" << true;
    QTest::newRow("editing") << "editing" << true;
}

// Whatever the situation, the query must end active, in Browse, with controls enabled and without
// any message. Only the deleted row changes the result.
void TestRamnex::reOpenTrQuery() {
    QFETCH(QString, situation);
    QFETCH(bool, result);
    ScriptedInteractionScope ui;
    std::unique_ptr<TRQuery> own;
    TRQuery* q = m_query.get();
    // Closing the query tests a reopen from nothing.
    if (situation == u"closed") {
        q->close();
    } else if (situation == u"empty") {
        // Codes start at 1, so WHERE CODE < 0 gives an open query with no rows. A separate query
        // is built because m_query's SQL has no condition.
        own = makeQuery(QStringLiteral("WHERE CODE < 0"));
        q = own.get();
        q->open();
    } else {
        // Row 3 is the row that must be current again after the reopen.
        QVERIFY(q->locate("CODE", 3));
    }
    if (situation == u"deleted")
        m_db->exec(QStringLiteral("delete from t where code = 3"));
    // A pending edit is discarded by the reopen. The cursor must still come back to code 3.
    if (situation == u"editing") {
        q->ToDo = tsEdit;
        q->edit();
        q->fieldByName("NAME")->setValue(QStringLiteral("dropped"));
    }
    QCOMPARE(m_api.ReOpenTrQuery(q), result);
    QVERIFY(q->isActive());
    QCOMPARE(q->state(), DataSetState::Browse);
    QVERIFY(!q->controlsDisabled());
    if (situation == u"row" || situation == u"editing")
        QCOMPARE(q->fieldByName("CODE")->asInteger(), 3);
    QVERIFY(ui->calls().isEmpty());
}

// ----------------------------------------------------------------- SafePost

void TestRamnex::safePostWritesWhatTheClerkTyped_data() {
    // Each row edits one column of row 2 through SafePost. It then reads the column back through
    // SQL and compares the result as text.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("readBack"); // SQL over row 2
    QTest::addColumn<QString>("expected");

    // The read-back for every NAME row.
    const QString name = QStringLiteral("select name from t where code = 2");
    QTest::newRow("apostrophes") << "NAME" << QVariant(QStringLiteral("O'Brien's")) << name << "O'Brien's";
    QTest::newRow("double quotes") << "NAME" << QVariant(QStringLiteral("say \"hi\"")) << name
                                   << "say \"hi\"";
    // The value must arrive as written, and the row count check in the test (4 rows) confirms the
    // table is untouched.
    QTest::newRow("injection") << "NAME" << QVariant(QStringLiteral("'; DROP TABLE T; --")) << name
                               << "'; DROP TABLE T; --";
    QTest::newRow("cyrillic") << "NAME" << QVariant(str("Щукин Ё.Ж.")) << name << str("Щукин Ё.Ж.");
    // The timestamp has to read back as 1949-05-03 10:20:30.0000, which is how the server casts a
    // timestamp to varchar.
    QTest::newRow("two-digit year") << "MOMENT" << QVariant(QDateTime(QDate(1949, 5, 3), QTime(10, 20, 30)))
                                    << "select cast(moment as varchar(30)) from t where code = 2"
                                    << "1949-05-03 10:20:30.0000";
    // price * 10 cast to integer compares 12.5 as 125, so the check does not depend on how a
    // double is printed as text.
    QTest::newRow("float under ru_RU")
        << "PRICE" << QVariant(12.5) << "select cast(price * 10 as integer) from t where code = 2"
        << "125";
    // The value is given as text with a comma as decimal separator and must be stored as 1234.56.
    QTest::newRow("numeric") << "SUMMA" << QVariant(str("1234,56")) << "select summa from t where code = 2"
                             << "1234.56";
    // An empty QVariant writes NULL, which coalesce turns into the text NULL.
    QTest::newRow("cleared name") << "NAME" << QVariant()
                                  << "select coalesce(name, 'NULL') from t where code = 2"
                                  << "NULL";
}

// Edits row 2 with counting handlers in place, calls SafePost once, and then checks the stored
// value, the untouched columns and the query's state.
void TestRamnex::safePostWritesWhatTheClerkTyped() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, readBack);
    QFETCH(QString, expected);
    ScriptedInteractionScope ui;
    TRQuery& q = *m_query;
    QVERIFY(q.locate("CODE", 2));
    int beforePosts = 0, afterPosts = 0;
    // SafePost must run the host's beforePost and afterPost exactly once each. Both counters are
    // checked at the end.
    q.beforePost = [&](DataSet&) {
        ++beforePosts;
    };
    q.afterPost = [&](DataSet&) {
        ++afterPosts;
    };
    q.ToDo = tsEdit;
    q.edit();
    q.fieldByName(field)->setValue(value);
    QVERIFY(m_api.SafePost(&q));
    QVERIFY(ui->calls().isEmpty());
    QCOMPARE(m_db->scalar(readBack), expected);
    // The other columns are as they were, the table is whole, and the
    // query is open again on the row.
    QCOMPARE(m_db->scalar("select count(*) from t"), QStringLiteral("4"));
    QCOMPARE(m_db->scalar("select qty from t where code = 2"), QStringLiteral("3"));
    QCOMPARE(q.state(), DataSetState::Browse);
    QCOMPARE(q.fieldByName("CODE")->asInteger(), 2);
    QCOMPARE(q.ToDo, tsNothing);
    QVERIFY(!q.controlsDisabled());
    QCOMPARE(beforePosts, 1);
    QCOMPARE(afterPosts, 1);
    // SafePost leaves the host's connection open.
    QVERIFY(m_host->isConnected());
}

// A series of SafePost calls that must return false. Each one leaves the data unchanged, and only
// two of them show a message.
void TestRamnex::safePostRefusals() {
    ScriptedInteractionScope ui;
    TRQuery& q = *m_query;
    // Browse state: nothing to write.
    QVERIFY(!m_api.SafePost(&q));
    QVERIFY(!m_api.SafePost(nullptr));

    // The row went meanwhile: refused, and the clerk keeps editing.
    QVERIFY(q.locate("CODE", 2));
    q.ToDo = tsEdit;
    q.edit();
    q.fieldByName("NAME")->setValue(QStringLiteral("late"));
    m_db->exec(QStringLiteral("delete from t where code = 2"));
    ui->expectError();
    QVERIFY(!m_api.SafePost(&q));
    QCOMPARE(ui->last().text, str("Ошибка сохранения"));
    QCOMPARE(ui->last().details, str("Запись не найдена"));
    QCOMPARE(q.state(), DataSetState::Edit);
    QCOMPARE(q.fieldByName("NAME")->asString(), QStringLiteral("late"));
    q.ToDo = tsCancel;
    q.cancel();

    // An edited key does not pick another row: the row read is written.
    QVERIFY(q.locate("CODE", 3));
    q.ToDo = tsEdit;
    q.edit();
    q.fieldByName("CODE")->setValue(1);
    ui->expectError(); // the key of row 1 is taken
    QVERIFY(!m_api.SafePost(&q));
    QCOMPARE(m_db->scalar(str("select name from t where code = 1")), str("ИВАНОВ И.И."));
    QCOMPARE(q.state(), DataSetState::Edit);
    q.ToDo = tsCancel;
    q.cancel();

    // The host's check refuses: nothing written, nothing shown.
    q.beforePost = [](DataSet&) {
        throw DataSetError(QStringLiteral("refused"));
    };
    q.ToDo = tsEdit;
    q.edit();
    q.fieldByName("NAME")->setValue(QStringLiteral("refused"));
    QVERIFY(!m_api.SafePost(&q));
    q.beforePost = nullptr;
    // A table that is no name: the probe fails, silently.
    q.UniqueFieldTable = QStringLiteral("T; DELETE FROM T");
    QVERIFY(!m_api.SafePost(&q));
    q.UniqueFieldTable = QStringLiteral("NO_SUCH_TABLE");
    QVERIFY(!m_api.SafePost(&q));
    QCOMPARE(m_db->scalar("select count(*) from t where name = 'refused'"), QStringLiteral("0"));
    // 4 seeded rows minus row 2, which was deleted above, leaves 3. No failed call wrote or
    // deleted anything.
    QCOMPARE(m_db->scalar("select count(*) from t"), QStringLiteral("3"));
    // The two messages are the deleted row and the taken key. The handler refusal and the two bad
    // table names add none.
    QCOMPARE(ui->calls().size(), 2);
}

// Covers two concurrent changes to the same row: one to a different column and one to the same
// column.
void TestRamnex::safePostKeepsAnotherClerksWork() {
    ScriptedInteractionScope ui;
    TRQuery& q = *m_query;
    // Another clerk changed another column of the row: both changes stay.
    QVERIFY(q.locate("CODE", 2));
    q.ToDo = tsEdit;
    q.edit();
    q.fieldByName("NAME")->setValue(QStringLiteral("mine"));
    m_db->exec(QStringLiteral("update t set qty = 99 where code = 2"));
    QVERIFY(m_api.SafePost(&q));
    QCOMPARE(m_db->select("select name, qty from t where code = 2").value(0),
             (QStringList{QStringLiteral("mine"), QStringLiteral("99")}));
    QCOMPARE(q.fieldByName("QTY")->asInteger(), 99);

    // Another clerk changed the same column: refused, and both values live on.
    QVERIFY(q.locate("CODE", 3));
    q.ToDo = tsEdit;
    q.edit();
    q.fieldByName("NAME")->setValue(QStringLiteral("mine too"));
    m_db->exec(QStringLiteral("update t set name = 'theirs' where code = 3"));
    ui->expectError();
    QVERIFY(!m_api.SafePost(&q));
    QCOMPARE(ui->last().text, str("Ошибка сохранения"));
    QCOMPARE(ui->last().details, Query::changedByAnotherUserMessage());
    QCOMPARE(q.state(), DataSetState::Edit);
    QCOMPARE(q.fieldByName("NAME")->asString(), QStringLiteral("mine too"));
    QCOMPARE(m_db->scalar("select name from t where code = 3"), QStringLiteral("theirs"));
}

// SafePost on a new row posts it. A second new row with the same name is refused by the server,
// and the dataset stays in Insert.
void TestRamnex::safePostOfANewRowPostsIt() {
    ScriptedInteractionScope ui;
    TRQuery& q = *m_query;
    // append leaves CODE empty. Trigger t_bi fills it from t_gen on the server.
    q.ToDo = tsInsert;
    q.append();
    q.fieldByName("NAME")->setValue(QStringLiteral("new"));
    QVERIFY(m_api.SafePost(&q));
    QCOMPARE(q.state(), DataSetState::Browse);
    QCOMPARE(q.fieldByName("NAME")->asString(), QStringLiteral("new"));
    QCOMPARE(m_db->scalar("select count(*) from t where name = 'new'"), QStringLiteral("1"));

    // A name another row has: the server's refusal under the headline without "!".
    q.ToDo = tsInsert;
    q.append();
    q.fieldByName("NAME")->setValue(QStringLiteral("new"));
    ui->expectError();
    QVERIFY(!m_api.SafePost(&q));
    QCOMPARE(ui->last().text, str("Ошибка сохранения"));
    QCOMPARE(q.state(), DataSetState::Insert);
}

// -------------------------------------------------------- system parameters

void TestRamnex::systemParameters() {
    // GetReferParams reads the column named by its second argument from REFERS, for the row whose
    // REFIDENT equals the third, and puts the value as text into the fourth. It returns nothing.
    ScriptedInteractionScope ui;
    const QString val = QStringLiteral("VAL");
    QString result = QStringLiteral("old");

    const QString archive = QStringLiteral("ARCHIVE_PATH");
    // VAL gives the string, and NUM gives the integer 12 as the text "12".
    m_api.GetReferParams(handle(), &val, &archive, &result);
    QCOMPARE(result, QStringLiteral("/srv/archive"));
    const QString num = QStringLiteral("NUM");
    m_api.GetReferParams(handle(), &num, &archive, &result);
    QCOMPARE(result, QStringLiteral("12"));

    // An identifier containing an apostrophe still finds its row.
    const QString obrien = QStringLiteral("O'Brien");
    m_api.GetReferParams(handle(), &val, &obrien, &result);
    QCOMPARE(result, str("найден"));

    // No row: told, and the result is empty.
    const QString missing = QStringLiteral("MISSING");
    // When no row matches, one message is shown with an empty detail, and the result is cleared.
    ui->expectError();
    m_api.GetReferParams(handle(), &val, &missing, &result);
    QCOMPARE(result, QString());
    QCOMPARE(ui->last().text, str("Отсутствует параметр системы"));
    QCOMPARE(ui->last().details, QString());

    // A column the table lacks: empty, and nothing is said.
    const QString nope = QStringLiteral("NOPE");
    // Reset to a non-empty value first, so the check proves the unknown column cleared it.
    result = QStringLiteral("old");
    m_api.GetReferParams(handle(), &nope, &archive, &result);
    QCOMPARE(result, QString());

    // A long value comes cut to a short string.
    m_db->exec(QStringLiteral("update refers set val = '") + QString(300, u'я') +
               QStringLiteral("' where refident = 'ARCHIVE_PATH'"));
    m_api.GetReferParams(handle(), &val, &archive, &result);
    QCOMPARE(result, QString(255, u'я'));

    // GetJournalParams does the same lookup over JOURNALS by JIDENT. A missing identifier again
    // clears the result and shows a message.
    const QString title = QStringLiteral("TITLE"), j1 = QStringLiteral("J1");
    m_api.GetJournalParams(handle(), &title, &j1, &result);
    QCOMPARE(result, str("Журнал выдачи"));
    ui->expectError();
    m_api.GetJournalParams(handle(), &title, &missing, &result);
    QCOMPARE(result, QString());

    // The host's connection is still its own.
    QVERIFY(m_host->isConnected());
    QCOMPARE(m_host->tableNames().contains(QStringLiteral("REFERS")), true);
}

// ------------------------------------------------------------------- search

void TestRamnex::search_data() {
    // Each row starts on startCode, searches one field for a text, and names the code the cursor
    // must end on.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromStart");
    QTest::addColumn<int>("startCode");
    QTest::addColumn<int>("foundCode"); // where the cursor ends
    QTest::addColumn<bool>("refused");  // the text is no value of the field's kind

    // Searching from the start, "иван" matches code 1, whose name is in upper case, even though
    // the cursor starts on code 4.
    QTest::newRow("lower case finds upper") << "NAME" << str("иван") << true << 4 << 1 << false;
    // Without fromStart the search begins after the current row, so starting on code 1 it finds
    // code 3.
    QTest::newRow("repeated finds the next") << "NAME" << str("иван") << false << 1 << 3 << false;
    QTest::newRow("after the last match stays") << "NAME" << str("иван") << false << 3 << 3 << false;
    // A text no row has leaves the cursor where it was, and no message is expected.
    QTest::newRow("no match stays") << "NAME" << str("Кузнецов") << true << 2 << 2 << false;
    QTest::newRow("integer") << "QTY"
                             << "3" << true << 4 << 2 << false;
    QTest::newRow("small integer") << "SMALLV"
                                   << "4" << true << 1 << 4 << false;
    // The text uses the Russian decimal comma: 0,5 matches price 0.5 on code 3.
    QTest::newRow("float") << "PRICE"
                           << "0,5" << true << 1 << 3 << false;
    QTest::newRow("numeric") << "SUMMA"
                             << "100" << true << 1 << 2 << false;
    QTest::newRow("date") << "DAY_D"
                          << "29.02.2020" << true << 1 << 3 << false;
    // A date alone matches the timestamp 2001-01-01 00:00:00 on code 2.
    QTest::newRow("date and time") << "MOMENT"
                                   << "01.01.2001" << true << 4 << 2 << false;
    // A text that does not convert to the field's type shows a message, and the cursor stays on
    // the starting row.
    QTest::newRow("text on an integer") << "QTY"
                                        << "abc" << true << 2 << 2 << true;
    QTest::newRow("text on a date") << "DAY_D"
                                    << "abc" << false << 1 << 1 << true;
}

// Runs Search against a grid bound to m_source. It then checks the row reached, the controls and
// the message, and makes two calls that must change nothing.
void TestRamnex::search() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, fromStart);
    QFETCH(int, startCode);
    QFETCH(int, foundCode);
    QFETCH(bool, refused);
    ScriptedInteractionScope ui;
    platform::widgets::DBGrid grid;
    grid.setDataSource(m_source.get());
    // Search takes the address of a variable holding the grid pointer, so one is made here.
    platform::widgets::DBGrid* gridVariable = &grid;
    QVERIFY(m_query->locate("CODE", startCode));
    if (refused)
        ui->expectError();
    m_api.Search(fromStart, &gridVariable, m_query->fieldByName(field), &text);
    QCOMPARE(m_query->fieldByName("CODE")->asInteger(), foundCode);
    QVERIFY(!m_query->controlsDisabled());
    if (refused) {
        // The conversion's own text is the headline.
        QVERIFY(ui->last().text.contains(QStringLiteral("abc")));
    }
    // Nothing happens without a text, a field or a browsing source.
    const QString none;
    // An empty text and a null field are both ignored, so the cursor is still on foundCode
    // afterwards.
    m_api.Search(true, &gridVariable, m_query->fieldByName(field), &none);
    m_api.Search(true, &gridVariable, nullptr, &text);
    QCOMPARE(m_query->fieldByName("CODE")->asInteger(), foundCode);
}

// --------------------------------------------------------------------- sums

void TestRamnex::sums_data() {
    // Sums over the four seeded rows. A NULL is skipped, and "marked" means SELECTED is not null
    // (codes 1, 3 and 4).
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("markedOnly");
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("text");

    // QTY: 7 + 3 + 7 + (-1) = 16, written with two decimals and a decimal comma.
    QTest::newRow("integer") << "QTY" << false << 16.0 << "16,00";
    QTest::newRow("small integer") << "SMALLV" << false << 10.0 << "10,00";
    // PRICE: 2.5 + 10.25 + 0.5 = 13.25. The NULL price of code 4 adds nothing.
    QTest::newRow("float") << "PRICE" << false << 13.25 << "13,25";
    // SUMMA: 1234567.89 + 100.00 + 0.11 - 50.00 = 1234618.00, with the thousands grouped.
    QTest::newRow("numeric") << "SUMMA" << false << 1234618.0 << ruSum("1 234 618,00");
    // Marked SUMMA leaves out code 2: 1234567.89 + 0.11 - 50.00 = 1234518.00. Marked QTY: 7 + 7 -
    // 1 = 13.
    QTest::newRow("numeric, marked") << "SUMMA" << true << 1234518.0 << ruSum("1 234 518,00");
    QTest::newRow("integer, marked") << "QTY" << true << 13.0 << "13,00";
}

// GetSelectedSum_1 and GetColumnSum share one signature, so one pointer serves both rows.
void TestRamnex::sums() {
    QFETCH(QString, field);
    QFETCH(bool, markedOnly);
    QFETCH(double, sum);
    QFETCH(QString, text);
    ScriptedInteractionScope ui;
    QVERIFY(m_query->locate("CODE", 3));
    // got starts at -1 so that an export which never writes it fails the comparison.
    double got = -1;
    QString gotText;
    auto fn = markedOnly ? m_api.GetSelectedSum_1 : m_api.GetColumnSum;
    QVERIFY(fn(m_source.get(), &field, &got, &gotText));
    QCOMPARE(got, sum);
    QCOMPARE(gotText, text);
    // Back on the row it started on, controls alive.
    QCOMPARE(m_query->fieldByName("CODE")->asInteger(), 3);
    QVERIFY(!m_query->controlsDisabled());
}

// GetSelectedSum ignores its field argument and sums SUMMA over the marked rows, split into two
// totals by DEBCRED.
void TestRamnex::selectedSumSplitsBySide() {
    ScriptedInteractionScope ui;
    double first = -1, second = -1;
    QString text;
    const QString ignored = QStringLiteral("whatever");
    QVERIFY(m_api.GetSelectedSum(m_source.get(), &ignored, &first, &text, &second));
    // Marked rows: 1 ("П", 1 234 567,89), 3 (other side, 0,11), 4 ("+", -50).
    QCOMPARE(first, 1234517.89);
    QCOMPARE(second, 0.11);
    QCOMPARE(text, ruSum("1 234 517,89;0,11"));
}

// Each refusal returns false. Where it is checked, the sum is zeroed and the text cleared.
void TestRamnex::sumRefusals() {
    ScriptedInteractionScope ui;
    double sum = -1;
    QString text = QStringLiteral("old");
    const QString name = QStringLiteral("NAME"), qty = QStringLiteral("QTY");
    // A text column.
    QVERIFY(!m_api.GetColumnSum(m_source.get(), &name, &sum, &text));
    QCOMPARE(sum, 0.0);
    QCOMPARE(text, QString());
    // Editing.
    m_query->ToDo = tsEdit;
    m_query->edit();
    QVERIFY(!m_api.GetColumnSum(m_source.get(), &qty, &sum, &text));
    double second = -1;
    QVERIFY(!m_api.GetSelectedSum(m_source.get(), &qty, &sum, &text, &second));
    QCOMPARE(second, 0.0);
    m_query->ToDo = tsCancel;
    m_query->cancel();
    // A field the dataset lacks: its own text is the headline, nothing else happens.
    const QString nope = QStringLiteral("NOPE");
    // An unknown field shows one message whose headline contains the field name.
    ui->expectError();
    QVERIFY(!m_api.GetColumnSum(m_source.get(), &nope, &sum, &text));
    QVERIFY(ui->last().text.contains(nope));
    // Without SELECTED there is nothing marked to add.
    auto plain = std::make_unique<TRQuery>(m_host.get());
    plain->setSql(QStringLiteral("SELECT CODE, QTY FROM T"));
    plain->open();
    DataSource source(plain.get());
    QVERIFY(!m_api.GetSelectedSum_1(&source, &qty, &sum, &text));
    QVERIFY(m_api.GetColumnSum(&source, &qty, &sum, &text));
    QCOMPARE(sum, 16.0);
}

// -------------------------------------------------------------------- marks

void TestRamnex::marks() {
    // SelectRecords and UnSelectRecords take the connection, table, key column, a set number and a
    // condition. They add or remove MARCED_RECORDS rows for the keys that match.
    ScriptedInteractionScope ui;
    const QString table = QStringLiteral("T"), key = QStringLiteral("CODE");
    const QString orCondition = QStringLiteral("QTY = 7 OR QTY = 3");
    const QString none;
    // Lists the marked codes of one set in ascending order, comma-separated. An empty set gives an
    // empty string.
    auto marksOf = [&](int set) {
        return m_db->scalar(QStringLiteral("select list(record_code, ',') from (select record_code from "
                                           "marced_records where session_code = %1 order by record_code)")
                                .arg(set));
    };

    // An OR condition marks only its rows, and twice marks nothing twice.
    QVERIFY(m_api.SelectRecords(handle(), &table, &key, 1, &orCondition));
    // The second identical call adds no duplicates: set 1 still holds codes 1, 2 and 3 (qty 7 or
    // 3), each with copy_code 1.
    QVERIFY(m_api.SelectRecords(handle(), &table, &key, 1, &orCondition));
    QCOMPARE(marksOf(1), QStringLiteral("1,2,3"));
    QCOMPARE(m_db->scalar("select count(*) from marced_records where copy_code = 1"), QStringLiteral("3"));
    // A condition ending in a line comment keeps the statement whole.
    const QString commented = QStringLiteral("QTY = -1 -- the kept one");
    // The condition ends in a line comment and still marks code 4 alone. An empty condition then
    // marks every row, without a second mark for 4.
    QVERIFY(m_api.SelectRecords(handle(), &table, &key, 2, &commented));
    QCOMPARE(marksOf(2), QStringLiteral("4"));
    QVERIFY(m_api.SelectRecords(handle(), &table, &key, 2, &none));
    QCOMPARE(marksOf(2), QStringLiteral("1,2,3,4"));

    // Unmarking by a condition, then all of a set; the other set stays.
    const QString one = QStringLiteral("CODE = 1");
    // Removing CODE = 1 from set 2 leaves 2, 3 and 4. An empty condition clears set 1 entirely and
    // leaves set 2 alone.
    QVERIFY(m_api.UnSelectRecords(handle(), &table, &key, 2, &one));
    QCOMPARE(marksOf(2), QStringLiteral("2,3,4"));
    QVERIFY(m_api.UnSelectRecords(handle(), &table, &key, 1, &none));
    QCOMPARE(marksOf(1), QString());
    QCOMPARE(marksOf(2), QStringLiteral("2,3,4"));

    // The server's refusal comes under the export's headline.
    const QString badColumn = QStringLiteral("NO_SUCH_COLUMN = 1");
    // The two chained expectError calls allow one message per export call below.
    ui->expectError().expectError();
    QVERIFY(!m_api.SelectRecords(handle(), &table, &key, 3, &badColumn));
    QCOMPARE(ui->last().text, str("Ошибка выполнения отметок!"));
    QVERIFY(!m_api.UnSelectRecords(handle(), &table, &key, 2, &badColumn));
    QCOMPARE(ui->last().text, str("Ошибка удаления отметок!"));
    QVERIFY(!ui->last().details.isEmpty());
    // The failed unmark changed nothing, and the host's connection is still open.
    QCOMPARE(marksOf(2), QStringLiteral("2,3,4"));
    QVERIFY(m_host->isConnected());
}

// Each row is either a condition or a table or key text that must be refused before any marks
// change.
void TestRamnex::marksRefuseUnsoundText_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("badCondition"); // else a bad name

    // The condition tries to close the sub-select it is placed in and widen it.
    QTest::newRow("closes the sub-select") << "T"
                                           << "CODE"
                                           << "1=1) OR (1=1" << true;
    QTest::newRow("opens a parenthesis") << "T"
                                         << "CODE"
                                         << "(QTY = 1" << true;
    QTest::newRow("unclosed literal") << "T"
                                      << "CODE"
                                      << "NAME = 'x" << true;
    QTest::newRow("unclosed comment") << "T"
                                      << "CODE"
                                      << "QTY = 1 /* " << true;
    QTest::newRow("unclosed quoted name") << "T"
                                          << "CODE"
                                          << "\"QTY = 1" << true;
    // A table text carrying a second statement, a key carrying an expression, and an empty table
    // are all refused as bad names.
    QTest::newRow("table with a statement") << "T; DELETE FROM MARCED_RECORDS"
                                            << "CODE"
                                            << "" << false;
    QTest::newRow("key with an expression") << "T"
                                            << "CODE) OR (1=1"
                                            << "" << false;
    QTest::newRow("empty table") << ""
                                 << "CODE"
                                 << "" << false;
}

// A mark for set 9 is put in place first. Both calls must fail, and the count of 1 shows that
// nothing was added or removed.
void TestRamnex::marksRefuseUnsoundText() {
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, condition);
    QFETCH(bool, badCondition);
    ScriptedInteractionScope ui;
    m_db->exec(QStringLiteral("insert into marced_records values (9, 1, 1)"));
    // Two messages are allowed: one for the mark call and one for the unmark call.
    ui->expectError().expectError();
    QVERIFY(!m_api.SelectRecords(handle(), &table, &key, 1, &condition));
    QCOMPARE(ui->last().text, str("Ошибка выполнения отметок!"));
    // Only a bad condition has this fixed detail. Bad names are checked on the headline alone.
    if (badCondition)
        QCOMPARE(ui->last().details, str("Условие отбора составлено неверно"));
    QVERIFY(!m_api.UnSelectRecords(handle(), &table, &key, 9, &condition));
    QCOMPARE(ui->last().text, str("Ошибка удаления отметок!"));
    QCOMPARE(m_db->scalar("select count(*) from marced_records"), QStringLiteral("1"));
}

// ------------------------------------------------- statements and procedures

void TestRamnex::runSqlText() {
    // RunSqlText runs one statement on the given connection and returns whether it succeeded. A
    // failure shows the server's text as the detail.
    ScriptedInteractionScope ui;
    const QString update = QStringLiteral("update t set qty = 0 where code = 1");
    QVERIFY(m_api.RunSqlText(handle(), &update));
    QCOMPARE(m_db->scalar("select qty from t where code = 1"), QStringLiteral("0"));
    const QString bad = QStringLiteral("update no_such_table set x = 1");
    ui->expectError();
    QVERIFY(!m_api.RunSqlText(handle(), &bad));
    QCOMPARE(ui->last().text, str("Ошибка выполнения запроса"));
    QVERIFY(!ui->last().details.isEmpty());
    // No connection is an error shown, not a crash.
    ui->expectError();
    QVERIFY(!m_api.RunSqlText(nullptr, &update));
}

// RunProcedure runs a procedure by name and returns its first output as an int, or 0.
void TestRamnex::procedures() {
    ScriptedInteractionScope ui;
    const QString count = QStringLiteral("P_COUNT"), text = QStringLiteral("P_STR"),
                  big = QStringLiteral("P_BIG"), store = QStringLiteral("p_store");
    // P_COUNT counts the four seeded rows.
    QCOMPARE(m_api.RunProcedure(handle(), &count, nullptr), 4);
    // The first parameter is a string.
    QCOMPARE(m_api.RunProcedure(handle(), &text, nullptr), 0);
    // An integer that an int cannot hold.
    QCOMPARE(m_api.RunProcedure(handle(), &big, nullptr), 0);
    // Inputs come first; unset, they are NULL.
    QCOMPARE(m_api.RunProcedure(handle(), &store, nullptr), 0);
    // p_store is accepted in lower case. Its seven inputs were not set, so the row it inserts has
    // NULL in S.
    QCOMPARE(m_db->scalar("select count(*) from stored where s is null"), QStringLiteral("1"));
    QVERIFY(ui->calls().isEmpty());

    // An unknown procedure returns 0 and shows the procedure's name, quoted, in the headline.
    const QString missing = QStringLiteral("NO_SUCH_PROC");
    ui->expectError();
    QCOMPARE(m_api.RunProcedure(handle(), &missing, nullptr), 0);
    QCOMPARE(ui->last().text, str("Ошибка выполнения stored procedure \"NO_SUCH_PROC\" !"));
    QVERIFY(!ui->last().details.isEmpty());
}

// RunProcByParams takes an array of QVariant and the index of its last value, not the count:
// size() - 1 passes all of them.
void TestRamnex::procByParamsTypes() {
    ScriptedInteractionScope ui;
    const QString store = QStringLiteral("P_STORE");
    // Reads the single row of STORED, with -99 or NULL in place of each missing value. f * 100
    // turns 12.5 into 1250 so the double compares as an integer.
    auto stored = [&] {
        return m_db
            ->select("select coalesce(s, 'NULL'), coalesce(i, -99), coalesce(b, -99), "
                     "coalesce(cast(f * 100 as integer), -99), coalesce(m, -99), "
                     "coalesce(cast(d as varchar(10)), 'NULL'), coalesce(cast(ts as varchar(24)), 'NULL') "
                     "from stored")
            .value(0);
    };
    // Every input of the kind it takes; one value more than inputs is ignored.
    const QVector<QVariant> typed{QVariant(str("Ёлка 'x'")),
                                  QVariant(short(5)),
                                  QVariant(qlonglong(5000000000LL)),
                                  QVariant(12.5),
                                  QVariant::fromValue(Decimal{123456, 2}),
                                  QVariant(QDate(1949, 5, 3)),
                                  QVariant(QDateTime(QDate(1949, 5, 3), QTime(10, 20, 30))),
                                  QVariant(QStringLiteral("extra"))};
    // 8 values, so the last index is 7, for P_STORE's 7 inputs. The eighth value, "extra", is not
    // used.
    QVERIFY(m_api.RunProcByParams(handle(), &store, typed.constData(), int(typed.size()) - 1));
    QCOMPARE(stored(), (QStringList{str("Ёлка 'x'"), "5", "5000000000", "1250", "1234.56", "1949-05-03",
                                    "1949-05-03 10:20:30.0000"}));

    // Values of the wrong kind leave their parameters NULL; a double goes
    // into the exact number, an integer does not.
    m_db->exec("delete from stored");
    // The types, in input order, are int, string, double, int, double, string and QDate. Only the
    // double for the numeric and the QDate for the timestamp are stored. The QDate becomes
    // midnight of that day.
    const QVector<QVariant> wrong{QVariant(42),
                                  QVariant(QStringLiteral("7")),
                                  QVariant(2.5),
                                  QVariant(7),
                                  QVariant(1.25),
                                  QVariant(str("03.05.1949")),
                                  QVariant(QDate(2020, 2, 29))};
    QVERIFY(m_api.RunProcByParams(handle(), &store, wrong.constData(), int(wrong.size()) - 1));
    QCOMPARE(stored(),
             (QStringList{"NULL", "-99", "-99", "-99", "1.25", "NULL", "2020-02-29 00:00:00.0000"}));
    // Values of the wrong type are dropped without any message.
    QVERIFY(ui->calls().isEmpty());
}

// Covers a short argument list, an unknown procedure, a procedure with no inputs, and a value the
// server rejects.
void TestRamnex::procByParamsRefusals() {
    ScriptedInteractionScope ui;
    const QString store = QStringLiteral("P_STORE"), missing = QStringLiteral("NO_SUCH_PROC");
    const QVector<QVariant> three{QVariant(QStringLiteral("a")), QVariant(1), QVariant(qlonglong(2))};
    // Too few values: refused before anything runs.
    ui->expectError();
    // Last index 2 means three values for seven inputs, so the call is refused before running. The
    // detail gives both counts.
    QVERIFY(!m_api.RunProcByParams(handle(), &store, three.constData(), 2));
    QCOMPARE(ui->last().text, str("Ошибка выполнения stored procedure \"P_STORE\" !"));
    QCOMPARE(ui->last().details, str("Процедуре нужно 7 значений, передано 3"));
    ui->expectError();
    // A null array with last index -1 counts as zero values, and STORED stays empty.
    QVERIFY(!m_api.RunProcByParams(handle(), &store, nullptr, -1));
    QCOMPARE(ui->last().details, str("Процедуре нужно 7 значений, передано 0"));
    QCOMPARE(m_db->scalar("select count(*) from stored"), QStringLiteral("0"));

    ui->expectError();
    // An unknown procedure has its own headline, which differs from the run-failure headline.
    QVERIFY(!m_api.RunProcByParams(handle(), &missing, three.constData(), 2));
    QCOMPARE(ui->last().text, str("Не найдена SP-Процедура NO_SUCH_PROC !"));

    // A procedure without inputs needs no values.
    const QString count = QStringLiteral("P_COUNT");
    // P_COUNT has no inputs, so zero values are enough.
    QVERIFY(m_api.RunProcByParams(handle(), &count, nullptr, -1));

    // A value the parameter cannot hold is the procedure's failure, told.
    m_db->exec("create table tiny (v smallint)");
    m_db->runScript(
        "set term ^ ;\ncreate procedure p_tiny (v smallint) as begin insert into tiny values (:v); "
        "end^\nset term ; ^\n");
    const QString tiny = QStringLiteral("P_TINY");
    // 100000 is outside smallint's range of -32768 to 32767. The server rejects it when the
    // procedure runs, and TINY stays empty.
    const QVector<QVariant> huge{QVariant(100000)};
    ui->expectError();
    QVERIFY(!m_api.RunProcByParams(handle(), &tiny, huge.constData(), 0));
    QCOMPARE(ui->last().text, str("Ошибка выполнения stored procedure \"P_TINY\" !"));
    QCOMPARE(m_db->scalar("select count(*) from tiny"), QStringLiteral("0"));
}

// ------------------------------------------------------------- the server

void TestRamnex::onTheServer() {
    // Runs only when the helper reports a test server. The local database built by init is
    // released first, and the same setup is repeated against a database on that server.
    if (TempDatabase::testServer().isEmpty())
        QSKIP("no test server (ARCHIVE_TEST_SERVER is not set)");
    cleanup();
    m_db = std::make_unique<TempDatabase>(QStringLiteral("ramnex.fdb"), TempDatabase::testServer());
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    m_db->runScript(QString::fromUtf8(kSchema));
    connectHost(*m_db);
    m_query = makeQuery();
    m_query->open();
    m_source = std::make_unique<DataSource>(m_query.get());
    ScriptedInteractionScope ui;

    // A clerk's edit written by SafePost, read by another connection.
    QVERIFY(m_query->locate("CODE", 2));
    // Edit through the export, a name with an apostrophe, and SafePost. The value is then read
    // back through the helper's own connection.
    QVERIFY(m_api.EditTrQuery(m_source.get()));
    m_query->fieldByName("NAME")->setValue(QStringLiteral("O'Brien"));
    QVERIFY(m_api.SafePost(m_query.get()));
    QCOMPARE(m_db->scalar("select name from t where code = 2"), QStringLiteral("O'Brien"));

    const QString table = QStringLiteral("T"), key = QStringLiteral("CODE"), cond = QStringLiteral("QTY = 7");
    // Marking QTY = 7 twice leaves 2 marks in set 5, for codes 1 and 3.
    QVERIFY(m_api.SelectRecords(handle(), &table, &key, 5, &cond));
    QVERIFY(m_api.SelectRecords(handle(), &table, &key, 5, &cond));
    QCOMPARE(m_db->scalar("select count(*) from marced_records where session_code = 5"), QStringLiteral("2"));

    const QString count = QStringLiteral("P_COUNT");
    QCOMPARE(m_api.RunProcedure(handle(), &count, nullptr), 4);
    QString result;
    const QString val = QStringLiteral("VAL"), obrien = QStringLiteral("O'Brien");
    m_api.GetReferParams(handle(), &val, &obrien, &result);
    QCOMPARE(result, str("найден"));

    // The row deleted by another user meanwhile.
    m_db->exec(QStringLiteral("delete from t where code = 3"));
    QVERIFY(m_query->locate("CODE", 3));
    QVERIFY(!m_api.ReOpenTrQuery(m_query.get()));
    QVERIFY(m_query->isActive());
    QVERIFY(m_host->isConnected());
    QVERIFY(ui->calls().isEmpty());
}

ARCHIVE_TEST_MAIN(TestRamnex)
#include "tst_ramnex.moc"
