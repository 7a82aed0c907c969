#pragma once

#include <cstdint>

// Bits of AlarmLink::linkage: what the client does locally when a channel raises an alarm.
enum AlarmLinkLinkage : uint64_t {
    AlarmLinkRecord = 0x1, // start alarm recording of the channel
    AlarmLinkSound = 0x2, // play the alarm sound
    AlarmLinkSnapshot = 0x4, // take a snapshot
    AlarmLinkShowVideo = 0x8, // stored; nothing reacts to it
};
