/*
 * Adds a "Журналы" submenu to "Отчеты", at most once, with one action per procedure journal. When
 * an action is triggered, it calls RunProcJournal with the form's data module as it is at that
 * moment. Only the estimates-by-project journal gets the current project's ID; all the others get
 * 0.
 */
#include "ui/main/ProcJournalsHook.h"

#include "reports/URepCall.h"
#include "ui/main/MainForm.h"

#include "data/DataMod.h"
#include "db/DataSet.h"
#include "db/Field.h"

#include <QAction>
#include <QMenu>

namespace {

// Gives 0 when there is no data module, when the projects query is closed or empty, or when PROJID
// is missing or null.
int currentProject(TMainForm& form) {
    TDM* dm = form.DM();
    const platform::db::DataSet* projects = dm ? dm->qProjects() : nullptr;
    if (!projects || !projects->isActive() || projects->isEmpty())
        return 0;
    const platform::db::Field* field = projects->findField(QStringLiteral("PROJID"));
    return field && !field->isNull() ? int(field->asInteger()) : 0;
}

} // namespace

void ConnectProcJournals(TMainForm& form) {
    QMenu* reports = form.Menu(QStringLiteral("Отчеты"));
    // Found by its object name, an existing submenu makes a second call add nothing, so items are
    // never duplicated.
    if (!reports || reports->findChild<QMenu*>(QStringLiteral("ProcJournals")))
        return;
    QMenu* journals = reports->addMenu(QStringLiteral("Журналы"));
    journals->setObjectName(QStringLiteral("ProcJournals"));
    const struct {
        const char16_t* text;
        TProcJournal journal;
    } items[] = {
        {u"Журнал записок", TProcJournal::Notes},            // NJNotesClick
        {u"Журнал смет", TProcJournal::Smets},               // NJSmetsClick
        {u"Журнал чертежей", TProcJournal::Drafts},          // NJDraftsClick
        {u"Журнал чертежей Н.О.", TProcJournal::Drafts2},    // NJDrafts2Click
        {u"Сметы по проекту", TProcJournal::SmetsByProject}, // NSmetByProjClick
    };
    for (const auto& item : items) {
        QAction* action = journals->addAction(QString::fromUtf16(item.text));
        const TProcJournal journal = item.journal;
        // The form is the connection's context, so the lambda stops being called once the form is
        // destroyed. The project and the data module are both read at trigger time.
        QObject::connect(action, &QAction::triggered, &form, [&form, journal] {
            if (TDM* dm = form.DM())
                RunProcJournal(&form, *dm, journal,
                               journal == TProcJournal::SmetsByProject ? currentProject(form) : 0);
        });
    }
}
