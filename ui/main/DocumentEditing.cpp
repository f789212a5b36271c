/*
 * Runs the main window's add, change, delete, save and cancel commands across the document kinds.
 * The constructor installs them as form hooks, connects the save and cancel buttons of the note,
 * drawing and outgoing-letter panels through Guarded, and creates the TDocumentCommands object
 * that works with it. Each command reads the form's current kind and maps it through PartsOf to
 * the kind's data set, detail panel, list to disable and grid. It then calls the kind's own
 * method, which checks preconditions, rebinds a panel shared by two lists, starts the insert or
 * edit through the form and fills default values.
 */
#include "ui/main/DocumentEditing.h"

#include "data/DataMod.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/controls/RGrids.h"
#include "ui/main/CommandHooks.h"
#include "ui/main/DocumentCommands.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/EditingValues.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/MainEditing.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"
#include "ui/main/PageSetup.h"
#include "ui/main/ProjectPanel.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>

#include <algorithm>

using editing::CurrentInt;
using editing::CurrentText;
using editing::DataSetOf;
using platform::db::DataSet;

namespace {

// A null, closed or empty data set all count as an empty list, and the add methods refuse to add
// under such a list.
bool isEmptyList(const DataSet* ds) {
    return !ds || !ds->isActive() || ds->isEmpty();
}

// Selects the editor's whole text so typing replaces the value. An editable combo is selected
// through its line edit; any other widget is left as it is.
void selectAll(QWidget* editor) {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* text = qobject_cast<QTextEdit*>(editor))
        text->selectAll();
}

// Only widgets whose focus policy includes TabFocus qualify, and read-only line edits are
// excluded; other read-only widgets still count as tab stops.
bool isTabStop(const QWidget* editor) {
    if (!editor || !(editor->focusPolicy() & Qt::TabFocus))
        return false;
    const auto* line = qobject_cast<const QLineEdit*>(editor);
    return !line || !line->isReadOnly();
}

// The fields whose column, selected in the grid, gives the focus to their editor.
const QStringList kNoteFocus{QStringLiteral("NOTE"), QStringLiteral("DATA"), QStringLiteral("DATE_OTPR"),
                             QStringLiteral("NACLAD")};
// FocusByColumn compares these names without letter case, so their casing need not match the
// grid's field names.
const QStringList kSmetFocus{QStringLiteral("ABCNOMER"), QStringLiteral("SMETA"), QStringLiteral("DATA"),
                             QStringLiteral("NACLAD"), QStringLiteral("DATE_OTPR")};
// DATE_OTPR works with the ekDraft branch of Change: when that column is current, an empty send
// date is filled first and then its editor takes the focus.
const QStringList kDraftFocus{QStringLiteral("NOMER"), QStringLiteral("SPEC"),      QStringLiteral("DRAFT"),
                              QStringLiteral("DATA"),  QStringLiteral("DATE_OTPR"), QStringLiteral("NACLAD"),
                              QStringLiteral("MARKA")};
const QStringList kLetterOutFocus{QStringLiteral("SHIFRPODR"), QStringLiteral("ISPOLNIT"),
                                  QStringLiteral("NAME"),      QStringLiteral("WHOM"),
                                  QStringLiteral("VIDOTPR"),   QStringLiteral("DATA")};
const QStringList kLetterInFocus{QStringLiteral("DATE_RECIVE"), QStringLiteral("INDEX_DOC"),
                                 QStringLiteral("DATE_SEND"),   QStringLiteral("SENDER_VH"),
                                 QStringLiteral("CONTENTS_VH"), QStringLiteral("WHOM_VH"),
                                 QStringLiteral("MARK_VH")};

} // namespace

