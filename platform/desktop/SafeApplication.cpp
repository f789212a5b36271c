/*
 * Catches exceptions that escape event delivery in notify and logs them. Each distinct error is
 * shown once in the error window after control is back in the event loop. reportException logs the
 * error, drops the silent abort and duplicates, queues an ErrorReport and posts a single queued
 * call of showPending. showPending drains the queue one modal window at a time. Meanwhile
 * m_showing and m_shown let errors raised during that window either join the queue or be dropped.
 * exceptionText and isSilentAbort classify an exception by rethrowing it.
 */
#include "desktop/SafeApplication.h"

#include "db/Errors.h"
#include "desktop/ProgramLog.h"

#include <QEvent>
#include <QMetaEnum>

namespace platform {

// A null pointer, an exception of an unknown type, or a standard exception with an empty what()
// all give the general text.
QString exceptionText(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const db::Error& e) {
        return e.message();
    } catch (const db::Abort&) {
        return QStringLiteral("Операция прервана.");
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (!text.isEmpty())
            return text;
    } catch (...) {
    }
    return QStringLiteral("Непредвиденная ошибка программы.");
}

bool isSilentAbort(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const db::Abort&) {
        return true;
    } catch (...) {
    }
    return false;
}

namespace {

QString describeEvent(const char* className, QEvent::Type type) {
    const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return QStringLiteral("событие %1 объекта %2")
        .arg(name ? QString::fromLatin1(name) : QString::number(int(type)), QString::fromLatin1(className));
}

} // namespace

SafeApplication::SafeApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

SafeApplication::~SafeApplication() = default;

SafeApplication* SafeApplication::instance() {
    return qobject_cast<SafeApplication*>(QCoreApplication::instance());
}

bool SafeApplication::notify(QObject* receiver, QEvent* event) {
    // Taken before the event: the handler may have deleted the receiver by
    // the time its exception arrives here.
    const char* className = receiver ? receiver->metaObject()->className() : "?";
    // A null event is described as QEvent::None rather than read.
    const QEvent::Type type = event ? event->type() : QEvent::None;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportException(std::current_exception(), describeEvent(className, type));
    }
    // After an exception, the event counts as not handled.
    return false;
}

void SafeApplication::reportException(std::exception_ptr error, const QString& where) {
    // This runs inside notify's catch block, so nothing may escape it.
    try {
        const QString text = exceptionText(error);
        if (isSilentAbort(error)) {
            writeLog(QStringLiteral("Операция прервана (%1).").arg(where));
            return;
        }
        writeLog(QStringLiteral("Ошибка (%1): %2").arg(where, text));
        // Example: a paint handler that fails on every repaint is logged each time, but its report
        // is queued only once.
        if (m_showing && m_shown == text)
            return;
        for (const ErrorReport& waiting : m_pending)
            if (waiting.text == text)
                return;
        // The details repeat the text and add where the error was caught, so the window shows
        // both.
        m_pending.append(
            ErrorReport{applicationDisplayName(), text, text + QStringLiteral("\r\n\r\nМесто: ") + where});
        // Never from inside the event that failed (a paint event, as like as
        // not): the window waits until the event loop is back.
        if (!m_scheduled && !m_showing) {
            m_scheduled = true;
            // The call is queued, so showPending runs only after the failing event has returned.
            // m_scheduled keeps a single call outstanding.
            QMetaObject::invokeMethod(this, &SafeApplication::showPending, Qt::QueuedConnection);
        }
    } catch (...) {
        // Nothing is left to report to.
    }
}

void SafeApplication::showPending() {
    m_scheduled = false;
    // showError's modal window runs the event loop, so this may be re-entered. The outer loop
    // takes whatever arrives meanwhile.
    if (m_showing)
        return; // the loop below takes the newcomers
    m_showing = true;
    while (!m_pending.isEmpty()) {
        const ErrorReport report = m_pending.takeFirst();
        // While this window is open, a report with the same text is only logged.
        m_shown = report.text;
        try {
            interaction().showError(activeWindow(), report);
        } catch (...) {
            writeLog(QStringLiteral("Окно ошибки не показано: ") + exceptionText(std::current_exception()));
        }
    }
    m_shown.clear();
    m_showing = false;
}

} // namespace platform
