/*
 * Puts the program's dialogs, file choosers, external programs and progress windows behind a
 * replaceable service. interaction() returns the single installed IInteraction and creates a
 * QtInteraction on first use. setInteraction swaps in another service and hands back the previous
 * one. QtInteraction implements each request with Qt widgets and QProcess. IInteraction's own
 * implementations give defaults: a save choice whose filter is guessed from the path, a program
 * started in the background, and a progress that never shows or cancels. Both save paths use
 * filterMatching to name the filter that a chosen file fits.
 */
#include "Interaction.h"

#include "ErrorForm.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QUrl>

namespace platform {

IInteraction::~IInteraction() = default;
IProgress::~IProgress() = default;

// Returns the first filter entry with a pattern that matches the file name, ignoring case. With
// "Text (*.txt);;All (*)" and /a/b.TXT the result is "Text (*.txt)". The patterns are the
// space-separated words inside the entry's last parentheses, or the whole entry when it has none.
// If nothing matches, the first entry is returned; an empty filter gives an empty string.
QString filterMatching(const QString& filter, const QString& path) {
    const QStringList entries = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (entries.isEmpty())
        return QString();
    const QString name = QFileInfo(path).fileName();
    for (const QString& entry : entries) {
        const int open = entry.lastIndexOf(u'(');
        const int close = entry.lastIndexOf(u')');
        const QString patterns = open >= 0 && close > open ? entry.mid(open + 1, close - open - 1) : entry;
        for (const QString& pattern : patterns.split(u' ', Qt::SkipEmptyParts)) {
            const auto re = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
            if (re.match(name).hasMatch())
                return entry;
        }
    }
    return entries.first();
}

SaveChoice IInteraction::chooseSaveFileWithFilter(QWidget* parent, const QString& caption, const QString& dir,
                                                  const QString& filter, bool) {
    // The path is asked for first so the filter can be derived from it; the overwrite flag is
    // ignored here.
    SaveChoice choice;
    choice.path = chooseSaveFile(parent, caption, dir, filter);
    choice.filter = filterMatching(filter, choice.path);
    return choice;
}

namespace {

class SilentProgress : public IProgress {
public:
    // Always true, so work that checks update() is never cancelled.
    bool update(const QString&) override { return true; }
};

// A modal progress window; update() lets the window paint and take the click on "Отмена".
class DialogProgress : public IProgress {
public:
    DialogProgress(QWidget* parent, const QString& caption, const QString& text)
        : m_dialog(text, QStringLiteral("Отмена"), 0, 0, parent) {
        m_dialog.setWindowTitle(caption);
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.show();
        // Lets the window appear before the caller's work starts.
        QCoreApplication::processEvents();
    }
    bool update(const QString& text) override {
        m_dialog.setLabelText(text);
        QCoreApplication::processEvents();
        // wasCanceled() stays true once the user has pressed Отмена, so every later update also
        // reports cancellation.
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

// The service lives on the GUI thread; nothing else touches it.
std::unique_ptr<IInteraction>& installedService() {
    static std::unique_ptr<IInteraction> service;
    return service;
}

QMessageBox::Icon toBoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the enumerators.
    return QMessageBox::NoIcon;
}

} // namespace

IInteraction& interaction() {
    auto& service = installedService();
    // Created on the first call when nothing has been installed.
    if (!service)
        service = std::make_unique<QtInteraction>();
    return *service;
}

std::unique_ptr<IInteraction> setInteraction(std::unique_ptr<IInteraction> service) {
    auto& current = installedService();
    // Returns the previous service, which is empty if none had been installed or created.
    std::swap(current, service);
    return service;
}

void QtInteraction::message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) {
    QMessageBox box(toBoxIcon(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtInteraction::confirm(QWidget* parent, const QString& caption, const QString& text, bool defaultYes) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Closing the box with Escape counts as No.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

Answer QtInteraction::ask(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and any other way of closing the box end up as Cancel.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

void QtInteraction::showError(QWidget* parent, const ErrorReport& report) {
    // The error window has no owner of its own: it stays on top of whatever is active.
    TErrorForm form(parent);
    form.setWindowTitle(report.caption);
    form.setTexts(report.text, report.details);
    form.exec();
}

int QtInteraction::execDialog(QDialog* dialog) {
    return dialog->exec();
}

QString QtInteraction::chooseOpenFile(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtInteraction::chooseSaveFile(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

SaveChoice QtInteraction::chooseSaveFileWithFilter(QWidget* parent, const QString& caption,
                                                   const QString& dir, const QString& filter,
                                                   bool confirmOverwrite) {
    SaveChoice choice;
    QFileDialog::Options options;
    if (!confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    choice.path = QFileDialog::getSaveFileName(parent, caption, dir, filter, &choice.filter, options);
    // When the dialog reports no selected filter, one is derived from the chosen path.
    if (choice.filter.isEmpty())
        choice.filter = filterMatching(filter, choice.path);
    return choice;
}

QString QtInteraction::chooseFolder(QWidget* parent, const QString& caption, const QString& dir) {
    return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

bool QtInteraction::openPath(const QString& path) {
    // Nothing is handed to the desktop for an empty or nonexistent path.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

ProgramResult QtInteraction::runProgram(const QString& program, const QStringList& arguments,
                                        const QString& workingDir) {
    ProgramResult result;
    if (program.isEmpty())
        return result;

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    // The program gets no input from us and its output goes where ours goes,
    // so it can neither wait on a pipe nor fill our memory.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);

    QEventLoop loop;
    bool done = false;
    // done records an end that may come before loop.exec() runs. quit() on a loop that is not yet
    // running has no effect, so without the flag the wait could never return.
    QObject::connect(&process, &QProcess::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // A crash or other error counts as the end only once the process is no longer running; errors
    // while it still runs leave the wait to finished.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || process.state() == QProcess::NotRunning) {
            done = true;
            loop.quit();
        }
    });

    process.start();
    // A program that cannot be found fails inside start(), before the loop runs.
    if (!done && process.state() != QProcess::NotRunning) {
        // Painting and timers go on while the program runs; the user's clicks and
        // keys wait until it ends, so nothing can close the window that is
        // waiting for the result underneath us.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    if (process.error() == QProcess::FailedToStart)
        return result;
    result.started = true;
    // A crashed program reports -1 instead of an exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QProcess* IInteraction::startProgram(const QString& program, const QStringList& arguments,
                                     const QString& workingDir, QObject* owner) {
    if (program.isEmpty())
        return nullptr;
    // The unique_ptr owns the process until it has started, so a failed start deletes it.
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    if (!workingDir.isEmpty())
        process->setWorkingDirectory(workingDir);
    process->setStandardInputFile(QProcess::nullDevice());
    // Standard output and standard error arrive merged on one channel for the caller to read.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start();
    // Starting is quick; a program that is not there fails here.
    if (!process->waitForStarted())
        return nullptr;
    // Only a started process is given to the owner; with no owner, the caller must delete it.
    if (owner)
        process->setParent(owner);
    return process.release();
}

std::unique_ptr<IProgress> IInteraction::beginProgress(QWidget*, const QString&, const QString&) {
    return std::make_unique<SilentProgress>();
}

std::unique_ptr<IProgress> QtInteraction::beginProgress(QWidget* parent, const QString& caption,
                                                        const QString& text) {
    return std::make_unique<DialogProgress>(parent, caption, text);
}

} // namespace platform
