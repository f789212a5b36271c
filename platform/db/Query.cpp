/*
 * Runs a parameterised SQL select through a Database and, when live requests are on, writes edits
 * back to the table behind the result. Each cursor opening makes its own read-only transaction and
 * statement, and they are committed and dropped once the last row has been fetched. For editing,
 * the first result column that comes from a table column picks the update table; its primary key
 * columns, when all of them are selected, identify a row, and otherwise every comparable column
 * does. Inserts into a numbered column go through insertNumbered, which makes posts to one table
 * wait for each other on a lock row and moves a taken number to the next free one. Table is a live
 * Query on SELECT * from one named table.
 */
#include "db/Query.h"

#include "db/Database.h"
#include "db/FbStatement.h"
#include "db/SqlLexer.h"

#include <QRegularExpression>

namespace platform::db {

// Doubles each embedded double quote and wraps the result in quotes, so my"col becomes "my""col";
// case is kept as given, so callers upper-case plain names themselves, as setTableName does.
QString quoteIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// Each parameter token becomes a positional ?; positions gets one name per occurrence in order,
// names each distinct name once; e.g. "A = :X OR B = :X" gives "A = ? OR B = ?", positions [X, X],
// names [X].
ParsedSql ParsedSql::parse(const QString& text) {
    ParsedSql parsed;
    parsed.sql.reserve(text.size());
    for (const sql::Token& t : sql::tokenize(text)) {
        if (t.kind == sql::TokenKind::Parameter) {
            const QString name = sql::parameterName(text, t);
            parsed.positions << name;
            if (!parsed.names.contains(name))
                parsed.names << name;
            parsed.sql += u'?';
        } else {
            parsed.sql += sql::tokenText(text, t);
        }
    }
    return parsed;
}

// ------------------------------------------------------------------- Query

Query::Query(QObject* parent)
    : DataSet(parent) {}

Query::Query(Database* database, QObject* parent)
    : DataSet(parent) {
    setDatabase(database);
}

Query::~Query() {
    // A query going away closes without its events: their handlers may
    // belong to objects that are already gone.
    beforeClose = nullptr;
    afterClose = nullptr;
    // An exception leaving a destructor would end the program, so any failure of close is dropped
    // here.
    try {
        close();
    } catch (...) {
    }
    if (m_database)
        m_database->unregisterDataSet(this);
}

// Closes first so an open cursor never outlives the database it came from; registration then moves
// from the old database to the new one.
void Query::setDatabase(Database* database) {
    if (m_database == database)
        return;
    close();
    if (m_database)
        m_database->unregisterDataSet(this);
    m_database = database;
    if (m_database)
        m_database->registerDataSet(this);
}

void Query::setSql(const QString& sql) {
    close();
    m_sql = sql;
    m_parsed = ParsedSql::parse(sql);
    // Params whose names survive the new SQL are moved over with their values, new names get fresh
    // Params, in the order of m_parsed.names; after the swap the old vector, with any dropped
    // Params, is destroyed at the end of this method.
    std::vector<std::unique_ptr<Param>> params;
    for (const QString& name : m_parsed.names) {
        std::unique_ptr<Param> p;
        for (auto& old : m_params)
            if (old && old->name() == name)
                p = std::move(old);
        if (!p)
            p = std::make_unique<Param>(name);
        params.push_back(std::move(p));
    }
    m_params.swap(params);
}

Param* Query::findParam(const QString& name) {
    // A quoted name is matched without its quotes, its case kept; an unquoted one is upper-cased,
    // so findParam("id") finds a parameter parsed as ID.
    const QString wanted = name.startsWith(u'"') ? name.mid(1, name.size() - 2) : name.toUpper();
    for (auto& p : m_params)
        if (p->name() == wanted)
            return p.get();
    return nullptr;
}

Param& Query::paramByName(const QString& name) {
    Param* p = findParam(name);
    if (!p)
        throw DataSetError(QStringLiteral("Параметр '%1' не найден").arg(name));
    return *p;
}

QVector<QVariant> Query::paramValues() const {
    // The positions hold the names as parsed (a quoted name without its
    // quotes), so they are matched as they are, not read as SQL again.
    QVector<QVariant> values;
    // One value per occurrence, so positions [X, X] yield X's value twice, matching the two ?
    // marks.
    for (const QString& name : m_parsed.positions) {
        for (const auto& p : m_params) {
            if (p->name() == name) {
                values << p->value();
                break;
            }
        }
    }
    return values;
}

bool Query::canModify() const {
    // Before opening, a live query counts as editable; once open, only if findUpdateTable found a
    // table.
    return m_requestLive && (!isActive() || !m_table.isEmpty());
}

QVector<Column> Query::openCursor() {
    if (!m_database)
        throw DataSetError(QStringLiteral("Набору данных не назначена база данных"));
    return m_database->run([&] {
        // Each opening replaces the previous transaction and statement; a statement that returns
        // no rows is refused before any cursor is opened.
        m_transaction = std::make_unique<FbTransaction>(m_database->handle(), TransactionKind::ReadOnly, 0);
        m_statement =
            std::make_unique<FbStatement>(m_database->handle(), m_transaction->handle(), m_parsed.sql);
        if (m_statement->kind() != StatementKind::Select &&
            m_statement->kind() != StatementKind::SelectForUpdate)
            throw DataSetError(QStringLiteral("Оператор не возвращает набор данных"));
        QVector<Column> columns = m_statement->outputColumns();
        // The character set of each text column of a table, which a UTF8
        // connection does not describe: fields refuse text it cannot hold.
        for (Column& c : columns) {
            const bool text =
                c.type == FieldType::String || c.type == FieldType::FixedChar || c.type == FieldType::Memo;
            if (text && !c.relation.isEmpty() && !c.field.isEmpty())
                c.charSet = m_database->columnStorage(c.relation).value(c.field).charSet;
        }
        m_statement->openCursor(m_transaction->handle(), paramValues());
        // Cleared on every opening so a table found for earlier SQL is not kept; it is looked up
        // again only for live queries.
        m_table.clear();
        m_keyColumns.clear();
        m_tableColumns.clear();
        if (m_requestLive)
            findUpdateTable(columns);
        return columns;
    });
}

bool Query::fetchRow(QByteArray* row) {
    if (!m_statement)
        return false;
    // fetch reports false when no row is left.
    if (m_database->watch([&] { return m_statement->fetch(row); }))
        return true;
    // The whole result is read: the browsing transaction is done.
    finishCursor();
    return false;
}

void Query::finishCursor() {
    // Moving the members out first leaves them null even if closing or committing throws, so a
    // second call does nothing.
    std::unique_ptr<FbStatement> statement = std::move(m_statement);
    std::unique_ptr<FbTransaction> transaction = std::move(m_transaction);
    if (statement)
        statement->closeCursor();
    statement.reset();
    if (!transaction)
        return;
    try {
        // Committing ends the read-only browsing transaction; only a lost-connection error is
        // swallowed, any other is rethrown.
        m_database->watch([&] { transaction->commit(); });
    } catch (const DatabaseError& e) {
        // A cursor of a lost connection is simply gone.
        if (!e.isConnectionLost())
            throw;
    }
}

void Query::closeCursor() {
    finishCursor();
}

QString Query::positionKey() const {
    // The key's result column names joined by ';', empty when no complete primary key was found.
    return m_keyColumns.join(u';');
}

// m_tableColumns lists every result column from the update table; m_keyColumns is set only when
// each primary key field is among them, e.g. key (ID, LINE) with only ID selected leaves it empty,
// and rows are then matched by all their values.
void Query::findUpdateTable(const QVector<Column>& columns) {
    for (const Column& c : columns) {
        if (!c.relation.isEmpty() && !c.field.isEmpty()) {
            m_table = c.relation;
            break;
        }
    }
    if (m_table.isEmpty())
        return;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].relation == m_table && !columns[i].field.isEmpty())
            m_tableColumns << i;
    const QStringList key = m_database->primaryKey(m_table);
    QStringList found;
    for (const QString& k : key)
        for (int i : m_tableColumns)
            if (columns[i].field == k) {
                found << columns[i].name;
                break;
            }
    if (!key.isEmpty() && found.size() == key.size())
        m_keyColumns = found;
}

