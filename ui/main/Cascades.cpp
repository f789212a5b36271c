/*
 * Keeps the main window's pages in step with the current build, project, drawing set and position.
 * Four record watches each run a handler for their data source and key column. The handlers reload
 * dependent queries, rebind grids and panels, and refresh the command states. A project change is
 * handled according to the current notebook page. On a page that shows an all-documents list, the
 * change returns the page to the project's or build's own list. While a record is being edited,
 * the new build's values are written into that record instead. An event filter on the
 * outgoing-letters grid refreshes its organization field and two tools. LocateDocument moves the
 * build and project to a listed document and then positions that document's page on it.
 */
#include "ui/main/Cascades.h"

#include "data/DataMod.h"
#include "ui/controls/RGrids.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"
#include "ui/main/PageSetup.h"
#include "ui/main/ProjectPanel.h"
#include "ui/main/RecordWatch.h"
#include "ui/main/SearchAndLists.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>

using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::Query;

namespace {

// The current value of a column of an open dataset with a current record;
// null otherwise.
QVariant currentValue(const DataSet* ds, const QString& field) {
    // A dataset that is being edited counts as having a current record even without a current row,
    // so the values of a new record are read as well.
    if (!ds || !ds->isActive() || (ds->currentRow() < 0 && !ds->isEditing()))
        return QVariant();
    const platform::db::Field* f = ds->findField(field);
    return f ? f->value() : QVariant();
}

// Writes a value into the record being added or changed, if there is one.
void writeIntoEdited(DataSet* ds, const QString& field, const QVariant& value) {
    // Nothing is written while the dataset is browsing, so callers can pass the value without
    // checking the edit mode first.
    if (ds && ds->isEditing())
        ds->fieldByName(field)->setValue(value);
}

} // namespace

TMainCascades::TMainCascades(TMainForm& form)
    : QObject(&form)
    , m_form(form) {
    const TMainView& v = form.View();
    // Each watch gets its data source, a key column and a handler that captures this. The watches
    // are owned here and die with the cascades.
    m_build = std::make_unique<TRecordWatch>(v.DSBld, QStringLiteral("BUILDID"), [this] { BuildChanged(); });
    m_project =
        std::make_unique<TRecordWatch>(v.DSPrj, QStringLiteral("PROJID"), [this] { ProjectChanged(); });
    m_draft =
        std::make_unique<TRecordWatch>(v.DSDraft, QStringLiteral("DRAFTID"), [this] { DraftChanged(); });
    m_position =
        std::make_unique<TRecordWatch>(v.DSPos, QStringLiteral("POSITID"), [this] { PositionChanged(); });
    // The filter goes on both the grid and its viewport, because mouse events arrive at the
    // viewport and key events at the grid.
    v.LetIshGrid->installEventFilter(this);
    v.LetIshGrid->viewport()->installEventFilter(this);
}

TMainCascades::~TMainCascades() = default;

int TMainCascades::BuildRuns() const {
    return m_build->Runs();
}

int TMainCascades::ProjectRuns() const {
    return m_project->Runs();
}

void TMainCascades::BuildChanged() {
    TDM* dm = m_form.DM();
    if (!dm)
        return;
    ReloadDetail(dm->qBuilds(), dm->qProjects(), QStringLiteral("BUILDID"));
    m_form.UpdateAllDocsCommands(false);
}

