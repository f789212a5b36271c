/*
 * Wires the main window's folder maintenance hooks to commands that read the document on the
 * current page, pass its key to the folders routines with the data module, and then re-read or
 * reopen its list. kindInfo maps a page kind to its folders kind, key column and file mark column.
 * listOf finds the dataset behind that kind's grid. The transfer's chooser is a file-level
 * function: ConnectFolderCommands fills in ChooseBuildAndProject only when SetProjectChooser has
 * not already set one, so a chooser set before connecting is kept. Reports go to a non-modal
 * report window that frees itself when closed.
 */
#include "ui/main/FolderCommands.h"

#include "ui/dialogs/SearchPrjForm.h"

#include "app/ArchiveCore.h"
#include "app/FolderMaintenance.h"
#include "data/DataMod.h"
#include "db/DataSet.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ostrak/Ostrak.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/ReportForm.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QDateTime>
#include <QGuiApplication>

#include <optional>

using folders::TDocKind;
using platform::db::DataSet;

namespace {

// Shared by moveDocument and the two setters below; while it is empty, moveDocument returns before
// asking anything.
TProjectChooser g_chooser;

struct TKindInfo {
    TDocKind kind;
    const char* key;  // the key column of the kind's list
    // removeLink rejects a kind whose mark is null, so only the kinds given a column here can lose
    // their link.
    const char* mark; // its file mark column, or null
};

// Only these eight kinds have info. Any other kind gives nullopt: createServerFolder and
// moveDocument then return silently, and removeLink shows a warning.
std::optional<TKindInfo> kindInfo(int kind) {
    switch (kind) {
    case ekProject:
        return TKindInfo{TDocKind::Project, "PROJID", nullptr};
    case ekNote:
        return TKindInfo{TDocKind::Note, "NOTEID", "W_FILE"};
    case ekSmeta:
        return TKindInfo{TDocKind::Smeta, "SMETID", "W_FILE"};
    case ekDraft:
        return TKindInfo{TDocKind::Draft, "DRAFTID", nullptr};
    case ekPosition:
        return TKindInfo{TDocKind::Position, "POSITID", nullptr};
    case ekLetterOut:
        return TKindInfo{TDocKind::LetterOut, "LETID", "W_FILE"};
    case ekLetterIn:
        return TKindInfo{TDocKind::LetterIn, "LETVHID", "W_FILE"};
    case ekProtocol:
        return TKindInfo{TDocKind::Protocol, "ID", "W_FILE"};
    default:
        return std::nullopt;
    }
}

// Null when the form has no grid for the kind.
DataSet* listOf(TMainForm& form, int kind) {
    TrDBGrid* grid = form.GridOfKind(kind);
    return grid ? grid->dataModel()->dataSet() : nullptr;
}

// Expects a non-null dataset that has the column; callers first make sure a row is there. The
// value is narrowed to int.
int keyOf(DataSet* ds, const char* key) {
    return int(ds->fieldByName(QLatin1String(key))->asInteger());
}

// 0 stands for no position when the list is missing, closed or empty; the result is only used to
// place the chooser at its start.
int currentId(DataSet* ds, const char* key) {
    return ds && ds->isActive() && !ds->isEmpty() ? keyOf(ds, key) : 0;
}

// The message box is titled with the application's display name.
void inform(QWidget* parent, const QString& text, platform::MessageIcon icon) {
    platform::interaction().message(parent, QGuiApplication::applicationDisplayName(), text, icon);
}

// The text report window, not modal, freed when it is closed.
TReportForm* openReport(TMainForm& form) {
    // The form is the QObject parent, and WA_DeleteOnClose frees the window as soon as the user
    // closes it, so callers keep it no longer than their writer.
    auto* report = new TReportForm(&form);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->SetReportWidth(600);
    report->SetScrollBars(true, true);
    report->show();
    return report;
}

// Writes the title and a blank line, then each line. With no lines it writes a single note
// instead. The first line that Add refuses stops the loop, and the remaining lines are dropped.
void showReport(TMainForm& form, const QString& title, const QStringList& lines) {
    TReportWriter writer(openReport(form));
    writer.Add(title);
    writer.Add(QString());
    if (lines.isEmpty())
        writer.Add(QStringLiteral("Переименовывать нечего"));
    for (const QString& line : lines)
        if (!writer.Add(line))
            return;
}

// ------------------------------------------------------------------ commands

void createServerFolder(TMainForm& form) {
    TDM* dm = form.DM();
    const int kind = form.CurrentKind();
    const auto info = kindInfo(kind);
    if (!dm || !info)
        return;
    // A true answer from NeedRow ends the command before any key is read.
    if (form.NeedRow(form.GridOfKind(kind)))
        return;
    DataSet* ds = listOf(form, kind);
    // The key is read now, while the grid is still on the chosen row, so the locate below can find
    // the same document after LocateDocument has moved the cursors.
    const int id = keyOf(ds, info->key);
    if (kind == ekNote || kind == ekSmeta || kind == ekDraft || kind == ekPosition) {
        // Build and project move to the document's own, the list finds it again.
        form.LocateDocument(ds);
        if (ds->isActive())
            ds->locate(QLatin1String(info->key), id);
    }
    // The folder is created with the form's current date.
    folders::CreateServerFolder(*dm, info->kind, id, form.Today());
}

void checkNoteDocuments(TMainForm& form) {
    TDM* dm = form.DM();
    DataSet* notes = listOf(form, ekNote);
    // Runs only on the notes page with a note row to check; anything else only shows a prompt to
    // choose a document.
    if (!dm || form.CurrentKind() != ekNote || !notes || !notes->isActive() || notes->isEmpty()) {
        inform(&form, QStringLiteral("Выберите документ!"), platform::MessageIcon::Information);
        return;
    }
    folders::CheckNoteDocuments(*dm, keyOf(notes, "NOTEID"));
    // Re-reads the notes list and returns it to the same NOTEID.
    RefreshAndLocate(notes, QStringLiteral("NOTEID"));
}

void removeLink(TMainForm& form) {
    // Only an answer of 1 continues. Any other answer leaves the record untouched.
    if (ostrak::Confirm(QStringLiteral("ПОДТВЕРЖДЕНИЕ!"), QStringLiteral("Убрать ссылку на документ?"), 1) !=
        1)
        return;
    const int kind = form.CurrentKind();
    const auto info = kindInfo(kind);
    // Projects, drafts, positions and unknown kinds have no mark column, so they get the critical
    // message.
    if (!info || !info->mark) {
        inform(&form, QStringLiteral("Выберите объект"), platform::MessageIcon::Critical);
        return;
    }
    DataSet* ds = listOf(form, kind);
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    if (!SafeEditWithDetails(ds))
        return;
    // The mark is set to an empty string, not to null.
    ds->fieldByName(QLatin1String(info->mark))->setAsString(QString());
    QString error;
    // When the post fails, an error text is shown only if there is one. A record still in edit is
    // cancelled so the list does not stay in edit mode with the cleared mark.
    if (!PostAndLocate(ds, QLatin1String(info->key), &error)) {
        if (!error.isEmpty())
            ShowDataError(QStringLiteral("Ошибка изменения!"), error);
        if (ds->isEditing())
            SafeCancel(ds);
    }
}

void moveDocument(TMainForm& form) {
    TDM* dm = form.DM();
    const int kind = form.CurrentKind();
    const auto info = kindInfo(kind);
    if (!dm || !info)
        return;
    if (form.NeedRow(form.GridOfKind(kind)))
        return;
    // The chooser is checked after the row check, so a missing row is reported first.
    if (!g_chooser)
        return;
    DataSet* ds = listOf(form, kind);
    const int id = keyOf(ds, info->key);
    int buildId = 0;
    int projId = 0;
    // The chooser opens at the data module's current build and project, or at 0 where none exists.
    // A cancel leaves everything as it was.
    if (!g_chooser(&form, QStringLiteral("Перенос док-та в другой проект/стройку "),
                   currentId(dm->qBuilds(), "BUILDID"), currentId(dm->qProjects(), "PROJID"), &buildId,
                   &projId))
        return;
    const QString caption = QGuiApplication::applicationDisplayName();
    // Moving a whole project needs one more confirmation, and its default answer is no.
    if (kind == ekProject &&
        !platform::interaction().confirm(&form, caption,
                                         QStringLiteral("Вы точно хотите переместить проект?"), false))
        return;
    bool withFiles = folders::KindHasFiles(info->kind);
    // A protocol's files are offered for moving only when it has no DIRECTORY column, or its
    // DIRECTORY is blank once trailing blanks are cut. For example, "   " counts as blank and the
    // question is asked.
    if (kind == ekProtocol) {
        const platform::db::Field* directory = ds->findField(QStringLiteral("DIRECTORY"));
        withFiles = !directory || TrimTrailingBlanks(directory->asString()).isEmpty();
    }
    // The answer defaults to no, so files move only on an explicit yes.
    if (withFiles)
        withFiles = platform::interaction().confirm(
            &form, caption, QStringLiteral("Перенести также файлы документа в новое место?"), false);
    const folders::TTransfer result =
        folders::TransferDocument(*dm, info->kind, id, buildId, projId, withFiles);
    // The list is reopened after a move, and also after a failure. Any other result leaves it as
    // it is.
    if (result == folders::TTransfer::Moved || result == folders::TTransfer::Failed)
        SafeReopen(ds);
}

void checkIntegrity(TMainForm& form) {
    TDM* dm = form.DM();
    if (!dm)
        return;
    TReportWriter writer(openReport(form));
    // The lambda hands Add's answer back, so the report writer learns when a line was refused.
    folders::WriteCheckReport(
        *dm, [&writer](const QString& line) { return writer.Add(line); }, QDateTime::currentDateTime());
}

void correctSmets(TMainForm& form) {
    TDM* dm = form.DM();
    if (!dm)
        return;
    // The smeta list is re-read only when at least one number was corrected.
    if (folders::CorrectSmetNumbers(*dm) > 0) {
        DataSet* smets = listOf(form, ekSmeta);
        if (smets && smets->isActive())
            RefreshAndLocate(smets, QStringLiteral("SMETID"));
    }
}

} // namespace

