#pragma once

#include <QDateTime>

// A closed span of time; either bound may be absent (an invalid QDateTime). Spans made from plans
// hold time-of-day values on one reference day (see WmAdditions::time).
struct DateRange {
    DateRange() = default;
    DateRange(const QDateTime& startDate, const QDateTime& endDate)
        : startDate(startDate)
        , endDate(endDate)
    {
    }
    static DateRange dateRangeWithStartDate(const QDateTime& startDate, const QDateTime& endDate)
    {
        return DateRange(startDate, endDate);
    }

    // True when both bounds are present and start <= date <= end.
    bool isContainDate(const QDateTime& date) const;

    QDateTime startDate;
    QDateTime endDate;
};
