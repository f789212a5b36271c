/*
 * Sets the journal, archive parameter and about hooks of the main window. A journal command gets a
 * context read from the data module's current build and project rows.
 */
#include "ui/main/JournalHooks.h"

#include "data/DataMod.h"
#include "db/DataSet.h"
#include "db/Field.h"
#include "reports/JournalCommands.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/DBParamsForm.h"
#include "ui/main/MainForm.h"

namespace {

// Returns an invalid QVariant without a row or for a null field, so toInt gives 0 and toString
// gives an empty string.
QVariant currentValue(const platform::db::DataSet* ds, const QString& field) {
    if (!ds || !ds->isActive() || ds->currentRow() < 0)
        return QVariant();
    const platform::db::Field* f = ds->findField(field);
    return f && !f->isNull() ? f->value() : QVariant();
}

TJournalContext contextOf(const TDM& dm) {
    TJournalContext context;
    context.buildId = currentValue(dm.qBuilds(), QStringLiteral("BUILDID")).toInt();
    context.projectId = currentValue(dm.qProjects(), QStringLiteral("PROJID")).toInt();
    context.projectKind = currentValue(dm.qProjects(), QStringLiteral("PKIND")).toString().trimmed();
    // KOD is used when it holds a value; when KOD is missing or null, PKEY is used instead.
    QVariant code = currentValue(dm.qProjects(), QStringLiteral("KOD"));
    if (!code.isValid())
        code = currentValue(dm.qProjects(), QStringLiteral("PKEY"));
    context.projectCode = code.toString().trimmed();
    return context;
}

} // namespace

void ConnectJournals(TMainForm& form) {
    // Without a data module, the journal and parameter hooks do nothing.
    form.Hooks().Journal = [&form](const QString& report) {
        if (TDM* dm = form.DM())
            RunJournalCommand(*dm, report, contextOf(*dm), &form);
    };
    form.Hooks().ArchiveParameters = [&form] {
        if (TDM* dm = form.DM())
            ShowArchiveParameters(&form, *dm);
    };
    form.Hooks().About = [&form] {
        ShowAbout(&form);
    };
}
