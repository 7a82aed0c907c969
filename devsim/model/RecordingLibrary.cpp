/*
 * Lays out made-up recordings as one list of segments per channel, then answers time searches on
 * those lists and produces file bytes on demand. build() must run before a lookup can find
 * anything, and it leaves each list in time order, which covering() needs for its binary search.
 * No video is stored per file: fileSize() and read() both map a segment onto repeated passes
 * through the same clip, so they agree on where a file ends.
 */
#include "devsim/model/RecordingLibrary.h"

#include <algorithm>
#include <cstring>

namespace kov::devsim {

namespace {

    constexpr uint32_t kAlarmSeconds = 60;
    constexpr uint32_t kManualSeconds = 120;

    // Loop bytes and the byte offset at which each unit of the loop starts.
    std::pair<uint64_t, std::vector<uint64_t>> loopOffsets(const VideoClip& clip)
    {
        std::vector<uint64_t> offsets;
        offsets.reserve(clip.units.size());
        uint64_t total = 0;
        for (const auto& u : clip.units) {
            offsets.push_back(total);
            total += u.data.size();
        }
        return { total, offsets };
    }

} // namespace

// The arithmetic uses no random numbers, so the same arguments give the same segments and ids. A
// channel must be named once: a second pass would append to its list out of time order.
void RecordingLibrary::build(const std::vector<int>& channels, int64_t until, int days)
{
    m_channels.clear();
    const int64_t from = until - int64_t(std::max(days, 0)) * 86400;
    uint32_t nextId = 1;
    for (int channel : channels) {
        // search() selects channels by a 32-bit mask, so an index of 32 or more could not be asked
        // for.
        if (channel < 0 || channel >= 32)
            continue;
        if (m_channels.size() <= size_t(channel))
            m_channels.resize(size_t(channel) + 1);
        auto& list = m_channels[size_t(channel)];
        // Clips a piece to [from, until) and drops it if nothing is left; a dropped piece uses up
        // no id.
        auto add = [&](int64_t s, int64_t e, int type) {
            s = std::max(s, from);
            e = std::min(e, until);
            if (e > s)
                list.push_back(RecordingSegment { nextId++, channel, uint32_t(s), uint32_t(e), type });
        };
        for (int64_t hour = from - from % kFileSeconds; hour < until; hour += kFileSeconds) {
            const int64_t h = hour / kFileSeconds;
            // Event segments at places that differ per hour and channel.
            struct Cut {
                int64_t start;
                uint32_t length;
                int type;
            };
            std::vector<Cut> cuts;
            // The alarm or motion cut starts 5 to 24 minutes into the hour and the manual one at
            // minute 40, so cuts neither overlap nor need sorting. For channel 0 and h = 6, the
            // cuts are type 4 at 420 s and type 2 at 2400 s, with scheduled pieces 0-420, 480-2400
            // and 2520-3600 around them.
            if ((h + channel) % 3 == 0)
                cuts.push_back(Cut {
                    hour + 300 + ((7 * h + channel * 3) % 20) * 60, kAlarmSeconds, (h / 3) % 2 ? 8 : 4 });
            if ((h + channel) % 5 == 1)
                cuts.push_back(Cut { hour + 40 * 60, kManualSeconds, 2 });
            int64_t at = hour;
            for (const Cut& c : cuts) {
                add(at, c.start, 1);
                add(c.start, c.start + c.length, c.type);
                at = c.start + c.length;
            }
            add(at, hour + kFileSeconds, 1);
        }
    }
}

std::vector<RecordingSegment> RecordingLibrary::search(
    uint32_t channelMask, int64_t start, int64_t end, int typeMask) const
{
    std::vector<RecordingSegment> found;
    for (size_t ch = 0; ch < m_channels.size() && ch < 32; ++ch) {
        if (!(channelMask & (1u << ch)))
            continue;
        for (const auto& s : m_channels[ch]) {
            // A segment's end is exclusive, so one that stops exactly at start is left out, while
            // one that begins exactly at end is kept.
            if (int64_t(s.end) > start && int64_t(s.start) <= end && (s.type & typeMask))
                found.push_back(s);
        }
    }
    return found;
}

std::optional<RecordingSegment> RecordingLibrary::find(uint32_t fileId) const
{
    for (const auto& list : m_channels) {
        for (const auto& s : list) {
            if (s.fileId == fileId)
                return s;
        }
    }
    return std::nullopt;
}

const RecordingSegment* RecordingLibrary::covering(int channel, double time) const
{
    if (channel < 0 || size_t(channel) >= m_channels.size())
        return nullptr;
    const auto& list = m_channels[size_t(channel)];
    // This finds the first segment starting after time; the one before it is the only candidate,
    // and it counts only if it has not ended yet. The pointer goes into m_channels, so another
    // build() invalidates it.
    auto it = std::upper_bound(list.begin(), list.end(), time,
        [](double t, const RecordingSegment& s) { return t < double(s.start); });
    if (it == list.begin())
        return nullptr;
    --it;
    return time < double(it->end) ? &*it : nullptr;
}

std::optional<std::pair<double, double>> RecordingLibrary::extent(
    uint32_t channelMask, int64_t start, int64_t end) const
{
    const auto found = search(channelMask, start, end, 0xff);
    if (found.empty())
        return std::nullopt;
    double first = double(end);
    double last = double(start);
    for (const auto& s : found) {
        first = std::min(first, std::max(double(s.start), double(start)));
        last = std::max(last, std::min(double(s.end), double(end)));
    }
    return std::make_pair(first, last);
}

uint64_t RecordingLibrary::fileSize(const VideoClip& clip, const RecordingSegment& segment)
{
    if (clip.units.empty() || segment.end <= segment.start)
        return 0;
    const auto [loopBytes, offsets] = loopOffsets(clip);
    const uint64_t frames = uint64_t(segment.end - segment.start) * VideoClip::kFramesPerSecond;
    const size_t n = clip.units.size();
    // The frames left after the whole loops take the bytes before unit number rest: 25 frames of a
    // 10-unit clip are two loops plus units 0 to 4.
    const uint64_t rest = frames % n;
    return (frames / n) * loopBytes + (rest ? offsets[rest] : 0);
}

size_t RecordingLibrary::read(
    const VideoClip& clip, const RecordingSegment& segment, uint64_t offset, uint8_t* out, size_t length)
{
    const uint64_t size = fileSize(clip, segment);
    if (offset >= size || clip.units.empty())
        return 0;
    length = size_t(std::min<uint64_t>(length, size - offset));
    const auto [loopBytes, offsets] = loopOffsets(clip);
    size_t copied = 0;
    while (copied < length) {
        const uint64_t at = offset + copied;
        const uint64_t within = at % loopBytes;
        // Picks the last unit starting at or before within, which also passes over empty units, so
        // each round copies at least one byte. With units of 100, 50 and 30 bytes, offset 300 is
        // 120 into the loop: unit 1, skipping 20.
        const size_t unit
            = size_t(std::upper_bound(offsets.begin(), offsets.end(), within) - offsets.begin() - 1);
        const auto& data = clip.units[unit].data;
        const size_t skip = size_t(within - offsets[unit]);
        const size_t n = std::min(data.size() - skip, length - copied);
        std::memcpy(out + copied, data.data() + skip, n);
        copied += n;
    }
    return copied;
}

} // namespace kov::devsim
