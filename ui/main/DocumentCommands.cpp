/*
 * Carries out the side commands of document editing in the main window. The constructor puts three
 * of them on the form's shared TCommandHooks and connects the panel buttons and the old-project
 * check box so that every click runs inside TDocumentEditing::Guarded. The note and estimate
 * commands follow one sequence: start an edit unless one is already open, set the fields, then
 * post and locate the record again. If setting or saving fails, only an edit the command began
 * itself is cancelled. SmetFiles either opens the estimate's file or lets the user pick one that
 * AssignSmetFile writes into the estimate.
 */
#include "ui/main/DocumentCommands.h"

#include "app/ArchiveApplication.h"
#include "app/ArchiveCore.h"
#include "data/DataMod.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/Dictionaries.h"
#include "ui/dialogs/DocumentFiles.h"
#include "ui/main/Cascades.h"
#include "ui/main/CommandHooks.h"
#include "ui/main/DocumentEditing.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/EditingValues.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/MainForm.h"
#include "ui/main/ProjectPanel.h"
#include "widgets/DBWidgets.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QToolButton>

using editing::CurrentInt;
using editing::CurrentValue;
using editing::DataSetOf;
using editing::HasCurrentRecord;
using platform::db::DataSet;

namespace {

// Shows the error window only for a non-empty message, so a failed post that reports no text stays
// silent.
void showSaveError(const QString& error) {
    if (!error.isEmpty())
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка при сохранении"), error);
}

// A warning box titled with the application's display name, used when setting a field raises a
// database error.
void warn(QWidget* parent, const QString& text) {
    platform::interaction().message(parent, QGuiApplication::applicationDisplayName(), text,
                                    platform::MessageIcon::Warning);
}

} // namespace

QString SmetDirectory(const QString& file, const QString& smetsRoot) {
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    const QString path = QDir::fromNativeSeparators(file);
    QString root = QDir::fromNativeSeparators(smetsRoot);
    // Trailing slashes are stripped so that a root given with or without one compares the same,
    // and the character checked right after the root is the separator.
    while (root.endsWith(u'/'))
        root.chop(1);
    // Only a file inside the folder loses the folder's path: a folder that
    // merely begins with the same letters ("Сметы2") is another folder.
    if (root.isEmpty() || !path.startsWith(root, cs) || path.size() <= root.size() ||
        path.at(root.size()) != u'/')
        return file;
    // Returns the part after the root in native separators. A file outside the folder was returned
    // above exactly as given, with its separators unconverted.
    return QDir::toNativeSeparators(path.mid(root.size()));
}

// The hook lambdas capture this, so this object has to exist for as long as the form can call
// those hooks.
TDocumentCommands::TDocumentCommands(TMainForm& form, TDocumentEditing& editing)
    : m_form(form)
    , m_editing(editing) {
    TCommandHooks& hooks = form.Hooks();
    hooks.RemoveDebt = [this] {
        RemoveDebt();
    };
    hooks.ViewSmetFile = [this] {
        SmetFiles();
    };
    // Note folder requests go straight to the free ShowNoteFolder with the form as parent; the
    // leading :: picks the free function, not a member.
    hooks.ShowNoteFolder = [this](int bkey, const QString& pkind, const QString& pkey, int invnum) {
        ::ShowNoteFolder(&m_form, bkey, pkind, pkey, invnum);
    };

    const TMainView& v = form.View();
    Bind(v.PanelNotes->LocFioBtn, &TDocumentCommands::IssueNote);
    Bind(v.PanelNotes->SectionsBtn, &TDocumentCommands::NoteSections);
    Bind(v.PanelSmets->SectionsBtn, &TDocumentCommands::SmetFiles);
    Bind(v.DetPanProj->GipBtn, &TDocumentCommands::ChooseChiefEngineer);
    Bind(v.PanelProt->ObjectBtn, &TDocumentCommands::ChooseProtocolBuild);
    // The check box is connected here rather than through Bind because the command needs its
    // checked state; it still runs inside Guarded.
    connect(v.DetPanProj->OldProject, &QCheckBox::clicked, this, [this](bool checked) {
        TDocumentEditing::Guarded([this, checked] { OldProjectClicked(checked); });
    });
}

// Wraps the member pointer in a lambda run through Guarded. An aborted operation is dropped
// silently, and other database or standard errors from a bound command show an error window.
void TDocumentCommands::Bind(QAbstractButton* button, void (TDocumentCommands::*command)()) {
    connect(button, &QAbstractButton::clicked, this,
            [this, command] { TDocumentEditing::Guarded([this, command] { (this->*command)(); }); });
}

// --------------------------------------------------------------- note issue

bool TDocumentCommands::PostNote(DataSet* notes, bool wasEditing) {
    // PostAndLocate saves the note and finds it again by NOTEID; on failure it may hand back the
    // error text through error.
    QString error;
    if (PostAndLocate(notes, QStringLiteral("NOTEID"), &error))
        return true;
    showSaveError(error);
    // A note the clerk was not editing does not stay half changed.
    if (!wasEditing && notes->isEditing())
        SafeCancelWithDetails(notes);
    return false;
}

