// A clerk for the numbering test on a server: runs the program's main
// window on the configuration in the folder given, and registers the given
// number of outgoing letters through the window's own commands. Prints
// "saved N taken M errors E" (M: the letters that got another number than
// the one asked for) and exits with 0 when every letter was saved.
//
//     letters_clerk <config folder> <count>

#include "app/ArchiveCore.h"
#include "app/LoginForm.h"
#include "data/DataMod.h"
#include "db/DataSet.h"
#include "desktop/Interaction.h"
#include "ui/controls/RGrids.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainView.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {

// Answers as the clerk would, without a window: logs in, reads messages.
class Clerk : public platform::IInteraction {
public:
    int taken = 0;
    int errors = 0;
    void message(QWidget*, const QString&, const QString& text, platform::MessageIcon) override {
        if (text.contains(QStringLiteral("уже занят")))
            ++taken;
        else
            ++errors;
    }
    bool confirm(QWidget*, const QString&, const QString&, bool) override { return false; }
    platform::Answer ask(QWidget*, const QString&, const QString&) override {
        return platform::Answer::Cancel;
    }
    void showError(QWidget*, const platform::ErrorReport& report) override {
        ++errors;
        std::fprintf(stderr, "%s\n%s\n", qPrintable(report.text), qPrintable(report.details));
    }
    QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    int execDialog(QDialog* dialog) override {
        if (auto* login = dynamic_cast<TLoginForm*>(dialog)) {
            login->SetUserName(QStringLiteral("ARCHOP"));
            login->SetPassword(QStringLiteral("fadqeo"));
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    }
    bool openPath(const QString&) override { return false; }
    platform::ProgramResult runProgram(const QString&, const QStringList&, const QString&) override {
        return {};
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    auto owned = std::make_unique<Clerk>();
    Clerk* clerk = owned.get();
    platform::setInteraction(std::move(owned));
    TArchiveCore::Instance().Initialize(QDir(folder).filePath(QStringLiteral("archive")), {});
    TMainForm form;
    if (form.Startup() != -1)
        return 3;
    if (!form.SelectPage(pgLettersOut))
        return 4;
    form.SetCurrentKind(ekLetterOut);
    int saved = 0;
    for (int n = 0; n < count; ++n) {
        form.MenuItem(QStringLiteral("Добавить"))->trigger();
        form.View()
            .LetIshGrid->dataModel()
            ->dataSet()
            ->fieldByName(QStringLiteral("WHOM"))
            ->setValue(QStringLiteral("Клерк %1").arg(QCoreApplication::applicationPid()));
        form.View().PanelISH->SaveBtn->click();
        if (form.EditMode() == emBrowse)
            ++saved;
        else
            form.View().PanelISH->CancelBtn->click();
    }
    std::printf("saved %d taken %d errors %d\n", saved, clerk->taken, clerk->errors);
    return saved == count && clerk->errors == 0 ? 0 : 1;
}
