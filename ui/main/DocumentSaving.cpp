// Document editing, second half: saving with the checks of each kind,
// cancelling, deleting.

#include "ui/main/DocumentEditing.h"

#include "data/DataMod.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/controls/RGrids.h"
#include "ui/main/CommandHooks.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/EditingValues.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/MainEditing.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"
#include "ui/main/ProjectPanel.h"

#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QSplitter>

using editing::CurrentInt;
using editing::CurrentText;
using editing::KeyOf;
using platform::db::DataSet;

// --------------------------------------------------------------------- save

void TDocumentEditing::Save() {
    // The menu's save acts on the window's current kind; the panels' buttons call SaveKind
    // directly with their own kind instead.
    SaveKind(m_form.CurrentKind());
}

// Draft2 drawings and protocols have no check of their own and are posted straight through
// PostAndLeave with an empty field name. An unknown kind shows "Выберите объект" and posts
// nothing.
void TDocumentEditing::SaveKind(int kind) {
    const TMainView& v = m_form.View();
    switch (kind) {
    case ekProject:
        SaveProject();
        break;
    case ekNote:
        SaveNote();
        break;
    case ekSmeta:
        SaveSmeta();
        break;
    case ekDraft:
        SaveDraft();
        break;
    case ekDraft2:
        m_form.PostAndLeave(PartsOf(ekDraft2).dataSet, v.PanelDrafts2, QString(), v.PosSplitter);
        break;
    case ekPosition:
        SavePosition();
        break;
    case ekLetterOut:
        SaveLetterOut();
        break;
    case ekLetterIn:
        SaveLetterIn();
        break;
    case ekProtocol:
        m_form.PostAndLeave(PartsOf(ekProtocol).dataSet, v.PanelProt, QString(), v.GridProt);
        break;
    case ekList:
        SaveList();
        break;
    default:
        ErrorDialog(QStringLiteral("Выберите объект"));
        break;
    }
}

// Posts the project only while it is being edited; a project in browse still goes through the
// leaving steps below, so the command also closes the project panel.
void TDocumentEditing::SaveProject() {
    const TMainView& v = m_form.View();
    TRQuery* projects = m_form.DM()->qProjects();
    if (projects->isEditing()) {
        QString error;
        // Posts, then finds the row again by PROJID. On failure an empty error text shows no
        // window here, and the method returns with every panel as it was.
        if (!PostAndLocate(projects, QStringLiteral("PROJID"), &error)) {
            // The project stays as typed, the window editing.
            if (!error.isEmpty())
                ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка при сохранении"), error);
            return;
        }
    }
    // The same leaving steps as LeaveProject: the detail panel is disabled, and hidden only when
    // "Показать детали проекта" is unchecked, so with it checked it stays in view, disabled.
    v.DetPanProj->setEnabled(false);
    if (!m_form.MenuItem(QStringLiteral("Показать детали проекта"))->isChecked())
        v.DetPanProj->hide();
    v.PanelProjMain->setEnabled(true);
    v.Notebook->setEnabled(true);
    v.PanelBuild->setEnabled(true);
    v.PrjGrid->setEnabled(true);
    v.PrjGrid->setFocus();
    // Browse mode is set last, after the project list has the focus back.
    m_form.SetEditMode(emBrowse);
}

bool TDocumentEditing::NoteExists(int projId, const QString& nkey, const QString& note,
                                  std::optional<int> excludeNoteId) {
    platform::db::Database* base = m_form.DM()->Base();
    // A text the column cannot hold is in no row (and would not fit the parameter).
    const auto storage = base->columnStorage(QStringLiteral("NOTES"));
    // NKEY and NOTE are each tested against their column's character set and length in NOTES; the
    // first text textRefusal refuses ends the test with false, before any query runs.
    for (const auto& [column, text] :
         {std::pair{QStringLiteral("NKEY"), nkey}, std::pair{QStringLiteral("NOTE"), note}}) {
        const platform::db::ColumnStorage s = storage.value(column);
        if (!platform::db::textRefusal(text, s.charSet, s.charLength, column).isEmpty())
            return false;
    }
    // FIRST 1 suffices because only existence matters. Example: for project 7, kind "A", name "X"
    // and excludeNoteId 42, note 42 never matches, so only another note of project 7 with that
    // kind and name makes the answer true.
    QString sql = QStringLiteral("SELECT FIRST 1 NOTEID FROM NOTES WHERE PROJID = :PROJID AND NKEY = :NKEY "
                                 "AND NOTE = :NOTE");
    // Without an excluded id, every note of the project with that kind and name counts.
    if (excludeNoteId)
        sql += QStringLiteral(" AND NOTEID <> :NOTEID");
    auto q = m_form.DM()->NewArchiveQuery(sql);
    q->paramByName(QStringLiteral("PROJID")).setValue(projId);
    q->paramByName(QStringLiteral("NKEY")).setValue(nkey);
    q->paramByName(QStringLiteral("NOTE")).setValue(note);
    if (excludeNoteId)
        q->paramByName(QStringLiteral("NOTEID")).setValue(*excludeNoteId);
    q->open();
    const bool exists = !q->isEmpty();
    q->close();
    return exists;
}

