#pragma once

// A database connection as the program sees it: a parameter list in the
// form "NAME=value" ("SERVER NAME=", "USER NAME=", "PASSWORD=",
// "LANGDRIVER="), connect and disconnect, the names of the user tables,
// direct execution of statements, and the datasets that use it.

#include "PlatformExport.h"
#include "db/FbClient.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>

namespace platform::db {

class DataSet;

// How a column of a table keeps its values, as the system tables define it.
struct ColumnStorage {
    int charSet = -1;   // CharSetId of a text column; -1 for other columns
    int charLength = 0; // characters of a CHAR or VARCHAR column (bytes for NONE, OCTETS); 0 otherwise
};

class PLATFORM_EXPORT Database : public QObject {
    Q_OBJECT

public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    QStringList params() const { return m_params; }
    void setParams(const QStringList& params) { m_params = params; }
    // The value of "NAME=value" in the parameter list (names without regard to case).
    QString param(const QString& name) const;
    // Connections never ask for a login: the parameters say everything.
    bool loginPrompt() const { return false; }

    // Connects with the parameters; throws DatabaseError with the server's message.
    void open();
    // Closes every dataset on the connection, then disconnects. The
    // attachment is released even when a dataset or the server fails (a
    // lost connection closes without an error); an error of a healthy
    // connection is thrown after that.
    void close();
    // Connected, and the connection has not been found lost.
    bool isConnected() const { return m_attachment && m_attachment->isAttached() && !m_lost; }
    void setConnected(bool connected) { connected ? open() : close(); }

    // --- a lost connection
    // An operation failed because the connection is gone (network, server
    // shut down, attachment ended by an administrator). Nothing works on it
    // until reconnect(); the next operation asks the reconnect handler.
    bool isConnectionLost() const { return m_lost; }
    // Marks the connection lost when `error` says so; called by the layer
    // for every error of the client library.
    void noteError(const DatabaseError& error);
    // Attaches again with the same parameters, then puts every open dataset
    // back on its rows: a browsing dataset is read again and returns to its
    // current row (by key where it has one); a dataset in edit or insert
    // state keeps its buffer for the pending post. Throws when attaching fails.
    void reconnect();
    // Asked before an operation on a lost connection; returns whether the
    // connection was restored (typically: asks the user, reconnects). Without
    // a handler, or when it returns false, the operation fails with an error
    // that says the connection is lost.
    using ReconnectHandler = std::function<bool(Database&)>;
    void setReconnectHandler(ReconnectHandler handler) { m_reconnectHandler = std::move(handler); }
    // Before an operation: a lost connection is offered to the reconnect handler.
    void ensureConnected();
    // Whether the server still answers on this connection; one that does
    // not is marked lost. Does not offer to reconnect.
    bool ping();

    // Runs one operation of the layer on this connection: a lost connection
    // is offered to be restored first, and an error that tells of a lost
    // connection marks it.
    template <class Operation>
    auto run(Operation&& operation) -> decltype(operation()) {
        ensureConnected();
        return watch(std::forward<Operation>(operation));
    }
    // The same without the offer (for reading on and closing a cursor).
    template <class Operation>
    auto watch(Operation&& operation) -> decltype(operation()) {
        try {
            return operation();
        } catch (const DatabaseError& e) {
            noteError(e);
            throw;
        }
    }

    // The connection of another component in this process: this object
    // works on it without connecting or detaching itself.
    void shareConnection(const Database& other);
    // The same for a bare client-library handle of a host program.
    void adoptHandle(Firebird::IAttachment* handle);
    // The client-library handle (null when not connected).
    Firebird::IAttachment* handle() const;
    FbAttachment* attachment() const { return m_attachment.get(); }

    // Seconds a statement or a post waits for a row locked by another user.
    int lockTimeout() const { return m_lockTimeout; }
    void setLockTimeout(int seconds);

    // Names of the user tables (system tables and views left out), sorted.
    QStringList tableNames();
    // Runs one statement with positional parameters ("?") in its own
    // transaction, committed at once. Returns the number of rows changed;
    // `outputs` (when given) receives the values of a RETURNING clause.
    int execute(const QString& sql, const QVector<QVariant>& params = {},
                QVector<QVariant>* outputs = nullptr);

    // The primary-key columns of a table (empty when it has none); cached.
    QStringList primaryKey(const QString& table);
    // The columns of a table (or view) by name with their character set and
    // length; empty for an unknown table. Read once per table and connection.
    QHash<QString, ColumnStorage> columnStorage(const QString& table);

    // Called by datasets.
    void registerDataSet(DataSet* dataSet);
    void unregisterDataSet(DataSet* dataSet);
    void checkConnected() const;
    const QList<DataSet*>& dataSets() const { return m_dataSets; }

Q_SIGNALS:
    void connectedChanged(bool connected);

private:
    void releaseAttachment(bool quiet);
    // Closes every dataset; a dataset that refuses still lets its cursor go.
    std::exception_ptr closeDataSets();
    QStringList readPrimaryKey(const QString& table);

    QStringList m_params;
    std::shared_ptr<FbAttachment> m_attachment;
    bool m_lost = false;
    bool m_reconnecting = false;
    ReconnectHandler m_reconnectHandler;
    int m_lockTimeout = 10;
    QList<DataSet*> m_dataSets;
    QHash<QString, QStringList> m_keys;
    // columnStorage() of the tables read on this connection.
    QHash<QString, QHash<QString, ColumnStorage>> m_storage;
};

} // namespace platform::db