// m_commands is created last because its constructor takes this object and connects its own
// buttons and hooks on the same form.
TDocumentEditing::TDocumentEditing(TMainForm& form)
    : m_form(form) {
    TCommandHooks& hooks = form.Hooks();
    hooks.Add = [this] {
        Add();
    };
    hooks.Change = [this] {
        Change();
    };
    hooks.Delete = [this] {
        Delete();
    };
    hooks.SaveChanges = [this] {
        Save();
    };
    hooks.CancelChanges = [this] {
        Cancel();
    };

    const TMainView& v = form.View();
    // Every panel button runs its work inside Guarded, the same guard the commands object uses for
    // its buttons.
    auto bind = [this](QPushButton* button, std::function<void()> work) {
        connect(button, &QPushButton::clicked, this, [this, work] { Guarded(work); });
    };
    bind(v.PanelNotes->SaveBtn, [this] { SaveKind(ekNote); });
    bind(v.PanelNotes->CancelBtn, [this] { CancelKind(ekNote); });
    bind(v.PanelDrafts1->SaveBtn, [this] { SaveKind(ekDraft); });
    bind(v.PanelDrafts1->CancelBtn, [this] { CancelKind(ekDraft); });
    bind(v.PanelISH->SaveBtn, [this] { SaveLetterOut(); });
    bind(v.PanelISH->CancelBtn, [this] { CancelLetterOut(); });

    m_commands = std::make_unique<TDocumentCommands>(form, *this);
}

TDocumentEditing::~TDocumentEditing() = default;

// An Abort is swallowed with no message. A database Error shows the data error window with its
// message, and any other std::exception shows the generic error window with what() decoded from
// the local 8-bit encoding. Exceptions of other types are not caught here.
void TDocumentEditing::Guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const platform::db::Abort&) {
    } catch (const platform::db::Error& e) {
        ShowDataError(QStringLiteral("Ошибка выполнения команды!"), e.message());
    } catch (const std::exception& e) {
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка выполнения команды!"),
                        QString::fromLocal8Bit(e.what()));
    }
}

// ------------------------------------------------------------------ helpers

TDocumentEditing::Parts TDocumentEditing::PartsOf(int kind) const {
    // Drawings and sheets hand over DraftSplitter in place of their grid, while drawings of the
    // second kind and positions both hand over PosSplitter; the other kinds hand over their grid
    // twice.
    const TMainView& v = m_form.View();
    switch (kind) {
    case ekProject:
        return {m_form.DM()->qProjects(), v.DetPanProj, v.PrjGrid, v.PrjGrid};
    case ekNote:
        return {DataSetOf(v.NGrid), v.PanelNotes, v.NGrid, v.NGrid};
    case ekSmeta:
        return {DataSetOf(v.SGrid), v.PanelSmets, v.SGrid, v.SGrid};
    case ekDraft:
        return {DataSetOf(v.DGrid), v.PanelDrafts1, v.DraftSplitter, v.DGrid};
    case ekDraft2:
        return {DataSetOf(v.D2Grid), v.PanelDrafts2, v.PosSplitter, v.D2Grid};
    case ekPosition:
        return {DataSetOf(v.PosGrid), v.PanelPos, v.PosSplitter, v.PosGrid};
    case ekLetterOut:
        return {DataSetOf(v.LetIshGrid), v.PanelISH, v.LetIshGrid, v.LetIshGrid};
    case ekLetterIn:
        return {DataSetOf(v.LetVhGrid), v.PanelVH, v.LetVhGrid, v.LetVhGrid};
    case ekProtocol:
        return {DataSetOf(v.GridProt), v.PanelProt, v.GridProt, v.GridProt};
    case ekList:
        return {DataSetOf(v.GridLists), v.PanelLists, v.DraftSplitter, v.GridLists};
    // An unknown kind gives empty parts whose null data set makes Change refuse with "Выберите
    // объект".
    default:
        return {};
    }
}

void TDocumentEditing::Message(const QString& text) {
    platform::interaction().message(&m_form, QGuiApplication::applicationDisplayName(), text,
                                    platform::MessageIcon::Information);
}