// Returns the WHERE condition and appends its parameters to params in the order of their ? marks.
QString Query::whereKey(const QByteArray& old, QVector<QVariant>* params) const {
    QStringList conditions;
    const QVector<Column>& columns = codec().columns();
    if (!m_keyColumns.isEmpty()) {
        for (const QString& name : m_keyColumns) {
            for (int i : m_tableColumns) {
                if (columns[i].name != name)
                    continue;
                // A null key value becomes IS NULL with no parameter, since = never matches null.
                if (codec().isNull(old, i)) {
                    conditions << quoteIdentifier(columns[i].field) + QStringLiteral(" IS NULL");
                } else {
                    conditions << quoteIdentifier(columns[i].field) + QStringLiteral(" = ?");
                    *params << codec().value(old, i);
                }
            }
        }
        return conditions.join(QStringLiteral(" AND "));
    }
    // No primary key: the row is the one whose columns all hold the values read.
    for (int i : m_tableColumns) {
        const FieldType t = columns[i].type;
        if (t == FieldType::Memo || t == FieldType::Blob || t == FieldType::Unknown)
            continue;
        conditions << quoteIdentifier(columns[i].field) + QStringLiteral(" IS NOT DISTINCT FROM ?");
        *params << codec().value(old, i);
    }
    return conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ROWS 1");
}

