#pragma once

// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP: `kill
// PID`, Ctrl+C, the end of the desktop session), turned into a Qt signal on
// the user-interface thread.
//
// The Firebird client library installs handlers of its own for SIGTERM and
// SIGINT when the first database is attached, and with them in force the
// program no longer ends on either. Creating this object after the databases
// are attached replaces them. The handler itself only writes the signal's
// number into a socket pair (async-signal-safe); a socket notifier reads it
// in the event loop. Destroying the object gives the previous handlers back.
// One object at a time.

#include <QObject>

#include <memory>

class QSocketNotifier;

class TTerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

    // The signals handled.
    static QList<int> Signals();
    // Whether the handlers are in force for every one of them (false where
    // the system has no such signals, or the socket pair could not be made).
    bool IsActive() const;
    // The name of a signal for the log ("SIGTERM").
    static QString SignalName(int signalNumber);

Q_SIGNALS:
    // Once for the first signal that arrives; later ones are ignored.
    void Received(int signalNumber);

private:
    void ReadSignal();

    struct Private;
    std::unique_ptr<Private> d;
};
