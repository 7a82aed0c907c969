#pragma once

// The recording state of one channel in the recording control centre: its
// device and channel as last read, its recorder, the kinds whose stream start
// is pending or cancelled, and the stream each kind holds. Guarded by the
// centre's lock.

#include "libplay/recording/VideoRecorder.h"

#include "core/model/CDevice.h"
#include "core/model/Channel.h"

#include <array>
#include <memory>

class RecordingState {
public:
    // A state of that channel with a new recorder for it; nothing pending.
    RecordingState(const std::shared_ptr<Channel>& channel, const KOVRecordSetting& rs);

    // Stream type for the kind bit `kind` (1, 2 or 4).
    int kindStreamType(unsigned kind) const;
    void setKindStreamType(unsigned kind, int streamType);

    std::shared_ptr<CDevice> device;
    std::shared_ptr<Channel> channel;
    std::shared_ptr<VideoRecorder> recorder;
    int connections = 0; // RecordTypeMask bits whose stream start awaits its answer
    int cancels = 0; // pending starts switched off meanwhile
    bool shouldOpen = false; // result of the present plan scan
    // The stream frames are recorded from: NET_STREAM_SUB for devices with a
    // serial number, NET_STREAM_MAIN for the others; chosen anew only while no
    // kind holds or awaits a stream, so every kind of a channel shares one stream.
    int streamType = 0;
    bool removed = false; // its device was removed: late answers start nothing

private:
    std::array<int, 3> m_kindStreamType {}; // the stream each kind asked for
};