bool TDocumentEditing::NoteMayBeSaved() {
    // With no notes dataset, or no edit in progress, there is nothing to test and the save goes
    // on.
    DataSet* notes = PartsOf(ekNote).dataSet;
    if (!notes || !notes->isEditing())
        return true;
    // The note's own project: in the list of all notes it need not be the current one.
    if (NoteExists(CurrentInt(notes, QStringLiteral("PROJID")), CurrentText(notes, QStringLiteral("NKEY")),
                   CurrentText(notes, QStringLiteral("NOTE")), KeyOf(notes, QStringLiteral("NOTEID")))) {
        Message(QStringLiteral("Пояснительная записка с таким видом уже существует в данном проекте"));
        return false;
    }
    return true;
}

void TDocumentEditing::SaveNote() {
    const TMainView& v = m_form.View();
    if (!NoteMayBeSaved())
        return;
    // The duplicate test has already run, so a refused note is never posted; PostAndLeave is
    // passed INVNUM and the notes grid.
    m_form.PostAndLeave(PartsOf(ekNote).dataSet, v.PanelNotes, QStringLiteral("INVNUM"), v.NGrid);
}

void TDocumentEditing::SaveSmeta() {
    const TMainView& v = m_form.View();
    DataSet* smets = PartsOf(ekSmeta).dataSet;
    // Read before PostAndLeave runs, so the test after it knows whether an edit was being posted,
    // not what state the dataset is in after leaving.
    const bool posting = smets->isEditing();
    // The number test runs only when the post succeeded and a record was being edited, and it is
    // given the estimate's own SMETID.
    if (!m_form.PostAndLeave(smets, v.PanelSmets, QStringLiteral("SmetID"), v.SGrid) || !posting)
        return;
    // The number is told after the save: the estimate stays saved.
    if (m_form.DM()->SmetNumberExists(CurrentText(smets, QStringLiteral("SNOMER")),
                                      CurrentInt(smets, QStringLiteral("PROJID")),
                                      CurrentInt(smets, QStringLiteral("SMETID"))))
        ErrorDialog(QStringLiteral("Такой номер сметы уже существует"));
}

void TDocumentEditing::SaveDraft() {
    const TMainView& v = m_form.View();
    DataSet* drafts = PartsOf(ekDraft).dataSet;
    // DraftSetExists is asked with the project, NOMENCLATURA, MARKA and the set's own DRAFTID key;
    // a true answer refuses the save before anything is posted, so the record stays in editing.
    if (drafts->isEditing() &&
        m_form.DM()->DraftSetExists(
            CurrentInt(drafts, QStringLiteral("PROJID")), CurrentText(drafts, QStringLiteral("NOMENCLATURA")),
            CurrentText(drafts, QStringLiteral("MARKA")), KeyOf(drafts, QStringLiteral("DRAFTID")))) {
        ErrorDialog(QStringLiteral("Такой комплект уже существует"));
        return;
    }
    // The drawing-set grid gets the focus only after a successful post.
    if (m_form.PostAndLeave(drafts, v.PanelDrafts1, QStringLiteral("INVNUM"), v.DraftSplitter))
        v.DGrid->setFocus();
}

void TDocumentEditing::SavePosition() {
    const TMainView& v = m_form.View();
    DataSet* positions = PartsOf(ekPosition).dataSet;
    if (positions->isEditing()) {
        QStringList report;
        // In debug mode PositionExists gets a report list, and its lines go to the window's
        // diagnostics before the message; otherwise it is passed null.
        const bool debug = TArchiveCore::Instance().DebugMode();
        if (m_form.DM()->PositionExists(CurrentInt(positions, QStringLiteral("PROJID")),
                                        CurrentText(positions, QStringLiteral("NAZNACH")),
                                        CurrentText(positions, QStringLiteral("POSIT")),
                                        KeyOf(positions, QStringLiteral("POSITID")),
                                        debug ? &report : nullptr)) {
            for (const QString& line : report)
                m_form.Diagnostic(line);
            Message(QStringLiteral("Такой комплект чертежей уже существует"));
            return;
        }
    }
    m_form.PostAndLeave(positions, v.PanelPos, QStringLiteral("InvNum"), v.PosSplitter);
}