// The employee is chosen before any edit starts, so closing the dictionary leaves the note
// untouched. wasEditing records whether the clerk already had the note open, and that decides
// whether a later failure cancels the edit.
void TDocumentCommands::IssueNote() {
    TDM* dm = m_form.DM();
    DataSet* notes = DataSetOf(m_form.View().NGrid);
    if (!HasCurrentRecord(notes)) {
        m_form.NeedRow(m_form.View().NGrid);
        return;
    }
    int sotrId = 0;
    QString fio;
    // A false return ends the command before any edit begins.
    if (!SelectSotrud(&m_form, *dm, sotrId, fio))
        return;
    const bool wasEditing = notes->isEditing();
    if (!wasEditing && !SafeEditWithDetails(notes))
        return;
    // Setting a field can raise a database error. The command then warns and cancels only an edit
    // it started, so the clerk's own open edit keeps its values.
    try {
        notes->fieldByName(QStringLiteral("LOCATION"))->setAsInteger(sotrId);
        notes->fieldByName(QStringLiteral("LOC_FIO"))->setValue(fio);
    } catch (const platform::db::Error& e) {
        warn(&m_form, e.message());
        if (!wasEditing)
            SafeCancelWithDetails(notes);
        return;
    }
    // A note being added or changed is saved only past the checks of its save.
    if (wasEditing && !m_editing.NoteMayBeSaved())
        return;
    // When the note was already being edited, the whole record is posted, so the clerk's other
    // unsaved changes are saved along with the issue.
    PostNote(notes, wasEditing);
}

// Unlike IssueNote, the note's save checks run before anything is cleared, so a refused note that
// is being edited keeps its issue fields.
void TDocumentCommands::RemoveDebt() {
    const TMainView& v = m_form.View();
    DataSet* notes = DataSetOf(v.NGrid);
    if (!HasCurrentRecord(notes)) {
        m_form.NeedRow(v.NGrid);
        return;
    }
    const bool wasEditing = notes->isEditing();
    if (wasEditing && !m_editing.NoteMayBeSaved())
        return;
    if (!wasEditing && !SafeEditWithDetails(notes))
        return;
    // DATE_VYD is cleared together with the two fields that IssueNote sets.
    for (const char* field : {"LOCATION", "LOC_FIO", "DATE_VYD"})
        notes->fieldByName(QLatin1String(field))->clear();
    PostNote(notes, wasEditing);
}

// ---------------------------------------------------------------- projects

void TDocumentCommands::ChooseChiefEngineer() {
    // Only GipName of the chosen id goes into GIP, not the id itself. An existing edit is used as
    // it is; otherwise an edit starts only when a project is current. Whatever the outcome, the
    // focus ends on the project name editor.
    TDM* dm = m_form.DM();
    const TMainView& v = m_form.View();
    int gipId = 0;
    if (SelectGip(&m_form, *dm, gipId)) {
        TRQuery* projects = dm->qProjects();
        const bool wasEditing = projects->isEditing();
        // Short-circuit order: SafeEditWithDetails is tried only when no edit is open and a
        // project is current.
        if (wasEditing || (HasCurrentRecord(projects) && SafeEditWithDetails(projects))) {
            try {
                projects->fieldByName(QStringLiteral("GIP"))->setValue(dm->GipName(gipId));
            } catch (const platform::db::Error& e) {
                warn(&m_form, e.message());
                if (!wasEditing)
                    SafeCancelWithDetails(projects);
            }
        }
    }
    v.DetPanProj->Pname->setFocus();
}

// Outside an edit, the click changes only the check box and not ISOLD; inside one, ISOLD takes "T"
// or "F".
void TDocumentCommands::OldProjectClicked(bool checked) {
    TRQuery* projects = m_form.DM()->qProjects();
    if (projects->isEditing())
        projects->fieldByName(QStringLiteral("ISOLD"))
            ->setValue(checked ? QStringLiteral("T") : QStringLiteral("F"));
}

// ------------------------------------------------------------------- files

void TDocumentCommands::NoteSections() {
    const TMainView& v = m_form.View();
    DataSet* notes = DataSetOf(v.NGrid);
    // The window gets the notes grid's data source and the current NOTEID. The refresh below finds
    // the note again by the name of the data set's first field, whichever field that is.
    ShowNoteSections(&m_form, v.NGrid->dataSource(), CurrentInt(notes, QStringLiteral("NOTEID")));
    // Read again on the same note; a note being typed is left as it is (its
    // save reads the notes again).
    if (notes && notes->isActive() && !notes->isEditing() && notes->fieldCount() > 0)
        RefreshAndLocate(notes, notes->field(0)->fieldName());
}