QString Query::changedByAnotherUserMessage() {
    return QStringLiteral("Запись изменена другим пользователем. Обновите данные и повторите изменения.");
}

QString Query::deletedByAnotherUserMessage() {
    return QStringLiteral("Запись удалена другим пользователем. Обновите данные.");
}

// Case-insensitive match on the source field name; -1 when no column of the update table has it.
int Query::tableColumn(const QString& field) const {
    const QVector<Column>& columns = codec().columns();
    for (int i : m_tableColumns)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Query::writeRow(const QByteArray* old, QVector<QVariant>& values, const QVector<bool>& modified) {
    if (!canModify() || m_table.isEmpty())
        throw DataSetError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
    const QVector<Column>& columns = codec().columns();
    QStringList names;
    QVector<QVariant> params;
    QVector<int> written; // the result column of each parameter
    // Only modified columns of the update table are written; names, params and written stay in the
    // same order, one entry each.
    for (int i : m_tableColumns) {
        if (!modified.value(i))
            continue;
        names << quoteIdentifier(columns[i].field);
        params << values.value(i);
        written << i;
    }
    // A null old row means an insert.
    if (!old) {
        QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(m_table);
        if (names.isEmpty()) {
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                   marks.join(QStringLiteral(", ")) + u')';
        }
        // Numbering applies only when it is set, its column belongs to the update table, was
        // modified and holds a non-null value; otherwise the insert runs as it is.
        const int numberColumn = m_numbering.isSet() ? tableColumn(m_numbering.column) : -1;
        const int numberParam = written.indexOf(numberColumn);
        if (numberColumn >= 0 && numberParam >= 0 && !params[numberParam].isNull())
            insertNumbered(sql, params, numberParam, numberColumn, values);
        else
            m_database->execute(sql, params);
        return;
    }
    if (names.isEmpty())
        return; // nothing changed
    QStringList sets;
    for (const QString& n : names)
        sets << n + QStringLiteral(" = ?");
    // Key parameters follow the SET parameters, matching the order of ? marks in "SET ... WHERE
    // ...".
    QString where = whereKey(*old, &params);
    // The changed columns must still hold what this user read: a row another
    // user changed meanwhile is refused instead of overwritten.
    if (!m_keyColumns.isEmpty()) {
        for (int i : written) {
            where += QStringLiteral(" AND ") + quoteIdentifier(columns[i].field) +
                     QStringLiteral(" IS NOT DISTINCT FROM ?");
            params << codec().value(*old, i);
        }
    }
    const QString sql = QStringLiteral("UPDATE ") + quoteIdentifier(m_table) + QStringLiteral(" SET ") +
                        sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where;
    // Zero rows means the read row no longer matches: another user changed or deleted it.
    if (m_database->execute(sql, params) == 0)
        throw DatabaseError(changedByAnotherUserMessage());
}

void Query::removeRow(const QByteArray& old) {
    if (!canModify() || m_table.isEmpty())
        throw DataSetError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
    QVector<QVariant> params;
    const QString sql = QStringLiteral("DELETE FROM ") + quoteIdentifier(m_table) +
                        QStringLiteral(" WHERE ") + whereKey(old, &params);
    // Zero rows deleted means the row is already gone.
    if (m_database->execute(sql, params) == 0)
        throw DatabaseError(deletedByAnotherUserMessage());
}

namespace {

// The first column of the first row of a statement in `transaction`; null
// when there is no row.
QVariant scalarIn(Firebird::IAttachment* attachment, FbTransaction& transaction, const QString& sql,
                  const QVector<QVariant>& params) {
    // Runs in the caller's transaction, so its read sees that transaction's lock and writes.
    FbStatement stmt(attachment, transaction.handle(), sql);
    stmt.openCursor(transaction.handle(), params);
    QByteArray row;
    const QVariant value = stmt.fetch(&row) ? stmt.codec().value(row, 0) : QVariant();
    stmt.closeCursor();
    return value;
}

int executeIn(Firebird::IAttachment* attachment, FbTransaction& transaction, const QString& sql,
              const QVector<QVariant>& params) {
    FbStatement stmt(attachment, transaction.handle(), sql);
    return stmt.execute(transaction.handle(), params);
}

} // namespace

// Writes the row in its own read-write transaction, committed here. E.g. asked 5 while 5 exists
// and the largest is 12: given becomes 13, the row is stored with 13, values shows 13, and
// onNumberTaken reports 5 and 13.
void Query::insertNumbered(const QString& sql, QVector<QVariant>& params, int numberParam, int numberColumn,
                           QVector<QVariant>& values) {
    const QVector<Column>& columns = codec().columns();
    const QString table = quoteIdentifier(m_table);
    const QString number = quoteIdentifier(columns[numberColumn].field);
    // Numbers that run per year are compared within the row's year; a row
    // without a date has no year to be numbered in and is written as it is.
    QString within;
    QVector<QVariant> range;
    if (!m_numbering.yearColumn.isEmpty()) {
        const int dateColumn = tableColumn(m_numbering.yearColumn);
        const QVariant date = dateColumn >= 0 ? values.value(dateColumn) : QVariant();
        if (date.isNull()) {
            m_database->execute(sql, params);
            return;
        }
        // The range runs from 1 January of the row's year up to, but not including, 1 January of
        // the next year.
        const int year =
            date.userType() == QMetaType::QDateTime ? date.toDateTime().date().year() : date.toDate().year();
        const QString column = quoteIdentifier(columns[dateColumn].field);
        within =
            QStringLiteral(" AND ") + column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?");
        range << QDate(year, 1, 1) << QDate(year + 1, 1, 1);
    }
    const QString lockTable = quoteIdentifier(m_numbering.lockTable);
    // Raising TAKEN on the row named after the table locks that row until commit, so concurrent
    // posts to the same table wait; when no row exists yet it is inserted.
    const QString takeLock = QStringLiteral("UPDATE ") + lockTable +
                             QStringLiteral(" SET TAKEN = COALESCE(TAKEN, 0) + 1 WHERE NAME = ?");
    const QString addLock =
        QStringLiteral("INSERT INTO ") + lockTable + QStringLiteral(" (NAME, TAKEN) VALUES (?, 1)");
    const QString taken = QStringLiteral("SELECT FIRST 1 1 FROM ") + table + QStringLiteral(" WHERE ") +
                          number + QStringLiteral(" = ?") + within;
    // WHERE 1 = 1 gives the leading AND of the year condition something to attach to.
    const QString largest = QStringLiteral("SELECT MAX(") + number + QStringLiteral(") FROM ") + table +
                            (within.isEmpty() ? QString() : QStringLiteral(" WHERE 1 = 1") + within);

    const qint64 asked = params[numberParam].toLongLong();
    qint64 given = asked;
    bool lockTableMade = false;
    // Error -204 makes the lock table once and retries; conflicts retry until the 25th attempt,
    // then the error is rethrown. Each continue still advances attempt.
    for (int attempt = 1;; ++attempt) {
        try {
            m_database->run([&] {
                Firebird::IAttachment* att = m_database->handle();
                FbTransaction tra(att, TransactionKind::ReadWrite, m_database->lockTimeout());
                // Posts of new rows to this table wait here for one another.
                if (executeIn(att, tra, takeLock, {m_table}) == 0)
                    executeIn(att, tra, addLock, {m_table});
                // Reset on each attempt, since an earlier failed attempt may have changed it.
                given = asked;
                if (!scalarIn(att, tra, taken, QVector<QVariant>{asked} + range).isNull()) {
                    const QVariant top = scalarIn(att, tra, largest, range);
                    given = top.isNull() ? 1 : top.toLongLong() + 1;
                }
                QVector<QVariant> row = params;
                row[numberParam] = given;
                executeIn(att, tra, sql, row);
                tra.commit();
            });
            break;
        } catch (const DatabaseError& e) {
            // A database made before the lock rows existed gets their table once.
            if (!lockTableMade && e.sqlCode() == -204) {
                lockTableMade = true;
                try {
                    m_database->execute(
                        QStringLiteral("CREATE TABLE ") + lockTable +
                        QStringLiteral(" (NAME VARCHAR(63) NOT NULL PRIMARY KEY, TAKEN INTEGER)"));
                } catch (const DatabaseError&) {
                    // Another user made it meanwhile; a real failure shows on the next attempt.
                }
                continue;
            }
            // Another user's post held the lock row or took the number: try again.
            if (!e.isConflict() || attempt >= 25)
                throw;
        }
    }
    // The row buffer takes the number actually stored, converted to the column's type.
    values[numberColumn] = convertValue(given, columns[numberColumn].type, columns[numberColumn].scale);
    if (given != asked && onNumberTaken)
        onNumberTaken(*this, asked, given);
}

int Query::execSql() {
    if (!m_database)
        throw DataSetError(QStringLiteral("Набору данных не назначена база данных"));
    // The affected row count is kept for later reads as well as returned.
    m_rowsAffected = m_database->execute(m_parsed.sql, paramValues());
    return m_rowsAffected;
}

// ------------------------------------------------------------------- Table

Table::Table(QObject* parent)
    : Query(parent) {
    // A Table is always live, so its rows can be edited once it is open.
    setRequestLive(true);
}

Table::Table(Database* database, const QString& tableName, QObject* parent)
    : Query(database, parent) {
    setRequestLive(true);
    if (!tableName.isEmpty())
        setTableName(tableName);
}

void Table::setTableName(const QString& name) {
    m_tableName = name;
    // An unquoted name means what it means in SQL: upper case.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    // Plain names are upper-cased before quoting, e.g. orders becomes "ORDERS"; any other is
    // quoted as typed, keeping case and spaces. setSql closes the table first.
    const QString sqlName =
        plain.match(name).hasMatch() ? quoteIdentifier(name.toUpper()) : quoteIdentifier(name);
    setSql(QStringLiteral("SELECT * FROM ") + sqlName);
}

} // namespace platform::db