void TDocumentEditing::ErrorDialog(const QString& text) {
    platform::interaction().message(&m_form, QGuiApplication::applicationDisplayName(), text,
                                    platform::MessageIcon::Critical);
}

// Shows the reason and puts the form back in browse mode, undoing the emAdd that Add set before
// dispatching.
void TDocumentEditing::Refuse(const QString& text) {
    Message(text);
    m_form.SetEditMode(emBrowse);
}

bool TDocumentEditing::ProjectsEmpty() const {
    return isEmptyList(m_form.DM()->qProjects());
}

// Example: with the DATA column current in the notes grid, DATA is in kNoteFocus, so the panel's
// DATA editor takes the focus with its text selected. A column outside the list, or no valid
// current column, leaves the focus where it is.
void TDocumentEditing::FocusByColumn(TrDBGrid* grid, TDetailPanel* panel, const QStringList& fields) {
    const int column = grid->currentIndex().column();
    if (column < 0 || column >= grid->columnCount())
        return;
    const QString field = grid->column(column).fieldName;
    if (field.isEmpty() || !fields.contains(field, Qt::CaseInsensitive))
        return;
    if (QWidget* editor = panel->EditorFor(field)) {
        editor->setFocus();
        selectAll(editor);
    }
}

void TDocumentEditing::FocusProjectEditor() {
    const TMainView& v = m_form.View();
    const QList<QWidget*> editors = v.DetPanProj->Editors();
    const int column = v.PrjGrid->currentIndex().column();
    const QString field =
        column >= 0 && column < v.PrjGrid->columnCount() ? v.PrjGrid->column(column).fieldName : QString();
    // An editor missing from the list gives an index of -1, which max turns into 0, so the search
    // then starts at the first editor.
    const int start = std::max<int>(0, int(editors.indexOf(v.DetPanProj->EditorFor(field))));
    // The read-only "Заказ" and the engineer's edit are no tab stops: the
    // focus goes on to the next editor that is.
    for (int n = 0; n < editors.size(); ++n) {
        // The index wraps around: with four editors and start 2, the order tried is 2, 3, 0, 1. If
        // none of them is a tab stop, the focus stays where it was.
        QWidget* editor = editors.at((start + n) % editors.size());
        if (isTabStop(editor)) {
            editor->setFocus();
            return;
        }
    }
}

// The outgoing-letter panel's buttons are shown only for a change: Change shows them before the
// edit starts and hides them again if it fails.
void TDocumentEditing::ShowLetterButtons(bool shown) {
    const TMainView& v = m_form.View();
    v.PanelISH->SaveBtn->setVisible(shown);
    v.PanelISH->CancelBtn->setVisible(shown);
}

// If the form refuses to begin the insert, LeaveEdit is called with the same parts, and callers
// skip the default values when this returns false.
bool TDocumentEditing::Insert(const Parts& parts, QWidget* firstEditor) {
    if (m_form.BeginInsert(parts.dataSet, parts.panel, firstEditor))
        return true;
    m_form.LeaveEdit(parts.dataSet, parts.panel, parts.list);
    return false;
}

bool TDocumentEditing::Edit(const Parts& parts) {
    if (m_form.BeginEdit(parts.dataSet, parts.panel, parts.list))
        return true;
    m_form.LeaveEdit(parts.dataSet, parts.panel, parts.list);
    return false;
}

// ---------------------------------------------------------------------- add

