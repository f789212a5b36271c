#pragma once

// The application object with a safety net under the event loop: an
// exception that escapes a slot or an event handler (a calculated field that
// fails while a grid paints, a handler that forgot to catch) ends that one
// event instead of the program. The error is written to the program's log
// and shown in the error window once the event has returned, one window at a
// time; the same error raised again while its window is on show or waiting
// is only logged, so a handler that fails on every repaint cannot flood the
// screen. The silent abort (platform::db::Abort) shows no window.
//
// The program's main() and every test run under it.

#include "PlatformExport.h"
#include "desktop/Interaction.h"

#include <QApplication>
#include <QList>

#include <exception>

namespace platform {

class PLATFORM_EXPORT SafeApplication : public QApplication {
    Q_OBJECT

public:
    SafeApplication(int& argc, char** argv);
    ~SafeApplication() override;

    // The running SafeApplication, or null when the application object is another.
    static SafeApplication* instance();

    bool notify(QObject* receiver, QEvent* event) override;

    // Logs an exception caught at the outermost level of the program and
    // queues its error window (unless it is the silent abort, or the same
    // error is on show or waiting). `where` tells where it was caught.
    void reportException(std::exception_ptr error, const QString& where);

    // Error windows waiting to be shown.
    int pendingErrors() const { return int(m_pending.size()); }

private:
    void showPending();

    QList<ErrorReport> m_pending;
    QString m_shown; // the text of the error window on show
    bool m_showing = false;
    bool m_scheduled = false;
};

// The text for the user of a caught exception: the message of an error of
// the dataset layer, the text of a standard exception, or a general text.
PLATFORM_EXPORT QString exceptionText(std::exception_ptr error);

// Whether the exception is the silent abort.
PLATFORM_EXPORT bool isSilentAbort(std::exception_ptr error);

} // namespace platform
