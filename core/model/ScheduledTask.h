#pragma once

#include "core/model/DateRange.h"

#include <QList>

#include <cstdint>

// One weekday of one channel's weekly plan (a row of t_rec_plan or t_alarm_plan). A plain value.
struct ScheduledTask {
    // Bits 0..47 of data: half hour i (from i * 30 minutes after midnight) is armed.
    static constexpr int64_t kFullDay = (int64_t(1) << 48) - 1;

    ScheduledTask() = default;
    ScheduledTask(int uniqueId, int weekday, int channelId, int64_t data)
        : uniqueId(uniqueId)
        , weekday(weekday)
        , channelId(channelId)
        , data(data)
    {
    }

    // The armed spans in increasing order, one per run of set bits; a run ending with the last half
    // hour ends at 23:59:59. Bits 48..63 are ignored.
    QList<DateRange> parser() const;

    int uniqueId = -1;
    int weekday = 0; // 0 = Sunday ... 6 = Saturday
    int channelId = -1;
    int64_t data = 0;
};
