// The program itself, run by tst_endonsignal: RunArchive as main() runs it,
// with the login answered and the configuration taken from a test folder.
// Not a test of its own.
//
//     archive_testrun FOLDER USER PASSWORD LOGFILE [edit]
//
// FOLDER holds archive.ini; LOGFILE receives the program's log. With "edit"
// the first build is changed and left unposted. "ready" on standard output
// says that the window runs.

#include "ScriptedInteraction.h"

#include "app/ArchiveCore.h"
#include "app/LoginForm.h"
#include "app/ProgramRun.h"
#include "data/DataMod.h"
#include "db/RTables.h"
#include "desktop/ProgramLog.h"
#include "ui/main/MainForm.h"

#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: archive_testrun FOLDER USER PASSWORD LOGFILE [edit]\n");
        return 64;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString user = QString::fromLocal8Bit(argv[2]);
    const QString password = QString::fromLocal8Bit(argv[3]);
    const QString logFile = QString::fromLocal8Bit(argv[4]);
    const bool edit = argc > 5 && std::strcmp(argv[5], "edit") == 0;

    TProgramHooks hooks;
    hooks.beforeStart = [&] {
        platform::setLogFilePath(logFile);
        auto scripted = std::make_unique<ScriptedInteraction>();
        scripted->expectDialog([&](QDialog& dialog) {
            auto& login = dynamic_cast<TLoginForm&>(dialog);
            login.SetUserName(user);
            login.SetPassword(password);
            return int(QDialog::Accepted);
        });
        platform::setInteraction(std::move(scripted));
        TArchiveCore::Instance().Initialize(QDir(folder).filePath(QStringLiteral("archive")), {});
    };
    hooks.running = [&](TMainForm& window) {
        if (edit) {
            TRQuery* builds = window.DM()->qBuilds();
            builds->open();
            builds->ToDo = tsEdit;
            builds->edit();
            builds->fieldByName(QStringLiteral("BNAME"))->setAsString(QStringLiteral("Изменено"));
        }
        QTimer::singleShot(0, [] {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        });
    };
    return RunArchive(argc, argv, hooks);
}
