/*
 * Builds the status bar texts; weekday names are looked up by Qt's day number, so an invalid date,
 * whose dayOfWeek is 0, gives an empty name.
 */
#include "ui/main/StatusTexts.h"

QString WeekdayText(const QDate& date) {
    // Qt counts the days from Monday (1) to Sunday (7).
    static const char16_t* const names[] = {u" понедельник", u" вторник    ", u" среда      ",
                                            u" четверг    ", u" пятница    ", u" суббота    ",
                                            u" воскресенье"};
    const int day = date.dayOfWeek();
    return day >= 1 && day <= 7 ? QString::fromUtf16(names[day - 1]) : QString();
}

QString DatePanelText(const QDate& date, const QLocale& locale) {
    return locale.toString(date, QLocale::ShortFormat) + QString(7, u' ') + WeekdayText(date);
}