void SetProjectChooser(TProjectChooser chooser) {
    g_chooser = std::move(chooser);
}

// Each hook captures the form by reference and is stored in the form's own hooks, so each one
// lives no longer than the form it calls.
void ConnectFolderCommands(TMainForm& form) {
    if (!g_chooser)
        g_chooser = [](QWidget* parent, const QString& caption, int buildId, int projectId,
                       int* chosenBuildId, int* chosenProjectId) {
            return ChooseBuildAndProject(parent, caption, buildId, projectId, chosenBuildId, chosenProjectId);
        };
    TCommandHooks& hooks = form.Hooks();
    hooks.CreateServerFolder = [&form] {
        createServerFolder(form);
    };
    hooks.CheckNoteDocuments = [&form] {
        checkNoteDocuments(form);
    };
    hooks.RemoveLink = [&form] {
        removeLink(form);
    };
    hooks.MoveDocument = [&form] {
        moveDocument(form);
    };
    hooks.CheckIntegrity = [&form] {
        checkIntegrity(form);
    };
    // Shortening names needs no data module, while renaming project folders below runs only when
    // the form has one.
    hooks.ShortenFolderNames = [&form] {
        showReport(form, QStringLiteral("Сокращение имен папок до 50 символов"),
                   folders::ShortenFolderNames());
    };
    hooks.RenameProjectFolders = [&form] {
        if (TDM* dm = form.DM())
            showReport(form, QStringLiteral("Переименование папок проектов"),
                       folders::RenameProjectFolders(*dm));
    };
    hooks.CorrectSmetsAndNotes = [&form] {
        correctSmets(form);
    };

    // The one-off maintenance commands are offered in debug mode only.
    const bool debug = TArchiveCore::Instance().DebugMode();
    // These are found by their menu text and the button by its object name; outside debug mode
    // they stay hidden.
    form.MenuItem(QStringLiteral("Сократить имена папок до 50 символов"))->setVisible(debug);
    form.MenuItem(QStringLiteral("Корректировка данных СМЕТ и ПЗ"))->setVisible(debug);
    form.ToolButton(QStringLiteral("ToolButton26"))->setVisible(debug);
}