void TDocumentEditing::SaveList() {
    const TMainView& v = m_form.View();
    DataSet* sheets = PartsOf(ekList).dataSet;
    // A null sheets dataset, or one not being edited, skips straight to the leaving steps.
    if (sheets && sheets->isEditing()) {
        // A sheet without its drawing set would be shown in no list at all.
        if (CurrentInt(sheets, QStringLiteral("DRAFTID")) <= 0) {
            platform::interaction().message(&m_form, QGuiApplication::applicationDisplayName(),
                                            QStringLiteral("Неверно установлена связь!"),
                                            platform::MessageIcon::Warning);
            return;
        }
        QString error;
        // By its key: sheets may share a name (and a number).
        if (!PostAndLocate(sheets, QStringLiteral("LISTID"), &error)) {
            if (!error.isEmpty())
                ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка при сохранении"), error);
            return;
        }
    }
    // The leaving steps run both for a posted sheet and for one that was not being edited; the
    // drawing splitter comes back and the sheet grid takes the focus.
    v.PanelLists->setEnabled(false);
    v.DraftSplitter->setEnabled(true);
    v.GridLists->setFocus();
    v.Notebook->setEnabled(true);
    v.PanelBuild->setEnabled(true);
    v.PanelProjMain->setEnabled(true);
    v.PrjGrid->setEnabled(true);
    m_form.SetEditMode(emBrowse);
    // The details are hidden again unless they are chosen to be shown, as in CancelKind.
    if (!m_form.Editing().DetailsShown())
        m_form.HideDetails();
}

void TDocumentEditing::SaveLetterOut() {
    // A hook set by the window replaces the whole default save, the hiding of the buttons
    // included.
    if (const auto& hook = m_form.Hooks().SaveLetterOut)
        return hook();
    const TMainView& v = m_form.View();
    // The letter buttons are hidden only after a successful post; after a failed one they stay.
    if (m_form.PostAndLeave(PartsOf(ekLetterOut).dataSet, v.PanelISH, QString(), v.LetIshGrid))
        ShowLetterButtons(false);
}

void TDocumentEditing::SaveLetterIn() {
    if (const auto& hook = m_form.Hooks().SaveLetterIn)
        return hook();
    const TMainView& v = m_form.View();
    m_form.PostAndLeave(PartsOf(ekLetterIn).dataSet, v.PanelVH, QString(), v.LetVhGrid);
}

// ------------------------------------------------------------------- cancel

void TDocumentEditing::Cancel() {
    CancelKind(m_form.CurrentKind());
}

// Browse mode and the hiding of details come before the switch, so even an unknown kind, which
// only shows "Выберите объект", leaves the window in browse.
void TDocumentEditing::CancelKind(int kind) {
    if (!m_form.Editing().DetailsShown())
        m_form.HideDetails();
    m_form.SetEditMode(emBrowse);
    switch (kind) {
    case ekProject:
        LeaveProject();
        break;
    case ekLetterOut:
        CancelLetterOut();
        break;
    case ekNote:
    case ekSmeta:
    case ekDraft:
    case ekDraft2:
    case ekPosition:
    case ekLetterIn:
    case ekProtocol:
    // These kinds need no step of their own: LeaveEdit gets the kind's dataset, panel and locked
    // list from PartsOf.
    case ekList: {
        const Parts parts = PartsOf(kind);
        m_form.LeaveEdit(parts.dataSet, parts.panel, parts.list);
        break;
    }
    default:
        ErrorDialog(QStringLiteral("Выберите объект"));
        break;
    }
}

void TDocumentEditing::CancelLetterOut() {
    // A set hook replaces this default too; otherwise the letter buttons are hidden after
    // LeaveEdit, whatever its outcome.
    if (const auto& hook = m_form.Hooks().CancelLetterOut)
        return hook();
    const Parts parts = PartsOf(ekLetterOut);
    m_form.LeaveEdit(parts.dataSet, parts.panel, parts.list);
    ShowLetterButtons(false);
}

