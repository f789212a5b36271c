#pragma once

// Small readers of the current record that document editing uses: a field of
// an open dataset with a current (or edited) record, or nothing.

#include "db/DataSet.h"
#include "ui/controls/RGrids.h"

#include <QVariant>

#include <optional>

namespace editing {

inline bool HasCurrentRecord(const platform::db::DataSet* ds) {
    return ds && ds->isActive() && (ds->isEditing() || (!ds->isEmpty() && ds->currentRow() >= 0));
}

// The value of a field of the current record; null without one.
inline QVariant CurrentValue(const platform::db::DataSet* ds, const QString& field) {
    if (!ds || !ds->isActive() || (ds->currentRow() < 0 && !ds->isEditing()))
        return QVariant();
    const platform::db::Field* f = ds->findField(field);
    return f ? f->value() : QVariant();
}

inline int CurrentInt(const platform::db::DataSet* ds, const QString& field) {
    const QVariant value = CurrentValue(ds, field);
    return value.isNull() ? 0 : int(value.toLongLong());
}

inline QString CurrentText(const platform::db::DataSet* ds, const QString& field) {
    if (!ds || !ds->isActive() || (ds->currentRow() < 0 && !ds->isEditing()))
        return QString();
    const platform::db::Field* f = ds->findField(field);
    return f ? f->asString() : QString();
}

// The key of the current record; none for a record not saved yet.
inline std::optional<int> KeyOf(const platform::db::DataSet* ds, const QString& field) {
    const QVariant value = CurrentValue(ds, field);
    if (value.isNull())
        return std::nullopt;
    return int(value.toLongLong());
}

// The dataset a grid shows (the per-project list or the list of all documents).
inline platform::db::DataSet* DataSetOf(const TrDBGrid* grid) {
    return grid ? grid->dataModel()->dataSet() : nullptr;
}

} // namespace editing
