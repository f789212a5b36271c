#include "app/ProgramRun.h"

#include "app/ArchiveApplication.h"
#include "app/ArchiveCore.h"
#include "app/CommandLine.h"
#include "app/TerminationSignals.h"
#include "db/RTables.h"
#include "desktop/ProgramLog.h"
#include "desktop/SafeApplication.h"
#include "ui/dialogs/DocumentFiles.h"
#include "ui/main/MainForm.h"

#include <QLocale>

int RunArchive(int& argc, char** argv, const TProgramHooks& hooks) {
    platform::SafeApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Archive"));
    QApplication::setApplicationName(QStringLiteral("Archive"));
    QApplication::setApplicationDisplayName(QStringLiteral("Архив"));
    QApplication::setApplicationVersion(ProgramVersion());
    // The desktop entry (archive.desktop) the window belongs to, for its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("archive"));
    // Dates and numbers follow the Russian conventions the archive's clerks
    // work with, whatever the machine's own locale.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    try {
        if (hooks.beforeStart)
            hooks.beforeStart();
        TArchiveCore::Instance();
        TArchiveApplication::Instance();
        RegisterDocumentFileWindows();

        TMainForm window;
        const int exitCode = window.Startup();
        if (exitCode >= 0)
            return exitCode;
        window.showMaximized();

        // After the databases are attached, so that these handlers replace
        // the ones the database engine installed then.
        TTerminationSignals terminationSignals;
        if (!terminationSignals.IsActive())
            platform::writeLog(QStringLiteral("Обработчики сигналов завершения не установлены."));
        QObject::connect(&terminationSignals, &TTerminationSignals::Received, &window,
                         &TMainForm::EndOnSignal);

        if (hooks.running)
            hooks.running(window);
        return app.exec();
    } catch (...) {
        // The last resort: the window and the event loop catch their own.
        const QString text = platform::exceptionText(std::current_exception());
        platform::writeLog(QStringLiteral("Программа остановлена ошибкой: ") + text);
        try {
            ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка программы!"), text);
        } catch (...) {
        }
        return TMainForm::ExitStartupFailed;
    }
}
