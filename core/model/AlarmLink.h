#pragma once

#include "core/model/AlarmLinkLinkage.h"

#include <cstdint>

// The local reaction to one channel's alarm (a row of t_alarm_link). A plain value.
struct AlarmLink {
    AlarmLink() = default;
    AlarmLink(int uniqueId, int alarmType, uint64_t linkage, int channelId)
        : uniqueId(uniqueId)
        , alarmType(alarmType)
        , linkage(linkage)
        , channelId(channelId)
    {
    }

    int uniqueId = -1;
    int alarmType = 0;
    uint64_t linkage = 0; // AlarmLinkLinkage bits
    int channelId = -1;
};
