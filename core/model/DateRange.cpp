/*
 * Tests a moment against a closed span; a missing bound matches nothing.
 */
#include "core/model/DateRange.h"

bool DateRange::isContainDate(const QDateTime& date) const
{
    if (!startDate.isValid() || !endDate.isValid() || !date.isValid())
        return false;
    return startDate <= date && date <= endDate;
}