void TDocumentEditing::Add() {
    // The status and emAdd are set before the kind is known, so every branch that cannot add
    // returns the form to browse itself. The protocol panel is hidden first, whatever the kind.
    const TMainView& v = m_form.View();
    m_form.SetStatus(1, QStringLiteral("Добавление"));
    m_form.SetEditMode(emAdd);
    v.PanelProt->hide();
    const TCommandHooks& hooks = m_form.Hooks();
    switch (m_form.CurrentKind()) {
    case ekProject:
        AddProject();
        break;
    case ekNote:
        AddNote();
        break;
    case ekSmeta:
        AddSmeta();
        break;
    case ekDraft:
        AddDraft();
        break;
    case ekDraft2:
        AddDraft2();
        break;
    case ekPosition:
        AddPosition();
        break;
    case ekLetterOut:
        // Letters are added only through the form's hooks; without a hook the form simply returns
        // to browse mode.
        if (hooks.AddLetterOut)
            hooks.AddLetterOut();
        else
            m_form.SetEditMode(emBrowse);
        break;
    case ekLetterIn:
        if (hooks.AddLetterIn)
            hooks.AddLetterIn();
        else
            m_form.SetEditMode(emBrowse);
        break;
    case ekProtocol:
        AddProtocol();
        break;
    case ekList:
        AddList();
        break;
    default:
        ErrorDialog(QStringLiteral("Выберите объект"));
        m_form.SetEditMode(emBrowse);
        break;
    }
}

// The notebook, builds panel and project grid are disabled before the insert, so the project panel
// is the only part in use. If SafeInsert fails, LeaveProject runs in place of the key copy.
// Otherwise the new project takes the current build's BUILDID.
void TDocumentEditing::AddProject() {
    TDM* dm = m_form.DM();
    const TMainView& v = m_form.View();
    // The projects need a build: without builds there is no project to add.
    if (isEmptyList(dm->qBuilds()))
        return Refuse(QStringLiteral("Проекты пусты"));
    v.Notebook->setEnabled(false);
    v.PanelBuild->setEnabled(false);
    v.PrjGrid->setEnabled(false);
    v.DetPanProj->show();
    v.DetPanProj->setEnabled(true);
    v.DetPanProj->Pkind->setFocus();
    if (!SafeInsert(dm->qProjects()))
        return LeaveProject();
    dm->CopyMasterKey(dm->qBuilds(), dm->qProjects(), QStringLiteral("BUILDID"));
}

// While the notes page shows all notes there is no single project to attach a note to, so adding
// is refused. The panel is rebound to the notes grid before PartsOf reads that grid's data set.
void TDocumentEditing::AddNote() {
    const TMainView& v = m_form.View();
    if (m_form.Pages().NotesShowAll())
        return Refuse(QStringLiteral("Выберите стройку и проект!"));
    if (ProjectsEmpty())
        return Refuse(QStringLiteral("Проекты пусты"));
    m_form.Editing().RebindPanel(v.PanelNotes, v.NGrid);
    const Parts parts = PartsOf(ekNote);
    if (!Insert(parts, v.PanelNotes->Nkey))
        return;
    v.NGrid->setEnabled(false);
    // Defaults are written only after the insert has started: today's date and STAT 0.
    parts.dataSet->fieldByName(QStringLiteral("DATA"))->setValue(m_form.Today());
    parts.dataSet->fieldByName(QStringLiteral("STAT"))->setAsInteger(0);
}

// Follows the same pattern as AddNote, with the form state's all-estimates mode in place of the
// page flag.
void TDocumentEditing::AddSmeta() {
    const TMainView& v = m_form.View();
    if (m_form.State().AllSmetsMode)
        return Refuse(QStringLiteral("Выберите стройку и проект!"));
    if (ProjectsEmpty())
        return Refuse(QStringLiteral("Проекты пусты"));
    m_form.Editing().RebindPanel(v.PanelSmets, v.SGrid);
    const Parts parts = PartsOf(ekSmeta);
    if (!Insert(parts, v.PanelSmets->SNomer))
        return;
    v.SGrid->setEnabled(false);
    parts.dataSet->fieldByName(QStringLiteral("DATA"))->setValue(m_form.Today());
    parts.dataSet->fieldByName(QStringLiteral("STAT"))->setAsInteger(0);
}

