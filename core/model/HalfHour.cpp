/*
 * Turns a half-hour index into a time of day by integer arithmetic.
 */
#include "core/model/HalfHour.h"

#include "core/helpers/WmAdditions.h"

QDateTime HalfHour::dateFromHalfHour(int n)
{
    if (n < 0 || n > kHalfHoursPerDay)
        return QDateTime();
    if (n == kHalfHoursPerDay)
        return WmAdditions::timeOfDay(23, 59, 59);
    // n = 17 gives hour 17 / 2 = 8 and minute 510 % 60 = 30, so 08:30.
    return WmAdditions::timeOfDay(n / 2, (n * 30) % 60, 0);
}
