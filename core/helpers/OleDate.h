#pragma once

#include <QDateTime>

// OLE automation time stamps, the time unit of recording files: days (with fraction) elapsed since
// 1899-12-30 00:00:00 in the system time zone, 86400 seconds a day with no daylight-saving adjustment.
// Dates carry milliseconds, so a round trip keeps the instant to the millisecond.
class OleDate {
public:
    // Range of stamps accepted from files: year 100 up to the end of year 9999, as OLE dates allow.
    static constexpr double kMinTimeStamp = -657435.0;
    static constexpr double kMaxTimeStamp = 2958466.0;

    static QDateTime date1899();
    // The epoch plus days * 86400 seconds; invalid for a stamp that is not finite or out of range.
    static QDateTime dateWithOleTimeStamp(double days);
    // The seconds from the epoch to the date divided by 86400; 0 (the epoch) for an invalid date.
    static double oleTimeStamp(const QDateTime& date);
};