void TMainCascades::ProjectChanged() {
    TDM* dm = m_form.DM();
    // While the project list is in Insert state nothing runs, not even the old-project check box
    // at the end.
    if (!dm || dm->qProjects()->state() == DataSetState::Insert)
        return;
    TMainView& v = m_form.View();
    TWindowState& s = m_form.State();
    TPageSetup& pages = m_form.Pages();
    // Before the pages are set up, only the old-project check box is updated.
    if (pages.Ready()) {
        switch (v.Notebook->currentIndex()) {
        case pgNotes:
            // The all-notes query is closed, and the grid, source and panel go back to the
            // project's own notes before these are reloaded.
            if (pages.NotesShowAll()) {
                dm->qNotesAll()->close();
                v.NGrid->setDataSource(v.DSNote);
                v.DSNote->setDataSet(dm->qNotes());
                v.PanelNotes->Rebind(v.DSNote);
                ShowNotesOrderLabel(m_form, true);
                pages.ReloadNotes();
                m_form.UpdateAllDocsCommands(false);
            } else if (s.EditMode != emAdd) {
                pages.ReloadNotes();
            }
            break;
        case pgSmets:
            if (s.AllSmetsMode) {
                LeaveAllSmets(m_form);
                s.BackToBuildList = false;
            } else if (s.EditMode != emAdd) {
                pages.ReloadSmets();
            }
            m_form.UpdateAllDocsCommands(false);
            break;
        case pgDrafts:
            if (pages.DraftsShowAll()) {
                dm->qDraftsAll()->close();
                v.DGrid->setDataSource(v.DSDraft);
                v.DSDraft->setDataSet(dm->qDrafts());
                pages.ReloadDrafts();
                s.BackToBuildList = false;
            } else if (s.EditMode != emAdd) {
                pages.ReloadDrafts();
            }
            m_form.UpdateAllDocsCommands(false);
            break;
        case pgPositions:
            pages.ReloadPositions();
            pages.ReloadDrafts2();
            m_form.UpdateAllDocsCommands(false);
            break;
        case pgLettersOut:
            ProjectChangedOnLetterOutPage();
            break;
        case pgLettersIn:
            ProjectChangedOnLetterInPage();
            break;
        case pgProtocols:
            // When browsing, the all-protocols mode is left and the list is reloaded. When
            // editing, the panel shows the new build's key and the edited protocol's object field
            // takes the build id.
            if (s.EditMode == emBrowse) {
                s.AllProtocolsMode = false;
                pages.ReloadProtocols();
                m_form.UpdateAllDocsCommands(false);
            } else {
                const QVariant bkey = currentValue(dm->qBuilds(), QStringLiteral("BKEY"));
                v.PanelProt->BuildKeyEdit->setText(bkey.toString());
                writeIntoEdited(v.DSProtocols->dataSet(), QStringLiteral("object"),
                                currentValue(dm->qBuilds(), QStringLiteral("BUILDID")));
            }
            break;
        default:
            break;
        }
    }
    // The box is checked only when ISOLD reads exactly "T"; a null value reads as an empty string
    // and leaves it unchecked.
    v.DetPanProj->OldProject->setChecked(currentValue(dm->qProjects(), QStringLiteral("ISOLD")).toString() ==
                                         u"T");
}

void TMainCascades::ProjectChangedOnLetterOutPage() {
    TDM* dm = m_form.DM();
    TMainView& v = m_form.View();
    TWindowState& s = m_form.State();
    const bool all = m_form.Pages().LettersOutShowAll();
    const QVariant bkey = currentValue(dm->qBuilds(), QStringLiteral("BKEY"));
    // When editing, the build key goes into the letter's SHIFRNOM. When browsing the project's
    // list, that list is reloaded. When browsing the all-letters list, BackToBuildList is set so
    // the block below switches the grid back.
    if (s.EditMode != emBrowse)
        writeIntoEdited(v.LetIshGrid->dataModel()->dataSet(), QStringLiteral("SHIFRNOM"), bkey);
    else if (!all)
        m_form.Pages().ReloadLettersOut();
    else
        s.BackToBuildList = true;
    // Restores the grid, source and panel to the by-build query, reloads it, and only then clears
    // the flag.
    if (s.BackToBuildList) {
        v.LetIshGrid->setDataSource(v.DSLetIsh);
        v.DSLetIsh->setDataSet(v.qLetterOutByBuild.get());
        v.PanelISH->Rebind(v.DSLetIsh);
        m_form.Pages().ReloadLettersOut();
        s.BackToBuildList = false;
        m_form.UpdateAllDocsCommands(false);
    }
}

void TMainCascades::ProjectChangedOnLetterInPage() {
    TDM* dm = m_form.DM();
    TMainView& v = m_form.View();
    TWindowState& s = m_form.State();
    TPageSetup& pages = m_form.Pages();
    const bool all = pages.LettersInShowAll();
    // While editing in the all-letters list, the date parameters of qLetterInAll are set to the
    // page's year range before the letter takes the build's values.
    if (s.EditMode != emBrowse) {
        if (all) {
            dm->qLetterInAll()->paramByName(QStringLiteral("data1")).setValue(pages.YearStart());
            dm->qLetterInAll()->paramByName(QStringLiteral("data2")).setValue(pages.YearEnd());
        }
        // The letter moves to the chosen build; its registered number stays.
        DataSet* letter = v.LetVhGrid->dataModel()->dataSet();
        writeIntoEdited(letter, QStringLiteral("SHIFRNOM_VH"),
                        currentValue(dm->qBuilds(), QStringLiteral("BKEY")));
        writeIntoEdited(letter, QStringLiteral("BUILDID"),
                        currentValue(dm->qBuilds(), QStringLiteral("BUILDID")));
        // In the project's own list, a letter being changed has its panel rebound to whatever
        // source the grid now has.
        if (!all && s.EditMode == emChange)
            v.PanelVH->Rebind(v.LetVhGrid->dataSource());
    } else if (!all) {
        pages.ReloadLettersIn();
    } else {
        s.BackToBuildList = true;
    }
    // Unlike the outgoing page, DSLetVh is given no new dataset here; only the panel and grid are
    // bound back to it.
    if (s.BackToBuildList) {
        v.PanelVH->Rebind(v.DSLetVh);
        v.LetVhGrid->setDataSource(v.DSLetVh);
        pages.ReloadLettersIn();
        s.BackToBuildList = false;
        m_form.UpdateAllDocsCommands(false);
    }
}

