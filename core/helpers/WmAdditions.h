#pragma once

#include <QDateTime>
#include <QString>

// Date helpers in the user's time zone and the Gregorian calendar. Patterns are the date-format
// patterns of the rest of the system ("yyyy-MM-dd HH:mm:ss"); see DatePattern for the letters
// understood. Stateless; safe on any thread.
class WmAdditions {
public:
    // The same local calendar day at 00:00:00 (the first instant of the day where midnight is skipped).
    static QDateTime dateByMovingToBeginningOfDay(const QDateTime& date);
    // The same local calendar day at 23:59:59.000.
    static QDateTime dateByMovingToEndOfDay(const QDateTime& date);
    // 0 = Sunday, 1 = Monday ... 6 = Saturday; -1 for an invalid date.
    static int weekDay(const QDateTime& date);
    // The local hour, minute and second of the date (fractions dropped) on the fixed reference day,
    // so two such values compare like seconds since local midnight.
    static QDateTime time(const QDateTime& date);
    // The value time() gives for that hour, minute and second.
    static QDateTime timeOfDay(int hour, int minute, int second);
    // The date as local-time text in the pattern; empty for an invalid date or a pattern it cannot write.
    static QString stringWithFormatter(const QDateTime& date, const QString& pattern);
    // The text read as local time with the pattern; invalid when the text does not fit it.
    static QDateTime dateFromString(const QString& text, const QString& pattern);
    // The date moved forward by the local zone's offset from GMT at that date, in whole seconds.
    static QDateTime convertDateToLocalTime(const QDateTime& date);

    // The day on which time() places its values.
    static QDate referenceDay();
};