// Unlike notes and estimates, the drawings panel is not rebound here, and the whole drafts
// splitter is disabled instead of only the grid.
void TDocumentEditing::AddDraft() {
    const TMainView& v = m_form.View();
    if (m_form.Pages().DraftsShowAll())
        return Refuse(QStringLiteral("Выберите стройку и проект!"));
    if (ProjectsEmpty())
        return Refuse(QStringLiteral("Проекты пусты"));
    const Parts parts = PartsOf(ekDraft);
    if (!Insert(parts, v.PanelDrafts1->Nomenclatura))
        return;
    v.DraftSplitter->setEnabled(false);
    parts.dataSet->fieldByName(QStringLiteral("DATA"))->setValue(m_form.Today());
}

// Requires positions rather than projects. The new drawing continues the current position's
// numbering: if LastDrawingNum gives 4 for that POSITID, NUM becomes 5.
void TDocumentEditing::AddDraft2() {
    TDM* dm = m_form.DM();
    const TMainView& v = m_form.View();
    if (isEmptyList(dm->qPos()))
        return Refuse(QStringLiteral("Позиции пусты"));
    const Parts parts = PartsOf(ekDraft2);
    if (!Insert(parts, v.PanelDrafts2->Obozn1))
        return;
    v.PosSplitter->setEnabled(false);
    parts.dataSet->fieldByName(QStringLiteral("STAT"))->setAsInteger(0);
    const int positId = CurrentInt(dm->qPos(), QStringLiteral("POSITID"));
    parts.dataSet->fieldByName(QStringLiteral("NUM"))->setAsInteger(dm->LastDrawingNum(positId) + 1);
}

void TDocumentEditing::AddPosition() {
    const TMainView& v = m_form.View();
    if (ProjectsEmpty())
        return Refuse(QStringLiteral("Проекты пусты"));
    const Parts parts = PartsOf(ekPosition);
    if (!Insert(parts, v.PanelPos->Naznach))
        return;
    v.PosSplitter->setEnabled(false);
    parts.dataSet->fieldByName(QStringLiteral("DATA"))->setValue(m_form.Today());
}

// Insert gets Data as its first editor, but the focus then moves to Bkey after the build key edit
// is cleared; the date field is named in lower case here.
void TDocumentEditing::AddProtocol() {
    const TMainView& v = m_form.View();
    m_form.SetEditMode(emAdd);
    const Parts parts = PartsOf(ekProtocol);
    if (!Insert(parts, v.PanelProt->Data))
        return;
    // The protocols grid stays enabled; the build comes from the panel's
    // builds button (through the project change cascade).
    parts.dataSet->fieldByName(QStringLiteral("data"))->setValue(m_form.Today());
    v.PanelProt->BuildKeyEdit->clear();
    v.PanelProt->Bkey->setFocus();
}

void TDocumentEditing::AddList() {
    TDM* dm = m_form.DM();
    const TMainView& v = m_form.View();
    if (ProjectsEmpty())
        return Refuse(QStringLiteral("Проекты пусты"));
    const Parts parts = PartsOf(ekList);
    DataSet* drafts = DataSetOf(v.DGrid);
    // The sheets of a drawing set without a key are closed: open them empty
    // so that the sheet can be typed (its save is refused without a set).
    if (auto* sheets = v.qListsOfDraft.get(); sheets && !sheets->isActive()) {
        // The set's key is the current drawing's DRAFTID, widened to qlonglong for the parameter.
        sheets->paramByName(QStringLiteral("ID"))
            .setValue(qlonglong(CurrentInt(drafts, QStringLiteral("DRAFTID"))));
        sheets->open();
    }
    if (!Insert(parts, v.PanelLists->Lkey))
        return;
    // The new sheet takes DRAFTID from the current drawing set.
    dm->CopyMasterKey(drafts, parts.dataSet, QStringLiteral("DRAFTID"));
    v.DraftSplitter->setEnabled(false);
    parts.dataSet->fieldByName(QStringLiteral("STAT"))->setAsInteger(0);
}

