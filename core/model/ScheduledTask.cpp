/*
 * Scans the half-hour bits of a day from midnight on and turns each run of set bits into one time
 * span.
 */
#include "core/model/ScheduledTask.h"

#include "core/helpers/WmAdditions.h"
#include "core/model/HalfHour.h"

QList<DateRange> ScheduledTask::parser() const
{
    QList<DateRange> spans;
    const uint64_t mask = static_cast<uint64_t>(data);
    QDateTime start;
    QDateTime end;
    for (int i = 0; i < HalfHour::kHalfHoursPerDay; ++i) {
        if (mask & (uint64_t(1) << i)) {
            if (!start.isValid())
                start = HalfHour::dateFromHalfHour(i);
            // Moves on with each set bit: bits 2, 3 and 4 give start 01:00 and an end that grows
            // to 02:30. A valid end also marks a run as open.
            end = HalfHour::dateFromHalfHour(i + 1);
        } else if (end.isValid()) {
            spans.append(DateRange(WmAdditions::time(start), WmAdditions::time(end)));
            start = QDateTime();
            end = QDateTime();
        }
    }
    // A run that reaches bit 47 meets no clear bit in the loop, so it is closed here.
    if (end.isValid())
        spans.append(DateRange(WmAdditions::time(start), WmAdditions::time(end)));
    return spans;
}
