#pragma once

#include <QDateTime>
#include <QString>

// Writes and reads dates with date-format patterns, always in the Gregorian calendar with English
// names and ASCII digits, whatever the user's regional settings, so names and log lines built from
// dates keep one grammar. Dates are written and read in local time.
//
// Letters understood (a run of one letter is one field; text in single quotes and any other
// character is literal, '' is a quote):
//   y  year (yy: two digits)          Y  same as y: the calendar year, never the week-based year
//   M  month (MMM "Mar", MMMM "March") d  day of month
//   H  hour 0-23    h  hour 1-12      a  "AM"/"PM"
//   m  minute       s  second         S  fraction of the second
//   E  weekday ("Sun"; EEEE "Sunday"; ignored when reading)
// Any other letter makes format() answer empty text and parse() an invalid date.
class DatePattern {
public:
    static QString format(const QDateTime& date, const QString& pattern);
    // The whole text must fit the pattern; fields it leaves out take 1970-01-01 00:00:00.
    static QDateTime parse(const QString& text, const QString& pattern);
};
