/*
 * Runs the main window's archive-and-mail command. The current page gives a grid, a key column and
 * a document kind. The key of that grid's current record is looked up as an archive source, and
 * the source and its name go to the archiving window. That window is reused while it exists and is
 * not freed, and a window that is still running only comes to the front.
 */
#include "ui/main/ArchiveMailHook.h"

#include "mail/ArchiveRarForm.h"
#include "mail/ArchiveSources.h"
#include "ui/controls/RGrids.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"

#include "db/DataSet.h"
#include "desktop/Interaction.h"
#include "widgets/DataSetModel.h"

#include <QGuiApplication>

namespace {

// A default value has a null grid, which marks a page with no documents in the store.
struct PageDocument {
    TrDBGrid* grid = nullptr;
    const char* key = nullptr;
    TArchiveDocument kind = TArchiveDocument::Note;
};

PageDocument documentOfPage(const TMainView& v, int page) {
    switch (page) {
    case pgNotes:
        return {v.NGrid, "NOTEID", TArchiveDocument::Note};
    case pgSmets:
        return {v.SGrid, "SMETID", TArchiveDocument::Smeta};
    case pgDrafts:
        // The current drawing set: one without sheets has no sheet to go by.
        return {v.DGrid, "DRAFTID", TArchiveDocument::DraftSet};
    case pgPositions:
        return {v.PosGrid, "POSITID", TArchiveDocument::Position};
    case pgLettersOut:
        return {v.LetIshGrid, "LETID", TArchiveDocument::LetterOut};
    case pgLettersIn:
        return {v.LetVhGrid, "LETVHID", TArchiveDocument::LetterIn};
    case pgProtocols:
        return {v.GridProt, "ID", TArchiveDocument::Protocol};
    default:
        return {};
    }
}

void message(TMainForm& form, const QString& text) {
    platform::interaction().message(&form, QGuiApplication::applicationDisplayName(), text,
                                    platform::MessageIcon::Information);
}

void archiveAndMail(TMainForm& form) {
    // While a run goes on the window only comes to the front.
    if (TArchiveRarForm* running = CurrentArchiveWindow(form); running && running->IsRunning()) {
        running->show();
        running->raise();
        running->activateWindow();
        return;
    }

    const TMainView& v = form.View();
    const PageDocument document = documentOfPage(v, v.Notebook->currentIndex());
    if (!document.grid) {
        // Orders keep no files in the store.
        message(form, QStringLiteral("Директория с документами не найдена!"));
        return;
    }
    const platform::db::DataSet* ds = document.grid->dataModel()->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty()) {
        message(form, QStringLiteral("Выберите документ!"));
        return;
    }
    // A missing key column or a null key ends the command without a message, and so does a failed
    // lookup below.
    const platform::db::Field* keyField = ds->findField(QLatin1String(document.key));
    if (!keyField || keyField->isNull())
        return;

    TArchiveSource source;
    if (!FindArchiveSource(document.kind, int(keyField->asInteger()), &source))
        return;

    // Looked up again because an idle window found here gets the new source, so no second window
    // is created.
    TArchiveRarForm* window = CurrentArchiveWindow(form);
    if (!window)
        window = new TArchiveRarForm(&form);
    window->SetSource(source.Source);
    window->SetArchiveName(source.Name);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

// Only direct children of the form count, and the first one that is not freed is returned.
TArchiveRarForm* CurrentArchiveWindow(TMainForm& form) {
    // A window that OK or Cancel freed is on its way out.
    for (TArchiveRarForm* window : form.findChildren<TArchiveRarForm*>(Qt::FindDirectChildrenOnly)) {
        if (!window->IsFreed())
            return window;
    }
    return nullptr;
}

void ConnectArchiveAndMail(TMainForm& form) {
    // The hook captures the form by reference, so it must not be called after the form is gone.
    form.Hooks().ArchiveAndMail = [&form] {
        archiveAndMail(form);
    };
}
