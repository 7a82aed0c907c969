/*
 * Works out days, weekdays and clock times after converting the date to local time, and passes
 * text work on to DatePattern. Invalid dates are turned away before any calculation.
 */
#include "core/helpers/WmAdditions.h"

#include "core/helpers/DatePattern.h"

#include <QTime>

QDate WmAdditions::referenceDay()
{
    // A day with no daylight-saving change anywhere, so every hour, minute and second exists once.
    return QDate(2001, 1, 1);
}

QDateTime WmAdditions::dateByMovingToBeginningOfDay(const QDateTime& date)
{
    if (!date.isValid())
        return QDateTime();
    return date.toLocalTime().date().startOfDay(Qt::LocalTime);
}

QDateTime WmAdditions::dateByMovingToEndOfDay(const QDateTime& date)
{
    if (!date.isValid())
        return QDateTime();
    return QDateTime(date.toLocalTime().date(), QTime(23, 59, 59), Qt::LocalTime);
}

int WmAdditions::weekDay(const QDateTime& date)
{
    if (!date.isValid())
        return -1;
    // Qt counts Monday as 1 and Sunday as 7; the modulo turns Sunday into 0.
    return date.toLocalTime().date().dayOfWeek() % 7;
}

QDateTime WmAdditions::time(const QDateTime& date)
{
    if (!date.isValid())
        return QDateTime();
    const QTime t = date.toLocalTime().time();
    // Goes through timeOfDay() so that both build values on the same day and stay comparable.
    return timeOfDay(t.hour(), t.minute(), t.second());
}

QDateTime WmAdditions::timeOfDay(int hour, int minute, int second)
{
    const QTime t(hour, minute, second);
    if (!t.isValid())
        return QDateTime();
    return QDateTime(referenceDay(), t, Qt::LocalTime);
}

QString WmAdditions::stringWithFormatter(const QDateTime& date, const QString& pattern)
{
    return DatePattern::format(date, pattern);
}

QDateTime WmAdditions::dateFromString(const QString& text, const QString& pattern)
{
    return DatePattern::parse(text, pattern);
}

QDateTime WmAdditions::convertDateToLocalTime(const QDateTime& date)
{
    if (!date.isValid())
        return QDateTime();
    // This shifts the instant itself: at two hours ahead of GMT the result lies 7200 seconds
    // later.
    return date.addSecs(date.toLocalTime().offsetFromUtc());
}
