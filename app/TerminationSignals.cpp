/*
 * Turns SIGTERM, SIGINT and SIGHUP into one Qt signal on Unix, and gives stubs elsewhere. The
 * handler only writes the signal number as one byte into a non-blocking socket pair. A socket
 * notifier on the read end calls ReadSignal in the event loop, which drains the pair and emits
 * Received once. The constructor installs the handlers and keeps the previous ones; the destructor
 * puts them back. The handler finds the write end through the global g_writeEnd, which ties it to
 * a single live object.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX

namespace {

// The write end of the socket pair, for the handler (-1 when none).
volatile sig_atomic_t g_writeEnd = -1;

// errno is saved and restored because write may change it, and the interrupted code may be about
// to read it.
extern "C" void onTerminationSignal(int signalNumber) {
    const int savedErrno = errno;
    // The global is copied once, so the test and the write use the same value even if the
    // destructor resets it in between.
    const int fd = g_writeEnd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full socket already holds a signal: this one may be lost.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

// fds[0] is read by the notifier and fds[1] is written by the handler; previous and installed are
// indexed like Signals(), so their size of 3 must grow with that list.
struct TTerminationSignals::Private {
    int fds[2] = {-1, -1};
    struct sigaction previous[3] = {};
    bool installed[3] = {false, false, false};
    QSocketNotifier* notifier = nullptr;
    bool received = false;
};

QList<int> TTerminationSignals::Signals() {
    return {SIGTERM, SIGINT, SIGHUP};
}

TTerminationSignals::TTerminationSignals(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>()) {
    // SOCK_NONBLOCK keeps the handler's write from blocking and ends ReadSignal's loop once the
    // pair is empty; on failure the descriptors stay -1 and no handler is installed.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, d->fds) != 0) {
        d->fds[0] = d->fds[1] = -1;
        return;
    }
    // The write end is published before any handler is installed, so a signal that comes right
    // after installation finds it.
    g_writeEnd = d->fds[1];
    d->notifier = new QSocketNotifier(qintptr(d->fds[0]), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, &TTerminationSignals::ReadSignal);

    struct sigaction action = {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    const QList<int> handled = Signals();
    // Only the handlers that really got installed are marked, so the destructor restores only
    // those.
    for (int i = 0; i < handled.size(); ++i)
        d->installed[i] = ::sigaction(handled[i], &action, &d->previous[i]) == 0;
}

// The previous handlers come back before g_writeEnd is cleared and the descriptors are closed, so
// new signals go to them rather than into a closing pair.
TTerminationSignals::~TTerminationSignals() {
    const QList<int> handled = Signals();
    for (int i = 0; i < handled.size(); ++i)
        if (d->installed[i])
            ::sigaction(handled[i], &d->previous[i], nullptr);
    g_writeEnd = -1;
    delete d->notifier;
    for (int fd : d->fds)
        if (fd >= 0)
            ::close(fd);
}

// Reads the live dispositions, so it turns false when other code replaces any of these handlers
// after construction.
bool TTerminationSignals::IsActive() const {
    if (d->fds[0] < 0)
        return false;
    for (int signalNumber : Signals()) {
        struct sigaction current = {};
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != &onTerminationSignal)
            return false;
    }
    return true;
}

// Reads until the pair is empty, so the notifier does not fire again for bytes already queued;
// only the first byte of the first read is kept.
void TTerminationSignals::ReadSignal() {
    unsigned char bytes[16];
    ssize_t count = 0;
    int first = 0;
    while ((count = ::read(d->fds[0], bytes, sizeof bytes)) > 0)
        if (!first)
            first = bytes[0];
    // first stays 0 when nothing was read, and received latches, so Received fires at most once
    // per object.
    if (first && !d->received) {
        d->received = true;
        Q_EMIT Received(first);
    }
}

#else // no such signals

struct TTerminationSignals::Private {};

QList<int> TTerminationSignals::Signals() {
    return {};
}

TTerminationSignals::TTerminationSignals(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>()) {}

TTerminationSignals::~TTerminationSignals() = default;

bool TTerminationSignals::IsActive() const {
    return false;
}

void TTerminationSignals::ReadSignal() {}

#endif

// Signals other than the three, and every signal where Q_OS_UNIX is not set, get a generic text
// with their number.
QString TTerminationSignals::SignalName(int signalNumber) {
#ifdef Q_OS_UNIX
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        break;
    }
#endif
    return QStringLiteral("сигнал %1").arg(signalNumber);
}
