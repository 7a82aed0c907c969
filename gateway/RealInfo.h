#pragma once

// One live-stream slot: one channel on one login. The counts and the stream handle change only on the
// device's queue; the library's frame thread reads chnId and streamType (hence the atomic type).

#include <atomic>
#include <cstdint>

class DispatchCenter;

struct RealInfo {
    RealInfo(DispatchCenter* owner, int channelUniqueId, int channelIndex)
        : center(owner)
        , chnId(channelUniqueId)
        , chnIdx(channelIndex)
    {
    }
    RealInfo(const RealInfo&) = delete;
    RealInfo& operator=(const RealInfo&) = delete;

    DispatchCenter* const center; // the gateway that opened the slot's stream
    const int chnId; // channel uniqueId: what frames carry
    const int chnIdx; // channel index on the device: what the library uses
    int refCnt = 0; // users watching this stream
    int64_t hReal = -1; // library stream handle, -1 when no stream is open
    std::atomic<int> streamType { 0 }; // type of the last stream opened on the slot
};