void TDocumentEditing::LeaveProject() {
    const TMainView& v = m_form.View();
    TRQuery* projects = m_form.DM()->qProjects();
    // Only an edit in progress is cancelled; the leaving steps run either way, the same ones as in
    // SaveProject.
    if (projects->isEditing())
        SafeCancelWithDetails(projects);
    v.DetPanProj->setEnabled(false);
    if (!m_form.MenuItem(QStringLiteral("Показать детали проекта"))->isChecked())
        v.DetPanProj->hide();
    v.PanelProjMain->setEnabled(true);
    v.PrjGrid->setEnabled(true);
    v.PrjGrid->setFocus();
    v.Notebook->setEnabled(true);
    v.PanelBuild->setEnabled(true);
    m_form.SetEditMode(emBrowse);
}

// ------------------------------------------------------------------- delete

int TDocumentEditing::ProjectDocumentCount(int projId) {
    // One query adds up the counts of four tables for the project, selected from RDB$DATABASE,
    // Firebird's one-row table, so exactly one row comes back; the single :ID parameter serves all
    // four subqueries. Example: 2 notes, no estimates, 1 drawing set and 3 positions give 6.
    auto q = m_form.DM()->NewArchiveQuery(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM NOTES WHERE PROJID = :ID) + "
                       "(SELECT COUNT(*) FROM SMETS2 WHERE PROJID = :ID) + "
                       "(SELECT COUNT(*) FROM DRAFTS WHERE PROJID = :ID) + "
                       "(SELECT COUNT(*) FROM D2POSIT WHERE PROJID = :ID) FROM RDB$DATABASE"));
    q->paramByName(QStringLiteral("ID")).setValue(projId);
    q->open();
    const int count = int(q->field(0)->asInteger());
    q->close();
    return count;
}

void TDocumentEditing::Delete() {
    struct Question {
        int kind;
        const char16_t* text;
        const char* field;
    };
    // One entry per kind: the opening words of the confirmation and the field whose text follows
    // them. A kind missing from the table gets "Выберите объект".
    static const Question questions[] = {
        {ekProject, u"Вы хотите удалить проект ", "PNAME"},
        {ekNote, u"Вы хотите удалить записку ", "NOTE"},
        {ekSmeta, u"Вы хотите удалить смету ", "SMETA"},
        {ekDraft, u"Вы хотите удалить чертеж ", "DRAFT"},
        {ekDraft2, u"Вы хотите удалить чертеж ", "Name"},
        {ekPosition, u"Вы хотите удалить позицию ", "Name"},
        {ekLetterOut, u"Вы хотите удалить письмо ", "NAME"},
        {ekLetterIn, u"Вы хотите удалить письмо ", "CONTENTS_VH"},
        {ekProtocol, u"Вы хотите удалить протокол ", "CONTENTS"},
        {ekList, u"Вы хотите удалить листы чертежа ", "NAME"},
    };
    const int kind = m_form.CurrentKind();
    const Question* question = nullptr;
    // A linear search; each kind appears once in the table, so the match found is the only one.
    for (const Question& q : questions)
        if (q.kind == kind)
            question = &q;
    if (!question) {
        ErrorDialog(QStringLiteral("Выберите объект"));
        return;
    }
    const Parts parts = PartsOf(kind);
    // NeedRow decides on the kind's grid; when it returns true the command stops before any
    // question is asked.
    if (m_form.NeedRow(parts.grid))
        return;
    DataSet* ds = parts.dataSet;
    // Only projects are counted before deleting; the other kinds go straight to the question.
    if (kind == ekProject) {
        // Documents of a deleted project would point at nothing and show in no list.
        const int documents = ProjectDocumentCount(CurrentInt(ds, QStringLiteral("PROJID")));
        if (documents > 0) {
            Message(QStringLiteral("Проект содержит документы (%1). Сначала перенесите или удалите их.")
                        .arg(documents));
            return;
        }
    }
    // Example: for an estimate whose SMETA is "Смета 1" followed by blanks, the text becomes "Вы
    // хотите удалить смету Смета 1?".
    const QString text = QString::fromUtf16(question->text) +
                         TrimTrailingBlanks(CurrentText(ds, QLatin1String(question->field))) + u'?';
    if (!platform::interaction().confirm(&m_form, QGuiApplication::applicationDisplayName(), text, false))
        return;
    // SafeDelete runs only after the question has been confirmed.
    SafeDelete(ds);
}
