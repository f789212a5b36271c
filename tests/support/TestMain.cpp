/*
 * Sets up the process-wide environment around one QTest run. The constructor makes the application
 * object, moves QStandardPaths and both QSettings formats into a temporary folder, installs a
 * ScriptedInteraction and starts a ModalWatchdog. run executes the tests, then adds checks made
 * after them. The destructor stops the watchdog and reinstalls the previous interaction service.
 */
#include "TestMain.h"

#include "HarnessFailure.h"
#include "ModalWatchdog.h"
#include "ScriptedInteraction.h"

#include "desktop/SafeApplication.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace testsupport {

struct TestEnvironment::Private {
    // Declared first so it outlives everything that might still write settings.
    QTemporaryDir settingsDir{QDir::tempPath() + QStringLiteral("/archive-test-settings-XXXXXX")};
    // The program's own application object, so that every test runs under
    // the same safety net for the event loop as the program.
    std::unique_ptr<platform::SafeApplication> app;
    ScriptedInteraction* interaction = nullptr; // owned by the platform while installed
    std::unique_ptr<platform::IInteraction> previousInteraction;
    std::unique_ptr<ModalWatchdog> watchdog;
};

TestEnvironment::TestEnvironment(int& argc, char** argv)
    : d(std::make_unique<Private>()) {
    d->app = std::make_unique<platform::SafeApplication>(argc, argv);
    // Qt assumes a 96 DPI screen instead of the system's, so sizes measured by tests do not depend
    // on the machine.
    d->app->setAttribute(Qt::AA_Use96Dpi, true);

    QStandardPaths::setTestModeEnabled(true);
    if (!d->settingsDir.isValid())
        qFatal("Cannot create a temporary folder for the settings: %s",
               qPrintable(d->settingsDir.errorString()));
    const QString root = d->settingsDir.path();
    const QString userPath = root + QStringLiteral("/user");
    const QString systemPath = root + QStringLiteral("/system");
    QDir().mkpath(userPath);
    QDir().mkpath(systemPath);
    // Each format has its own path per scope, so redirecting only one format would leave the other
    // on real settings.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, userPath);
        QSettings::setPath(format, QSettings::SystemScope, systemPath);
    }

    auto interaction = std::make_unique<ScriptedInteraction>();
    // Kept before ownership moves, so run can later compare it with the current service.
    d->interaction = interaction.get();
    d->previousInteraction = platform::setInteraction(std::move(interaction));

    d->watchdog = std::make_unique<ModalWatchdog>();
}

TestEnvironment::~TestEnvironment() {
    d->watchdog.reset();
    // Our scripted service comes back as a discarded temporary and is destroyed here, so the raw
    // pointer must not outlive this statement.
    platform::setInteraction(std::move(d->previousInteraction));
    d->interaction = nullptr;
}

QString TestEnvironment::settingsPath() const {
    return d->settingsDir.path();
}

int TestEnvironment::run(QObject* test, int argc, char** argv) {
    int result = QTest::qExec(test, argc, argv);
    // A test may install its own service; unused answers are checked only while ours is still
    // current.
    if (ScriptedInteraction::current() == d->interaction)
        d->interaction->verifyAllUsed();
    // Failures counted outside test functions turn a passing run into exit code 1; a non-zero
    // result from qExec is kept.
    if (result == 0 && failuresOutsideTests() > 0) {
        std::fprintf(stderr, "The test harness reported %d failure(s) outside the test functions\n",
                     failuresOutsideTests());
        result = 1;
    }
    return result;
}

} // namespace testsupport
