/*
 * Builds the layer's exceptions and sorts database errors by the client library codes they carry.
 * isConnectionLost and isConflict scan every stored code, so a telling code later in the status
 * vector still counts. The single-code constructor stores no code for zero, which leaves the list
 * empty. abort() throws Abort, which derives from std::exception and not from Error.
 */
#include "db/Errors.h"

#include <ibase.h>

namespace platform::db {

Error::Error(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message) {}

DatabaseError::DatabaseError(const QString& message, int sqlCode, long gdsCode)
    : Error(message)
    , m_sqlCode(sqlCode) {
    // Zero means no code: gdsCode() then returns 0 through value(0) on the empty list.
    if (gdsCode != 0)
        m_gdsCodes << gdsCode;
}

DatabaseError::DatabaseError(const QString& message, int sqlCode, const QVector<long>& gdsCodes)
    : Error(message)
    , m_sqlCode(sqlCode)
    , m_gdsCodes(gdsCodes) {}

bool DatabaseError::isConnectionLost() const {
    for (long code : m_gdsCodes) {
        switch (code) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_conn_lost:
        case isc_att_shutdown:
        case isc_shutdown:
        case isc_shutinprog:
        case isc_bad_db_handle:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool DatabaseError::isConflict() const {
    for (long code : m_gdsCodes) {
        switch (code) {
        case isc_deadlock:
        case isc_update_conflict:
        case isc_lock_conflict:
        case isc_lock_timeout:
        case isc_unique_key_violation:
        case isc_no_dup:
            return true;
        default:
            break;
        }
    }
    return false;
}

DatabaseError DatabaseError::connectionLost(const QString& message) {
    // It carries a code that isConnectionLost recognises, so callers can test it like a lost
    // connection reported by the server.
    return DatabaseError(message, -902, QVector<long>{isc_lost_db_connection});
}

const char* Abort::what() const noexcept {
    return "operation aborted";
}

void abort() {
    throw Abort();
}

} // namespace platform::db
