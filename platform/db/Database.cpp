/*
 * Connects a Database to the server with the "NAME=value" parameters and keeps the attachment in a
 * shared_ptr, which other Database objects may share. It also tracks the datasets registered on
 * it, closing them or putting them back after a reconnect. Operations run through run()/watch(),
 * so an error that reports a lost connection sets m_lost. ensureConnected() then offers the
 * reconnect handler once, guarded by m_reconnecting. reconnect() attaches again and calls
 * resumeAfterReconnect() on each dataset in registration order. The primary-key and column-storage
 * caches belong to one attachment and are cleared whenever it changes.
 */
#include "db/Database.h"

#include "db/DataSet.h"
#include "db/FbStatement.h"
#include "db/FbStatus.h"

#include <firebird/Interface.h>

#include <QPointer>

namespace platform::db {

Database::Database(QObject* parent)
    : QObject(parent) {}

Database::~Database() {
    closeDataSets();
    m_attachment.reset();
}

std::exception_ptr Database::closeDataSets() {
    std::exception_ptr failure;
    // Iterates a copy, so a dataset that unregisters itself or others while closing does not
    // disturb the loop.
    const auto dataSets = m_dataSets;
    for (DataSet* ds : dataSets) {
        try {
            ds->close();
        } catch (...) {
            // Only the first failure is kept; every dataset is still closed and released.
            if (!failure)
                failure = std::current_exception();
        }
        // A dataset whose close was refused must not keep a cursor of an
        // attachment that goes now: using it afterwards would crash.
        ds->releaseCursor();
    }
    return failure;
}

QString Database::param(const QString& name) const {
    for (const QString& p : m_params) {
        const int eq = p.indexOf(u'=');
        // eq > 0 skips entries without "=" or with an empty name. Only the name is trimmed and the
        // first match wins: "user name = SYSDBA" returns " SYSDBA" for "USER NAME", leading space
        // kept.
        if (eq > 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1);
    }
    return QString();
}

void Database::open() {
    if (isConnected())
        return;
    ConnectParams cp;
    // Only the server name is trimmed; user, password and role are passed exactly as written.
    cp.database = param(QStringLiteral("SERVER NAME")).trimmed();
    cp.user = param(QStringLiteral("USER NAME"));
    cp.password = param(QStringLiteral("PASSWORD"));
    cp.role = param(QStringLiteral("ROLE NAME"));
    // The connection always speaks UTF8; the language driver of the old
    // parameter lists names the database's own code page and is not needed.
    if (cp.database.isEmpty())
        throw DatabaseError(QStringLiteral("Не указан путь к базе данных"));
    // Attaching happens before the old attachment is released, so a failed attach throws with the
    // previous attachment and m_lost unchanged.
    auto attachment = FbAttachment::attach(cp);
    attachment->setLockTimeout(m_lockTimeout);
    // A connection found lost goes now; its datasets let go of their cursors first.
    if (m_attachment) {
        for (DataSet* ds : m_dataSets)
            ds->releaseCursor();
        // Quiet: a lost attachment usually fails to detach, and that failure must not stop the new
        // connection.
        releaseAttachment(true);
    }
    m_attachment = std::move(attachment);
    m_lost = false;
    // Cached keys and column storage belonged to the previous attachment.
    m_keys.clear();
    m_storage.clear();
    Q_EMIT connectedChanged(true);
}

void Database::releaseAttachment(bool quiet) {
    // Moving out first leaves m_attachment null even if detach() throws.
    std::shared_ptr<FbAttachment> attachment = std::move(m_attachment);
    m_keys.clear();
    m_storage.clear();
    // Detach only when no other component shares the connection.
    if (!attachment || attachment.use_count() > 1)
        return;
    try {
        attachment->detach();
    } catch (const DatabaseError&) {
        // detach() let the attachment go all the same.
        if (!quiet)
            throw;
    }
}

void Database::close() {
    if (!m_attachment) {
        m_lost = false;
        return;
    }
    // Every dataset is closed and the attachment released whatever fails on
    // the way; on a lost connection nothing of it is an error.
    std::exception_ptr failure = closeDataSets();
    // Read before releasing: a lost connection detaches quietly and its dataset failures are
    // dropped rather than rethrown.
    const bool lost = m_lost;
    try {
        releaseAttachment(lost);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    m_lost = false;
    // Emitted even when a failure is about to be rethrown, since the attachment is gone either
    // way.
    Q_EMIT connectedChanged(false);
    if (failure && !lost)
        std::rethrow_exception(failure);
}

void Database::noteError(const DatabaseError& error) {
    // Only the first loss report flips the flag and emits the signal; errors without an attachment
    // are ignored.
    if (!m_lost && m_attachment && error.isConnectionLost()) {
        m_lost = true;
        Q_EMIT connectedChanged(false);
    }
}

void Database::ensureConnected() {
    if (!m_lost) {
        // A connection that was never opened or was closed is not offered to the handler;
        // checkConnected() throws.
        checkConnected();
        return;
    }
    // m_reconnecting stops recursion: an operation run from inside the handler or from reconnect()
    // on a still-lost connection falls through to the error instead of asking again.
    if (m_reconnectHandler && !m_reconnecting) {
        m_reconnecting = true;
        bool restored = false;
        try {
            restored = m_reconnectHandler(*this);
        } catch (...) {
            m_reconnecting = false;
            throw;
        }
        m_reconnecting = false;
        // A handler that returns true but leaves the connection unusable still ends in the
        // connection-lost error.
        if (restored && isConnected())
            return;
    }
    throw DatabaseError::connectionLost(QStringLiteral("Соединение с базой данных потеряно."));
}

bool Database::ping() {
    if (!isConnected())
        return false;
    try {
        watch([&] {
            fb::Status st;
            handle()->ping(&st);
            st.ok();
        });
    } catch (const DatabaseError&) {
        // Any other DatabaseError means the server answered, so ping counts as success unless the
        // error marked the connection lost.
        return !m_lost;
    }
    return true;
}

void Database::reconnect() {
    // Restored on every exit, so a reconnect() called from within the reconnect handler keeps the
    // handler's guard set.
    const bool wasReconnecting = m_reconnecting;
    m_reconnecting = true;
    try {
        // With no attachment at all (never opened, or closed), reconnect() opens one and resumes
        // the datasets.
        if (m_attachment && !m_lost) {
            // Healthy: nothing to restore.
            m_reconnecting = wasReconnecting;
            return;
        }
        open();
        // Masters were registered before their details, so they come back first.
        QList<QPointer<DataSet>> dataSets;
        for (DataSet* ds : m_dataSets)
            dataSets << ds;
        std::exception_ptr failure;
        for (const QPointer<DataSet>& ds : dataSets) {
            if (!ds || !m_dataSets.contains(ds.data()))
                continue;
            try {
                ds->resumeAfterReconnect();
            } catch (const Abort&) {
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        m_reconnecting = wasReconnecting;
        if (failure)
            std::rethrow_exception(failure);
    } catch (...) {
        m_reconnecting = wasReconnecting;
        throw;
    }
}

void Database::shareConnection(const Database& other) {
    // Checked first, so a disconnected source leaves this connection untouched.
    other.checkConnected();
    close();
    // The shared attachment is detached only by the last Database that releases it (see
    // releaseAttachment).
    m_attachment = other.m_attachment;
    Q_EMIT connectedChanged(true);
}

void Database::adoptHandle(Firebird::IAttachment* handle) {
    close();
    auto attachment = FbAttachment::adopt(handle);
    attachment->setLockTimeout(m_lockTimeout);
    m_attachment = std::move(attachment);
    Q_EMIT connectedChanged(true);
}

Firebird::IAttachment* Database::handle() const {
    return m_attachment ? m_attachment->handle() : nullptr;
}

void Database::setLockTimeout(int seconds) {
    m_lockTimeout = seconds;
    if (m_attachment)
        m_attachment->setLockTimeout(seconds);
}

void Database::checkConnected() const {
    if (!isConnected())
        throw DatabaseError(QStringLiteral("База данных не подключена"));
}

int Database::execute(const QString& sql, const QVector<QVariant>& params, QVector<QVariant>* outputs) {
    // run(): a lost connection is offered for restoring first, and a lost-connection error from
    // the statement marks it.
    return run([&] {
        auto tra = std::make_unique<FbTransaction>(handle(), TransactionKind::ReadWrite, m_lockTimeout);
        FbStatement stmt(handle(), tra->handle(), sql);
        const int rows = stmt.execute(tra->handle(), params, outputs);
        tra->commit();
        return rows;
    });
}

QStringList Database::tableNames() {
    return run([&] {
        QStringList names;
        // trim() removes the CHAR padding of system names. A null system flag counts as a user
        // table, and views are left out by their non-null BLR.
        for (const QStringList& row : m_attachment->selectText(
                 QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null "
                                "order by rdb$relation_name")))
            names << row.value(0);
        return names;
    });
}

QStringList Database::primaryKey(const QString& table) {
    // The connection is checked before the cache, so even a cached key needs a live or restored
    // connection.
    ensureConnected();
    const auto found = m_keys.constFind(table);
    if (found != m_keys.constEnd())
        return *found;
    return watch([&] { return readPrimaryKey(table); });
}

QStringList Database::readPrimaryKey(const QString& table) {
    // Lock timeout 0 on a read-only transaction. An empty key is cached too, so a table without
    // one is not queried again.
    auto tra = std::make_unique<FbTransaction>(handle(), TransactionKind::ReadOnly, 0);
    FbStatement stmt(handle(), tra->handle(),
                     QStringLiteral("select s.rdb$field_name from rdb$relation_constraints c "
                                    "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                                    "where c.rdb$relation_name = ? and c.rdb$constraint_type = 'PRIMARY KEY' "
                                    "order by s.rdb$field_position"));
    stmt.openCursor(tra->handle(), {table});
    QStringList key;
    QByteArray row;
    while (stmt.fetch(&row))
        key << stmt.codec().text(row, 0);
    stmt.closeCursor();
    tra->commit();
    m_keys.insert(table, key);
    return key;
}

QHash<QString, ColumnStorage> Database::columnStorage(const QString& table) {
    checkConnected();
    const auto found = m_storage.constFind(table);
    if (found != m_storage.constEnd())
        return *found;
    auto tra = std::make_unique<FbTransaction>(handle(), TransactionKind::ReadOnly, 0);
    FbStatement stmt(
        handle(), tra->handle(),
        QStringLiteral("select rf.rdb$field_name, f.rdb$character_set_id, f.rdb$character_length "
                       "from rdb$relation_fields rf "
                       "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                       "where rf.rdb$relation_name = ?"));
    stmt.openCursor(tra->handle(), {table});
    QHash<QString, ColumnStorage> columns;
    QByteArray row;
    while (stmt.fetch(&row)) {
        ColumnStorage c;
        const RowCodec& codec = stmt.codec();
        // Non-text columns have a null character set and keep charSet -1.
        if (!codec.isNull(row, 1))
            c.charSet = int(codec.value(row, 1).toLongLong());
        if (!codec.isNull(row, 2))
            c.charLength = int(codec.value(row, 2).toLongLong());
        // Field names come padded from a CHAR system column and are trimmed so lookups by plain
        // name match.
        columns.insert(codec.text(row, 0).trimmed(), c);
    }
    stmt.closeCursor();
    tra->commit();
    m_storage.insert(table, columns);
    return columns;
}

void Database::registerDataSet(DataSet* dataSet) {
    // Duplicates are ignored. Registration order is the order reconnect() resumes datasets in.
    if (!m_dataSets.contains(dataSet))
        m_dataSets << dataSet;
}

void Database::unregisterDataSet(DataSet* dataSet) {
    m_dataSets.removeAll(dataSet);
}

} // namespace platform::db
