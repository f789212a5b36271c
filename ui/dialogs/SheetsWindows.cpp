/*
 * Wraps each sheets and copies window in a guarded make, show and free step, and hands the three
 * openers to the document-file object. RegisterSheetsWindows builds a TSheetsWindows whose
 * callbacks capture the host pointer, so the host must outlive its registration. g_host remembers
 * which host is registered, so that UnregisterSheetsWindows clears the openers only for that same
 * host.
 */
#include "ui/dialogs/SheetsWindows.h"

#include "app/ArchiveApplication.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/ListsForm.h"
#include "ui/dialogs/ListsForm2.h"
#include "ui/dialogs/NCopy.h"
#include "ui/dialogs/SheetsHost.h"

#include <functional>

namespace {

// The host last registered, or null after unregistering; it is only compared here, never called
// through.
ISheetsHost* g_host = nullptr;

// Runs the making and showing of a window; a failure goes to the error
// window under `text`.
void run(const QString& text, const std::function<void()>& work) {
    // The catch-all also takes exceptions not derived from std::exception, so a failing window
    // never reaches the caller; the message comes from the caught exception.
    try {
        work();
    } catch (...) {
        ShowErrorWindow(QStringLiteral("Archive"), text, ErrorMessage(std::current_exception()));
    }
}

} // namespace

void ShowSheetsWindow(ISheetsHost& host, platform::db::Query* sheets) {
    run(QStringLiteral("Произошла ошибка в окне листов чертежа"), [&] {
        // The form lives on the stack inside the lambda, so it is freed when execDialog returns or
        // throws.
        TListsForm form(host.HostWindow());
        form.SetSheets(sheets);
        platform::interaction().execDialog(&form);
    });
}

void ShowEquipmentSheetsWindow(ISheetsHost& host) {
    run(QStringLiteral("Произошла ошибка в окне листов чертежа Н.О."), [&] {
        TListsForm2 form(host, host.HostWindow());
        platform::interaction().execDialog(&form);
    });
}

void ShowNoteCopiesWindow(ISheetsHost& host) {
    run(QStringLiteral("Произошла ошибка в окне экземпляров записки"), [&] {
        TNCopy form(host, host.HostWindow());
        platform::interaction().execDialog(&form);
    });
}

void RegisterSheetsWindows(ISheetsHost* host) {
    g_host = host;
    TSheetsWindows windows;
    // With a null host all three openers stay empty, and that is how unregistering takes them
    // back.
    if (host) {
        windows.Sheets = [host](platform::db::Query* sheets) {
            ShowSheetsWindow(*host, sheets);
        };
        windows.EquipmentSheets = [host] {
            ShowEquipmentSheetsWindow(*host);
        };
        windows.NoteCopies = [host] {
            ShowNoteCopiesWindow(*host);
        };
    }
    TArchiveApplication::SetSheetsWindows(std::move(windows));
}

void UnregisterSheetsWindows(ISheetsHost* host) {
    // A null host, or one replaced by a later registration, leaves the current openers in place.
    if (host && host == g_host)
        RegisterSheetsWindows(nullptr);
}
