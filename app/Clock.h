#pragma once

// The program's one clock: whatever asks for "now" or "today" (journal titles
// and file names, the year prompt) asks here, so a test can set the time.

#include <QDate>
#include <QDateTime>

#include <functional>

// The current date and time (the system's unless a clock is set).
QDateTime CurrentDateTime();
QDate CurrentDate();
// Replaces the clock; an empty function brings the system's back.
void SetClock(std::function<QDateTime()> clock);

// Sets a fixed time for the lifetime of the scope (tests).
class TClockScope {
public:
    explicit TClockScope(const QDateTime& now);
    ~TClockScope();
    TClockScope(const TClockScope&) = delete;
    TClockScope& operator=(const TClockScope&) = delete;
};