// ------------------------------------------------------------------- change

void TDocumentEditing::Change() {
    // The status and emChange are set first. A missing data set or a missing current row returns
    // the form to browse, and the per-kind branches then start the edit and focus the editor of
    // the grid's current column.
    const TMainView& v = m_form.View();
    m_form.SetStatus(1, QStringLiteral("Изменение"));
    m_form.SetEditMode(emChange);
    const int kind = m_form.CurrentKind();
    const Parts parts = PartsOf(kind);
    if (!parts.dataSet) {
        m_form.SetEditMode(emBrowse);
        ErrorDialog(QStringLiteral("Выберите объект"));
        return;
    }
    // A true result from NeedRow means there is no row to change.
    if (m_form.NeedRow(parts.grid)) {
        m_form.SetEditMode(emBrowse);
        return;
    }
    switch (kind) {
    case ekProject:
        ChangeProject();
        break;
    case ekNote:
        m_form.Editing().RebindPanel(v.PanelNotes, v.NGrid);
        if (!Edit(PartsOf(ekNote)))
            return;
        FocusByColumn(v.NGrid, v.PanelNotes, kNoteFocus);
        // DateVyd is filled by hand from the current note's DATE_VYD, not through binding.
        v.PanelNotes->DateVyd->setText(CurrentText(parts.dataSet, QStringLiteral("DATE_VYD")));
        break;
    case ekSmeta:
        m_form.Editing().RebindPanel(v.PanelSmets, v.SGrid);
        if (!Edit(PartsOf(ekSmeta)))
            return;
        FocusByColumn(v.SGrid, v.PanelSmets, kSmetFocus);
        break;
    case ekDraft: {
        if (!Edit(parts))
            return;
        // Changing the send date of a set never sent starts from today.
        const int column = v.DGrid->currentIndex().column();
        platform::db::Field* sent = parts.dataSet->fieldByName(QStringLiteral("DATE_OTPR"));
        // Example: with the DATE_OTPR column current and a null send date, the date becomes today
        // before its editor takes the focus; a set that has already been sent keeps its date.
        if (column >= 0 && column < v.DGrid->columnCount() &&
            v.DGrid->column(column).fieldName.compare(QLatin1String("DATE_OTPR"), Qt::CaseInsensitive) == 0 &&
            sent->isNull())
            sent->setValue(m_form.Today());
        FocusByColumn(v.DGrid, v.PanelDrafts1, kDraftFocus);
        break;
    }
    case ekLetterOut:
        ShowLetterButtons(true);
        m_form.Editing().RebindPanel(v.PanelISH, v.LetIshGrid);
        if (!Edit(PartsOf(ekLetterOut))) {
            ShowLetterButtons(false);
            return;
        }
        FocusByColumn(v.LetIshGrid, v.PanelISH, kLetterOutFocus);
        break;
    case ekLetterIn:
        m_form.Editing().RebindPanel(v.PanelVH, v.LetVhGrid);
        if (!Edit(PartsOf(ekLetterIn)))
            return;
        FocusByColumn(v.LetVhGrid, v.PanelVH, kLetterInFocus);
        break;
    default:
        // Equipment drawings, positions, protocols and sheets.
        Edit(parts);
        break;
    }
}

// The focus goes to the editor of the current grid column before the edit starts; if
// SafeEditWithDetails fails, LeaveProject runs.
void TDocumentEditing::ChangeProject() {
    const TMainView& v = m_form.View();
    v.PanelBuild->setEnabled(false);
    v.Notebook->setEnabled(false);
    v.PrjGrid->setEnabled(false);
    v.DetPanProj->show();
    v.DetPanProj->setEnabled(true);
    v.DetPanProj->setFocus();
    FocusProjectEditor();
    if (!SafeEditWithDetails(m_form.DM()->qProjects()))
        LeaveProject();
}
