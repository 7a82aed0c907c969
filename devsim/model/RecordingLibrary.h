#pragma once

// The recordings a simulated recorder keeps on its disks: per bound channel, a
// continuous scheduled stream over the last days, cut into hour files, with
// short alarm, motion and manual segments in between. The content of every file
// is the looping sub-stream clip, so its size and bytes follow from its length
// alone. Built once; read-only afterwards, so shared by every session.

#include "devsim/media/VideoClip.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kov::devsim {

struct RecordingSegment {
    uint32_t fileId = 0;
    int channel = 0;
    uint32_t start = 0; // seconds since 1970
    uint32_t end = 0; // exclusive
    int type = 1; // one record kind bit: 1 scheduled, 2 manual, 4 alarm, 8 motion
};

class RecordingLibrary {
public:
    static constexpr int kDefaultDays = 3;
    static constexpr uint32_t kFileSeconds = 3600;

    // Recordings of `channels` over the `days` days before `until`.
    void build(const std::vector<int>& channels, int64_t until, int days);

    // Segments of the masked channels that overlap [start, end] and whose kind is in the mask,
    // by channel, then time.
    std::vector<RecordingSegment> search(
        uint32_t channelMask, int64_t start, int64_t end, int typeMask) const;
    std::optional<RecordingSegment> find(uint32_t fileId) const;
    // The segment of a channel that covers `time`.
    const RecordingSegment* covering(int channel, double time) const;
    // The first start and last end of the masked channels' recordings inside [start, end].
    std::optional<std::pair<double, double>> extent(uint32_t channelMask, int64_t start, int64_t end) const;

    // Bytes of a file: its frames, one access unit per frame of the clip loop.
    static uint64_t fileSize(const VideoClip& clip, const RecordingSegment& segment);
    // Copies bytes from `offset` on; returns how many were copied.
    static size_t read(
        const VideoClip& clip, const RecordingSegment& segment, uint64_t offset, uint8_t* out, size_t length);

private:
    std::vector<std::vector<RecordingSegment>> m_channels; // by channel index
};

} // namespace kov::devsim
