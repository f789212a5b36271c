/*
 * Gives up the unposted edits of a database and writes to the log what they held.
 * GiveUpPendingEdits walks the datasets and hands each one still editing to giveUp. giveUp reads
 * every field before cancelling, cancels, and then writes one line for the edit followed by one
 * line per field. readValue and shown turn values into text without letting one field's failure
 * stop the log.
 */
#include "app/PendingEdits.h"

#include "db/DataSet.h"
#include "db/Database.h"
#include "db/Field.h"
#include "db/RTables.h"
#include "desktop/ProgramLog.h"
#include "desktop/SafeApplication.h"

#include <QPointer>
#include <QStringList>

#include <optional>

using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::Field;

namespace {

// A field's value, or nothing when it cannot be read (a calculated field
// whose handler fails, say).
std::optional<QVariant> readValue(const Field* field) {
    try {
        // Any exception from reading the field is swallowed here, so one bad field still leaves
        // the others logged.
        return field->value();
    } catch (...) {
        return std::nullopt;
    }
}

// Gives the field's text: a marker when it could not be read, NULL for a null value, else the
// value formatted by the field's type and scale. If formatting throws, QVariant's own text is
// used.
QString shown(const Field* field, const std::optional<QVariant>& value) {
    if (!value)
        return QStringLiteral("<не прочитано>");
    if (value->isNull())
        return QStringLiteral("NULL");
    try {
        return Field::asString(*value, field->dataType(), field->scale());
    } catch (...) {
        return value->toString();
    }
}

QString datasetName(const DataSet* ds) {
    // A dataset with no object name is logged under its class name.
    return ds->objectName().isEmpty() ? QString::fromLatin1(ds->metaObject()->className()) : ds->objectName();
}

// Cancels one edit and writes it to the log.
void giveUp(DataSet* ds, const QString& databaseName, const QString& reason) {
    // The state is taken before cancel, which ends the insert or edit state.
    const bool inserting = ds->state() == DataSetState::Insert;
    QList<std::optional<QVariant>> typed;
    // The typed values must be read before cancel discards them.
    for (int i = 0; i < ds->fieldCount(); ++i)
        typed << readValue(ds->field(i));

    QString outcome = QStringLiteral("отменено");
    try {
        if (auto* keyed = dynamic_cast<TRKeyedDataSet*>(ds))
            keyed->ToDo = tsCancel;
        ds->cancel();
    } catch (...) {
        // A cancel that throws is logged with its reason, and the field lines are still written.
        outcome = QStringLiteral("не отменено (") + platform::exceptionText(std::current_exception()) +
                  QStringLiteral("); изменение пропадёт с закрытием базы");
    }
    // An edited row shows its stored values again once cancelled.
    const bool compare = !inserting && !ds->isEditing() && ds->isActive();

    QStringList lines;
    lines << QStringLiteral("%1: %2 (%3), %4 не проведено, %5.")
                 .arg(reason, datasetName(ds), databaseName,
                      inserting ? QStringLiteral("добавление записи") : QStringLiteral("изменение записи"),
                      outcome);
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const Field* field = ds->field(i);
        const std::optional<QVariant>& value = typed[i];
        // For an insert, a field counts as changed when it was read and is not null. For example,
        // a new row with NAME "x" and CODE null marks NAME only.
        bool changed = inserting && value && !value->isNull();
        QString was;
        if (compare) {
            const std::optional<QVariant> stored = readValue(field);
            // After a successful cancel the field reads its stored value. A field is marked when
            // either read failed or the values differ: typed 5 and stored 3 give "  * FIELD = 5
            // (было: 3)". Without the comparison (cancel failed or the dataset closed), an edited
            // row marks no field.
            changed = !value || !stored || *value != *stored;
            if (changed)
                was = QStringLiteral(" (было: ") + shown(field, stored) + u')';
        }
        lines << (changed ? QStringLiteral("  * ") : QStringLiteral("    ")) + field->fieldName() +
                     QStringLiteral(" = ") + shown(field, value) + was;
    }
    platform::writeLog(lines.join(u'\n'));
}

} // namespace

int GiveUpPendingEdits(platform::db::Database& database, const QString& reason) {
    int count = 0;
    try {
        // Cancelling runs the datasets' handlers, which may open or free
        // datasets: walk a guarded copy of the list.
        QList<QPointer<DataSet>> datasets;
        for (DataSet* ds : database.dataSets())
            datasets << QPointer<DataSet>(ds);
        const QString databaseName = database.objectName();
        for (const QPointer<DataSet>& ds : datasets) {
            // The guarded pointer is null when an earlier cancel freed the dataset, and such a
            // dataset is skipped.
            if (!ds || !ds->isEditing())
                continue;
            giveUp(ds.data(), databaseName, reason);
            ++count;
        }
    } catch (...) {
        // An exception from listing the datasets or from giveUp ends the walk here. The returned
        // count covers only the edits handled before it.
        platform::writeLog(reason + QStringLiteral(": не все изменения записаны в журнал: ") +
                           platform::exceptionText(std::current_exception()));
    }
    return count;
}