void TMainCascades::DraftChanged() {
    TDM* dm = m_form.DM();
    TMainView& v = m_form.View();
    Query* sheets = v.qListsOfDraft.get();
    // The sheets are left as they are while the all-drawings list is shown, whether this is
    // detected through the source's dataset or through the page mode.
    if (!dm || !sheets || v.DSDraft->dataSet() == dm->qDraftsAll() || m_form.Pages().DraftsShowAll())
        return;
    // Closing first means that a set without a positive key shows no sheets instead of the
    // previous set's sheets.
    sheets->close();
    // A drawing set without a key yet (a new one) has no sheets to show.
    const qint64 draftId = currentValue(dm->qDrafts(), QStringLiteral("DRAFTID")).toLongLong();
    if (draftId > 0) {
        sheets->paramByName(QStringLiteral("ID")).setValue(QVariant(qlonglong(draftId)));
        sheets->open();
    }
}

void TMainCascades::PositionChanged() {
    TDM* dm = m_form.DM();
    if (dm)
        ReloadDetail(dm->qPos(), dm->qDraft2(), QStringLiteral("POSITID"));
}

// Shows the organization as "id name", for example 12 followed by a space and
// OrganizationName(12), or clears the field when there is none. It then enables "Весь список
// док-ов" only in the by-build list and "Перейти к стройке" only in the all-letters list.
void TMainCascades::LetterOutTouched() {
    TDM* dm = m_form.DM();
    const TMainView& v = m_form.View();
    if (!dm)
        return;
    const QVariant organization =
        currentValue(v.LetIshGrid->dataModel()->dataSet(), QStringLiteral("ORGANIZATION"));
    QString text;
    if (!organization.isNull()) {
        const int id = organization.toInt();
        text = QString::number(id) + u' ' + dm->OrganizationName(id);
    }
    v.PanelISH->Organization->setText(text);
    const bool all = m_form.Pages().LettersOutShowAll();
    m_form.Commands().SetToolEnabled(QStringLiteral("Весь список док-ов"), !all);
    m_form.Commands().SetToolEnabled(QStringLiteral("Перейти к стройке"), all);
}

// Only database errors are caught, so they reach the error window instead of escaping the event
// handler. The event is passed on and never consumed.
bool TMainCascades::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) {
        try {
            LetterOutTouched();
        } catch (const platform::db::Error& e) {
            ShowDataError(QStringLiteral("Ошибка чтения данных!"), e.message());
        }
    }
    return QObject::eventFilter(watched, event);
}

void TMainCascades::LocateDocument(DataSet* list) {
    LocateDocument(list, m_form.CurrentKind());
}

// Column 0 of the list is taken as the document key and column 1 as the project id. No data
// module, a closed list, no current row or fewer than two columns gives false.
bool TMainCascades::LocateDocument(DataSet* list, int kind) {
    TDM* dm = m_form.DM();
    if (!dm || !list || !list->isActive() || list->currentRow() < 0 || list->fieldCount() < 2)
        return false;
    // Both ids are read before anything moves: the cascades close the list.
    const QVariant document = list->field(0)->value();
    const int projId = int(list->field(1)->asInteger());
    const int buildId = dm->ProjectBuild(projId);
    // If the build is found but the project is not, false is returned with the build already
    // moved.
    if (!dm->qBuilds()->locate(QStringLiteral("BUILDID"), buildId) ||
        !dm->qProjects()->locate(QStringLiteral("PROJID"), projId))
        return false;
    const TMainView& v = m_form.View();
    // The document's project was current already, so nothing moved and no
    // cascade ran: the page leaves the list as a project change leaves it.
    const bool stillShown = kind == ekSmeta ? m_form.State().AllSmetsMode
                                            : (kind == ekNote || kind == ekDraft) &&
                                                  m_form.GridOfKind(kind)->dataModel()->dataSet() == list;
    if (stillShown)
        ProjectChanged();
    struct Target {
        int kind;
        DataSet* dataSet;
        const char* key;
    };
    // Pairs each kind with the dataset its page shows now and its key column. Only the matching
    // entry is used, a closed dataset is skipped, and the result of locate is ignored, so true is
    // returned even when the document is not found.
    const Target targets[] = {{ekNote, v.DSNote->dataSet(), "NOTEID"},
                              {ekSmeta, v.DSSmet->dataSet(), "SMETID"},
                              {ekDraft, v.DSDraft->dataSet(), "DRAFTID"},
                              {ekPosition, v.DSPos->dataSet(), "POSITID"},
                              {ekLetterOut, v.LetIshGrid->dataModel()->dataSet(), "LETID"},
                              {ekLetterIn, v.LetVhGrid->dataModel()->dataSet(), "LETVHID"},
                              {ekProtocol, v.GridProt->dataModel()->dataSet(), "ID"}};
    for (const Target& t : targets) {
        if (t.kind != kind)
            continue;
        if (t.dataSet && t.dataSet->isActive())
            t.dataSet->locate(QLatin1String(t.key), document);
        break;
    }
    return true;
}
