#include "ui/main/GridSorting.h"

#include "QueryOrder.h"
#include "db/Query.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"

using platform::db::Field;
using platform::db::FieldKind;
using platform::db::Query;

namespace {

// Reads the query again and returns to the record with the given key values.
bool reopenAt(Query* query, const QString& keyFields, const QVariantList& key) {
    if (!SafeReopen(query) || !query->isActive())
        return false;
    if (!keyFields.isEmpty() && !key.isEmpty())
        query->locate(keyFields, key);
    return true;
}

} // namespace

bool SortByColumn(TrDBGrid* grid, int column) {
    if (!grid || column < 0 || column >= grid->columnCount())
        return false;
    auto* query = qobject_cast<Query*>(grid->dataModel()->dataSet());
    const Field* field = grid->fieldAt(column);
    if (!query || !field || field->kind() != FieldKind::Data || !query->isActive() || query->isEditing())
        return false;
    // The record to come back to.
    const QString keyFields = query->positionKey();
    QVariantList key;
    if (!keyFields.isEmpty() && query->currentRow() >= 0)
        for (const QString& name : keyFields.split(u';'))
            key << query->fieldByName(name)->value();
    // The whole statement is sorted, however long.
    const QString before = query->sql();
    QString sorted = before;
    ostrak::PrepareQueryForOrdering(sorted);
    ostrak::OrderQueryByField(sorted, field->fieldName());
    if (sorted == before)
        return false;
    query->setSql(sorted);
    if (reopenAt(query, keyFields, key))
        return true;
    // The sorted statement did not open: the list comes back as it was.
    query->setSql(before);
    reopenAt(query, keyFields, key);
    return false;
}
