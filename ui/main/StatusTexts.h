#pragma once

// Texts of the main window's status bar.

#include <QDate>
#include <QLocale>
#include <QString>

// " воскресенье" … " суббота    ": the weekday's name with a leading blank,
// padded to 12 characters.
QString WeekdayText(const QDate& date);
// The date panel: the date in the locale's short format, seven blanks and
// the weekday's name.
QString DatePanelText(const QDate& date, const QLocale& locale = QLocale());
