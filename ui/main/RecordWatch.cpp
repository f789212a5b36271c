/*
 * Calls onChange when the source reports a whole-record change, at most once per event-loop turn
 * for the same key. The first call in a turn sets m_handledThisTurn and queues a zero-delay timer
 * that clears it. Later reports in that turn pass only for a different key.
 */
#include "ui/main/RecordWatch.h"

#include "db/DataSet.h"
#include "db/DataSource.h"

#include <QTimer>

using platform::db::DataSet;
using platform::db::DataSource;
using platform::db::Field;

TRecordWatch::TRecordWatch(DataSource* source, const QString& keyField, std::function<void()> onChange,
                           QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_keyField(keyField)
    , m_onChange(std::move(onChange)) {
    // The source tells of a new row, a new reading and new values of the
    // record as a change without a field.
    connect(source, &DataSource::dataChanged, this, &TRecordWatch::onDataChanged);
}

void TRecordWatch::Reset() {
    // After Reset, the next report runs even when the key has not changed.
    m_handledThisTurn = false;
    m_lastKey = QVariant();
}

void TRecordWatch::onDataChanged(Field* field) {
    // A non-null field means a single field's value changed; such reports are ignored, as are
    // reports while suspended or without a source.
    if (field || m_suspended || !m_source)
        return;
    DataSet* ds = m_source->dataSet();
    if (!ds || !ds->isActive())
        return;
    const Field* keyField = ds->findField(m_keyField);
    // Without a key field or a current row the key is a null QVariant, which is compared like any
    // other key.
    const QVariant key = keyField && ds->currentRow() >= 0 ? keyField->value() : QVariant();
    if (m_handledThisTurn && key == m_lastKey)
        return;
    if (!m_handledThisTurn)
        QTimer::singleShot(0, this, [this] { m_handledThisTurn = false; });
    m_handledThisTurn = true;
    m_lastKey = key;
    // m_runs counts each call of onChange.
    ++m_runs;
    m_onChange();
}