// There are two paths. When the application can open the estimate's file, the estimates are read
// again (unless one is being edited) and the command ends. Otherwise every estimate of the current
// project is loaded for the chooser.
void TDocumentCommands::SmetFiles() {
    TDM* dm = m_form.DM();
    const TMainView& v = m_form.View();
    DataSet* smets = DataSetOf(v.SGrid);
    if (!HasCurrentRecord(smets)) {
        m_form.NeedRow(v.SGrid);
        return;
    }
    const int smetId = CurrentInt(smets, QStringLiteral("SMETID"));
    if (TArchiveApplication::Instance().OpenSmetFile(smetId)) {
        if (!smets->isEditing())
            RefreshAndLocate(smets, QStringLiteral("SmetID"));
        return;
    }
    // The project comes from qProjects, not from the estimate row, so an estimate without a
    // project takes the currently selected one in AssignSmetFile.
    const int projId = CurrentInt(dm->qProjects(), QStringLiteral("PROJID"));
    // Joins each estimate with its project and build so the chooser has pkey, pkind and bkey; :ID
    // limits the rows to one project, ordered by InvNum.
    auto estimates = dm->NewArchiveQuery(
        QStringLiteral("select a.*, b.projid, b.buildid, b.pkey, b.pkind, c.buildid, c.bkey from smets2 a, "
                       "projects b, builds c where (a.projid = b.projid) and (b.buildid = c.buildid) and "
                       "(a.projid=:ID) order by a.InvNum"));
    estimates->paramByName(QStringLiteral("ID")).setValue(projId);
    estimates->open();
    // Positioned on the current SMETID so the chooser starts at this estimate.
    estimates->locate(QStringLiteral("SMETID"), smetId);
    QString chosen;
    if (!ChooseSmetFile(&m_form, estimates.get(), &chosen))
        return;
    // Only a user with full rights assigns files.
    if (TArchiveCore::Instance().UserRole() != urFull)
        return;
    // The role check comes after the chooser, so any user can browse the files, but only urFull
    // reaches this confirmation and the assignment.
    if (!platform::interaction().confirm(&m_form, QGuiApplication::applicationDisplayName(),
                                         QStringLiteral("Вы точно хотите назначить смету?"), false))
        return;
    AssignSmetFile(smets, projId, chosen);
}

// The root passed to SmetDirectory is the document root and the estimates folder joined as plain
// strings, with no separator added between them.
bool TDocumentCommands::AssignSmetFile(DataSet* smets, int projId, const QString& file) {
    TDM* dm = m_form.DM();
    TArchiveCore& core = TArchiveCore::Instance();
    if (!HasCurrentRecord(smets))
        return false;
    const QString directory = SmetDirectory(file, core.GetDocumentRoot() + core.SmetsFolder());
    const bool wasEditing = smets->isEditing();
    if (!wasEditing && !SafeEditWithDetails(smets))
        return false;
    try {
        // The registered number and the project of an estimate stay: only
        // an estimate without them takes them.
        platform::db::Field* project = smets->fieldByName(QStringLiteral("PROJID"));
        // A zero counts as missing just as a null does; either way the estimate takes projId.
        if (project->isNull() || project->asInteger() == 0)
            project->setAsInteger(projId);
        platform::db::Field* invNum = smets->fieldByName(QStringLiteral("InvNum"));
        // NextNumber is asked only for an estimate without a number, so assigning another file
        // never renumbers an estimate.
        if (invNum->isNull() || invNum->asInteger() == 0)
            invNum->setAsInteger(dm->NextNumber(QStringLiteral("SMETS2"), QStringLiteral("InvNum")));
        // A path longer than the column is refused, never cut.
        smets->fieldByName(QStringLiteral("Directory"))->setValue(directory);
    } catch (const platform::db::Error& e) {
        warn(&m_form, e.message());
        if (!wasEditing)
            SafeCancelWithDetails(smets);
        return false;
    }
    // A failed save cancels only an edit this method began. If the estimate was already being
    // edited, the new Directory and the other values stay in that edit.
    QString error;
    if (PostAndLocate(smets, QStringLiteral("SmetID"), &error))
        return true;
    showSaveError(error);
    if (!wasEditing && smets->isEditing())
        SafeCancelWithDetails(smets);
    return false;
}

// --------------------------------------------------------------- protocols

void TDocumentCommands::ChooseProtocolBuild() {
    // A ChooseBuild hook, when the form has one, replaces the builds dictionary. Afterwards, if
    // the protocol's object field is not null, the current build is set to it, and then
    // ProjectChanged runs the cascade.
    TDM* dm = m_form.DM();
    const TMainView& v = m_form.View();
    // Moving in the dictionary moves the current build; the project cascade
    // writes it into the protocol being edited.
    if (const auto& choose = m_form.Hooks().ChooseBuild)
        choose();
    else
        ChooseBuild(&m_form, dm->qBuilds());
    const QVariant object = CurrentValue(DataSetOf(v.GridProt), QStringLiteral("object"));
    if (!object.isNull())
        dm->qBuilds()->locate(QStringLiteral("BUILDID"), object);
    m_form.Cascades().ProjectChanged();
}
