#pragma once

// Every modal exchange with the user and every hand-over to the desktop goes
// through one service: message boxes, questions, the error window, file and
// folder choosers, opening a file or folder in the desktop, and running an
// external program. The program installs the Qt implementation at start-up;
// tests install a scripted responder that answers and records each call.

#include "PlatformExport.h"

#include <QString>
#include <QStringList>

#include <memory>

class QDialog;
class QObject;
class QProcess;
class QWidget;

namespace platform {

enum class MessageIcon { None, Information, Warning, Critical, Question };

enum class Answer { Yes, No, Cancel };

// What the error window shows: a caption, the short text and the details
// that "Подробно" unfolds.
struct ErrorReport {
    QString caption;
    QString text;
    QString details;
};

// A file chosen in a save chooser and the filter (one of the ";;"-separated
// entries given) that was selected when the user confirmed it.
struct SaveChoice {
    QString path; // empty when the user cancelled
    QString filter;
};

struct ProgramResult {
    bool started = false;
    int exitCode = -1;
};

// A long task's progress window, open until the object is destroyed.
class PLATFORM_EXPORT IProgress {
public:
    virtual ~IProgress();
    // Shows the text; false once the user has asked to stop ("Отмена").
    virtual bool update(const QString& text) = 0;
};

class PLATFORM_EXPORT IInteraction {
public:
    virtual ~IInteraction();

    // Plain message box with an OK button.
    virtual void message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) = 0;
    // Yes/No confirmation; true on Yes.
    virtual bool confirm(QWidget* parent, const QString& caption, const QString& text, bool defaultYes) = 0;
    // Yes/No/Cancel question.
    virtual Answer ask(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The error window: short text with the details folded away.
    virtual void showError(QWidget* parent, const ErrorReport& report) = 0;

    // Choosers return an empty string when the user cancels.
    virtual QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter) = 0;
    virtual QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter) = 0;
    virtual QString chooseFolder(QWidget* parent, const QString& caption, const QString& dir) = 0;
    // A save chooser that also tells the selected filter. `dir` may end in an
    // initial file name. Without `confirmOverwrite` an existing file is taken
    // without a question. By default it asks chooseSaveFile and takes the
    // filter whose pattern the chosen name matches (else the first).
    virtual SaveChoice chooseSaveFileWithFilter(QWidget* parent, const QString& caption, const QString& dir,
                                                const QString& filter, bool confirmOverwrite);

    // Shows one of the program's own dialogs modally and returns its result
    // (QDialog::Accepted or Rejected). Tests answer it by filling the dialog in.
    virtual int execDialog(QDialog* dialog) = 0;

    // Opens a file or folder with the desktop's default application.
    virtual bool openPath(const QString& path) = 0;
    // Starts a program and waits for it to end while the user interface keeps
    // processing events.
    virtual ProgramResult runProgram(const QString& program, const QStringList& arguments,
                                     const QString& workingDir) = 0;
    // Starts a program and returns at once: the caller follows it by the
    // process's signals while the user interface stays usable. The program
    // gets no input; its output and error output are merged and kept for the
    // caller to read. The process belongs to `owner` (null: to the caller);
    // destroying it ends the program. Null when the program did not start.
    virtual QProcess* startProgram(const QString& program, const QStringList& arguments,
                                   const QString& workingDir, QObject* owner);
    // Opens a progress window with the button "Отмена" over a long task that
    // runs on this thread; the task calls update() now and then. The default
    // shows nothing and never stops the task.
    virtual std::unique_ptr<IProgress> beginProgress(QWidget* parent, const QString& caption,
                                                     const QString& text);
};

// The entry of a ";;"-separated filter list whose patterns match the name of
// `path`, or the first entry when none does.
PLATFORM_EXPORT QString filterMatching(const QString& filter, const QString& path);

// The service in force. Until something is installed the Qt implementation is used.
PLATFORM_EXPORT IInteraction& interaction();
// Installs a service and returns the previous one (tests restore it).
PLATFORM_EXPORT std::unique_ptr<IInteraction> setInteraction(std::unique_ptr<IInteraction> service);

// The production implementation: Qt message boxes and dialogs, QDesktopServices, QProcess.
class PLATFORM_EXPORT QtInteraction : public IInteraction {
public:
    void message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon) override;
    bool confirm(QWidget* parent, const QString& caption, const QString& text, bool defaultYes) override;
    Answer ask(QWidget* parent, const QString& caption, const QString& text) override;
    void showError(QWidget* parent, const ErrorReport& report) override;
    QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& dir,
                           const QString& filter) override;
    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& dir,
                           const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& caption, const QString& dir) override;
    SaveChoice chooseSaveFileWithFilter(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& filter, bool confirmOverwrite) override;
    int execDialog(QDialog* dialog) override;
    bool openPath(const QString& path) override;
    ProgramResult runProgram(const QString& program, const QStringList& arguments,
                             const QString& workingDir) override;
    std::unique_ptr<IProgress> beginProgress(QWidget* parent, const QString& caption,
                                             const QString& text) override;
};

} // namespace platform
