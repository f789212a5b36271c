/*
 * Opens the windows over a document's files in the store. The note files window is opened either
 * on a note's folder or bound to a notes source. The estimate files window is used to choose a
 * file. The folder-window factory is registered with the application object. Each window is built
 * and run modally inside `run`, which ignores the silent abort and routes any other exception to
 * the error window.
 */
#include "ui/dialogs/DocumentFiles.h"

#include "app/ArchiveApplication.h"
#include "app/ArchiveCore.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/FolderFilesForms.h"
#include "ui/dialogs/NoteFilesForm.h"
#include "ui/dialogs/SmetFilesForm.h"

#include <QDir>
#include <QTabWidget>

#include <functional>

namespace {

// Makes and shows a window; a failure goes to the error window under `text`.
void run(const QString& text, const std::function<void()>& work) {
    // The silent abort is swallowed without a message. There is no return value, so callers track
    // success through their own flags.
    try {
        work();
    } catch (const platform::db::Abort&) {
    } catch (...) {
        ShowErrorWindow(QStringLiteral("Archive"), text, ErrorMessage(std::current_exception()));
    }
}

const QString kNoteWindowError = QStringLiteral("Произошла ошибка в окне пояснительных записок");

// The equipment drawing kind gets TFormDraftsNO and every other kind gets TListFlsFrm. The window
// is returned already pointed at `folder`, and the caller owns it.
std::unique_ptr<QDialog> makeFolderWindow(TFolderWindow kind, const QString& folder) {
    std::unique_ptr<TFolderPagesForm> window;
    if (kind == TFolderWindow::EquipmentDrawingFiles)
        window = std::make_unique<TFormDraftsNO>();
    else
        window = std::make_unique<TListFlsFrm>();
    window->SetDirectory(folder);
    return window;
}

} // namespace

bool ShowNoteFolder(QWidget* parent, int bkey, const QString& pkind, const QString& pkey, int invnum) {
    QString folder;
    // When the lookup fails, no window is made and only false is returned.
    if (!TArchiveApplication::Instance().FindNoteFolder(bkey, pkind, pkey, invnum, &folder))
        return false;
    run(kNoteWindowError, [&] {
        TNoteFilesForm form(parent);
        // The window starts on the first filter and the files page.
        form.FilterComboBox1->setCurrentIndex(0);
        form.PageControl1->setCurrentWidget(form.TabFiles);
        form.SetDirectory(folder);
        platform::interaction().execDialog(&form);
    });
    // True means only that the folder was found; a failure of the window itself is shown but does
    // not change the result.
    return true;
}

void ShowNoteSections(QWidget* parent, platform::db::DataSource* notes, int noteId) {
    run(kNoteWindowError, [&] {
        TNoteFilesForm form(parent);
        form.SetNotesSource(notes);
        form.SetNoteKey(noteId);
        // The folder-assignment page is shown only to urFull users.
        form.SetAssignPageVisible(TArchiveCore::Instance().UserRole() == urFull);
        // The tree starts at the document store's root.
        const QString root = TArchiveCore::Instance().GetDocumentRoot();
        // When the document root cannot be set, the tree falls back to the process's working
        // directory.
        if (!form.SetDirectory(root))
            form.SetDirectory(QDir::currentPath());
        platform::interaction().execDialog(&form);
    });
}

bool ChooseSmetFile(QWidget* parent, platform::db::Query* estimates, QString* chosenFile) {
    bool chosen = false;
    run(QStringLiteral("Произошла ошибка в окне файлов сметы"), [&] {
        TSmetFilesForm form(parent);
        form.SetEstimates(estimates);
        // A choice needs both the Yes result and a non-empty chosen file. A Yes with no file
        // selected counts as no choice. A null `chosenFile` is allowed; then only the flag reports
        // the choice.
        if (platform::interaction().execDialog(&form) == FileWindowYes && !form.ChosenFile().isEmpty()) {
            if (chosenFile)
                *chosenFile = form.ChosenFile();
            chosen = true;
        }
    });
    return chosen;
}

void RegisterDocumentFileWindows() {
    // The factory is passed as a plain function pointer to the local makeFolderWindow.
    TArchiveApplication::SetFolderWindowFactory(&makeFolderWindow);
}
