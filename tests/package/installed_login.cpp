// Loaded into the installed program with LD_PRELOAD by the package test
// (package_test.sh install): plays the user at the login as the start-up
// tests do, through the scripted interaction, and ends the program with exit
// code 0 once its main window runs. Not a test of its own.
//
//     ARCHIVE_LOGIN_USER, ARCHIVE_LOGIN_PASSWORD   what is typed at the login
//
// Prints "platform library: PATH" (the platform library the program runs
// on) when the login dialog opens, and "ready: TITLE" once the window runs.
// Any other call to the interaction service (an error window, a message) is
// printed, gets the safe answer and makes the exit code 1.
//
// It is linked without a library search path, so that the program and this
// library share the installed platform library.

#include "HarnessFailure.h"
#include "ScriptedInteraction.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <dlfcn.h>

#include <cstdio>

namespace {

QString platformLibrary() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&platform::interaction), &info) && info.dli_fname)
        return QString::fromLocal8Bit(info.dli_fname);
    return QStringLiteral("?");
}

// Ends the event loop once the main window shows in it. The start runs
// before the loop (with events processed now and then); the window counts
// only when the program's own loop runs.
void endOnceRunning() {
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (QThread::currentThread()->loopLevel() != 1)
            return;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!qobject_cast<QMainWindow*>(widget) || !widget->isVisible())
                continue;
            timer->stop();
            ScriptedInteraction* scripted = ScriptedInteraction::current();
            const bool clean =
                scripted && scripted->verifyAllUsed() && testsupport::failuresOutsideTests() == 0;
            std::printf("ready: %s\n", qPrintable(widget->windowTitle()));
            std::fflush(stdout);
            QCoreApplication::exit(clean ? 0 : 1);
            return;
        }
    });
    timer->start(50);
}

__attribute__((constructor)) void installScriptedLogin() {
    auto scripted = std::make_unique<ScriptedInteraction>();
    scripted->expectDialog([](QDialog& dialog) {
        std::printf("platform library: %s\n", qPrintable(platformLibrary()));
        std::fflush(stdout);
        const QString user = qEnvironmentVariable("ARCHIVE_LOGIN_USER");
        const QString password = qEnvironmentVariable("ARCHIVE_LOGIN_PASSWORD");
        // The login dialog: the user's name and the password, which hides
        // what is typed.
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            edit->setText(edit->echoMode() == QLineEdit::Password ? password : user);
        endOnceRunning();
        return int(QDialog::Accepted);
    });
    platform::setInteraction(std::move(scripted));
}

} // namespace
