/*
 * CurrentDateTime calls the installed clock when one is set, else reads the system time;
 * TClockScope installs a fixed one.
 */
#include "app/Clock.h"

namespace {

std::function<QDateTime()>& installedClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

QDateTime CurrentDateTime() {
    const auto& clock = installedClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

QDate CurrentDate() {
    return CurrentDateTime().date();
}

void SetClock(std::function<QDateTime()> clock) {
    installedClock() = std::move(clock);
}

TClockScope::TClockScope(const QDateTime& now) {
    SetClock([now] { return now; });
}

TClockScope::~TClockScope() {
    // Empties the clock, so the system time returns.
    SetClock({});
}
