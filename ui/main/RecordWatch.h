#pragma once

// Watches the current record of a master dataset for the main window's
// cascades: `onChange` runs once for each change of the current record of
// the open dataset (another row, the dataset read anew, new values after a
// post or cancel), never for the edit of a single field and never while the
// dataset is closed. The events of one reopening that comes back to the same
// record (a reopen, a relocation after a post) run it once: within one turn
// of the event loop a record whose key was already handled is not handled
// again.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace platform::db {
class DataSource;
class Field;
} // namespace platform::db

class TRecordWatch : public QObject {
    Q_OBJECT

public:
    TRecordWatch(platform::db::DataSource* source, const QString& keyField, std::function<void()> onChange,
                 QObject* parent = nullptr);

    // A suspended watch hears nothing (the window sets its lists up itself).
    void SetSuspended(bool suspended) { m_suspended = suspended; }
    // Forgets the record last handled, so that the next event runs the cascade.
    void Reset();
    // How many times the cascade ran (for diagnostics and tests).
    int Runs() const { return m_runs; }

private:
    void onDataChanged(platform::db::Field* field);

    QPointer<platform::db::DataSource> m_source;
    QString m_keyField;
    std::function<void()> m_onChange;
    bool m_suspended = false;
    bool m_handledThisTurn = false;
    QVariant m_lastKey;
    int m_runs = 0;
};
