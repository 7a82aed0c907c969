/*
 * Turns a time range of recordings into frames: the caller applies commands and calls tick() once
 * per frame interval, and both append their results to the caller's vectors. Positions are kept as
 * frame numbers, while commands and time stamps are in seconds. m_lastSent tells whether a channel
 * still needs a key frame, and m_ended holds the playback still until leaveEnd() finds it off the
 * end.
 */
#include "devsim/device/SimPlayback.h"

#include "TarvexNetSDK.h"

#include <algorithm>
#include <cmath>

namespace kov::devsim {

namespace {
    constexpr double kFps = VideoClip::kFramesPerSecond;
}

SimPlayback::SimPlayback(const RecordingLibrary& recordings, std::shared_ptr<const VideoClip> clip,
    uint32_t channelMask, double first, double last)
    : m_recordings(recordings)
    , m_clip(std::move(clip))
    , m_channelMask(channelMask)
    , m_first(first * kFps)
    , m_last(last * kFps)
    , m_position(first * kFps)
{
    restartChannels();
}

void SimPlayback::restartChannels()
{
    // Every second of a recording starts with a key frame: decoding goes on from there.
    if (!m_backward && m_rate <= 1.0)
        m_position = std::max(m_first, std::floor(m_position / kFps) * kFps);
    // The value -1 makes tick() back up to a key frame before it sends that channel again.
    m_lastSent.clear();
    for (int ch = 0; ch < NVR_MAX_CHANNEL; ++ch) {
        if (m_channelMask & (1u << ch))
            m_lastSent[ch] = -1;
    }
}

void SimPlayback::leaveEnd(std::vector<int>& events)
{
    if (!m_ended)
        return;
    // The end depends on the direction: stopped at the last frame, a change to backward leaves it,
    // while a faster forward speed does not.
    const bool atEnd = m_backward ? m_position <= m_first : m_position >= m_last - 1;
    if (!atEnd) {
        m_ended = false;
        events.push_back(NVR_PB_EVENT_RESUMED);
    }
}

bool SimPlayback::command(int command, int value, std::vector<int>& events)
{
    switch (command) {
    case NVR_PB_CMD_SEEK: {
        const double target = double(value) * kFps;
        if (value < 0 || target < m_first || target >= m_last)
            return false;
        m_position = target;
        restartChannels();
        events.push_back(NVR_PB_EVENT_FILLED);
        // Checked after restartChannels(), which may have moved the position back to the start of
        // a second.
        leaveEnd(events);
        return true;
    }
    case NVR_PB_CMD_PAUSE:
        m_paused = true;
        return true;
    case NVR_PB_CMD_RESUME:
        if (m_paused) {
            m_paused = false;
            if (!m_ended)
                events.push_back(NVR_PB_EVENT_RESUMED);
        }
        return true;
    case NVR_PB_CMD_FAST:
    case NVR_PB_CMD_SLOW:
    case NVR_PB_CMD_BACKWARD:
        if (value < 1 || value > kMaxSpeed)
            return false;
        m_backward = command == NVR_PB_CMD_BACKWARD;
        // The rate is in frames per tick: slow 4 gives 0.25, so a frame stays current for four
        // ticks and is sent once.
        m_rate = command == NVR_PB_CMD_SLOW ? 1.0 / value : double(value);
        // Decoding starts again at a key frame at the new speed.
        restartChannels();
        leaveEnd(events);
        return true;
    default:
        return false;
    }
}

void SimPlayback::tick(std::vector<Frame>& frames, std::vector<int>& events)
{
    if (m_paused || m_ended || !m_clip || m_clip->units.empty())
        return;
    if (m_position < m_first || m_position >= m_last) {
        // Kept inside the range, so that a command in the other direction can go on from here.
        m_position = std::clamp(m_position, m_first, m_last - 1);
        m_ended = true;
        events.push_back(NVR_PB_EVENT_END);
        return;
    }
    const bool keyOnly = m_backward || m_rate > 1.0;
    const double seconds = m_position / kFps;
    const auto& units = m_clip->units;
    for (auto& [channel, lastSent] : m_lastSent) {
        const RecordingSegment* segment = m_recordings.covering(channel, seconds);
        if (!segment)
            continue;
        // The clip repeats to fill the file: with 100 units, frame 250 of the file is unit 50.
        const int64_t inFile = int64_t(std::floor(m_position - double(segment->start) * kFps));
        size_t unit = size_t(inFile % int64_t(units.size()));
        int64_t frame = inFile;
        if (keyOnly || lastSent < 0) {
            // The frame number steps back with the unit, so the time stamp is that of the key
            // frame sent.
            while (unit > 0 && !units[unit].keyFrame) {
                --unit;
                --frame;
            }
        }
        const int64_t absolute = int64_t(segment->start) * int64_t(kFps) + frame;
        if (absolute == lastSent)
            continue;
        lastSent = absolute;
        frames.push_back(Frame { channel, double(segment->start) + double(frame) / kFps, &units[unit] });
    }
    m_position += m_backward ? -m_rate : m_rate;
}

} // namespace kov::devsim
