#include "Library.h"

#include "REditForm.h"

#include "Ostrak.h"
#include "desktop/SafeApplication.h"

#include <QCoreApplication>
#include <QPointer>

namespace folivo {

namespace {

// The printer object a host handed over: guarded, so that a host that frees
// it leaves the library with its own instead of a dangling one.
QPointer<platform::print::TPrinterObject> g_hostPrinter;
platform::print::TPrinterObject* g_ownPrinter = nullptr;
TREditForm* g_editor = nullptr;

void freeLibraryObjects() {
    delete g_editor;
    g_editor = nullptr;
    delete g_ownPrinter;
    g_ownPrinter = nullptr;
}

void registerCleanup() {
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        // Freed with the application object, before the widgets' world goes.
        qAddPostRoutine(freeLibraryObjects);
        registered = true;
    }
}

} // namespace

platform::print::TPrinterObject* libraryPrinter() {
    if (g_hostPrinter)
        return g_hostPrinter;
    if (!g_ownPrinter) {
        g_ownPrinter = new platform::print::TPrinterObject;
        registerCleanup();
    }
    return g_ownPrinter;
}

void setLibraryPrinter(platform::print::TPrinterObject* printer) {
    g_hostPrinter = printer;
}

TREditForm& reportEditor() {
    if (!g_editor) {
        g_editor = new TREditForm;
        registerCleanup();
    }
    return *g_editor;
}

void showError(std::exception_ptr error, const QString& headline) {
    if (!error || platform::isSilentAbort(error))
        return;
    const QString text = platform::exceptionText(error);
    if (headline.isEmpty())
        ostrak::ErrorMessage(text, QString());
    else
        ostrak::ErrorMessage(headline, text);
}

} // namespace folivo
