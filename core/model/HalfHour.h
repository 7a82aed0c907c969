#pragma once

#include <QDateTime>

// Time-of-day values of the half hours of a weekly plan, on the reference day of WmAdditions::time.
class HalfHour {
public:
    static constexpr int kHalfHoursPerDay = 48;

    // The start of half hour n (0..47); n = 48 gives 23:59:59, the last second of the day.
    // Invalid for any other n.
    static QDateTime dateFromHalfHour(int n);
};
