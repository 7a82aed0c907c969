#pragma once

// One playback of a simulated recorder: a position on the recordings' time
// line that every frame tick moves on by the speed and direction the commands
// set, and the frames of the played channels at that position. Normal and slow
// speeds send every frame of the recording; fast and backward send the key
// frames only, as a recorder does. Used by one session thread.

#include "devsim/media/VideoClip.h"
#include "devsim/model/RecordingLibrary.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kov::devsim {

class SimPlayback {
public:
    struct Frame {
        int channel = 0;
        double timeStamp = 0; // recording time, seconds since 1970
        const AccessUnit* unit = nullptr;
    };

    static constexpr int kMaxSpeed = 64;

    // Plays the masked channels' recordings between start and end (seconds since 1970).
    SimPlayback(const RecordingLibrary& recordings, std::shared_ptr<const VideoClip> clip,
        uint32_t channelMask, double first, double last);

    // A playback command (NVR_PB_CMD_*); false when refused. Events it causes are appended.
    bool command(int command, int value, std::vector<int>& events);
    // One frame interval: the frames to send and the events to report.
    void tick(std::vector<Frame>& frames, std::vector<int>& events);

    double position() const { return m_position / VideoClip::kFramesPerSecond; }
    bool isPaused() const { return m_paused; }
    bool isEnded() const { return m_ended; }

private:
    void restartChannels();
    void leaveEnd(std::vector<int>& events);

    const RecordingLibrary& m_recordings;
    std::shared_ptr<const VideoClip> m_clip;
    uint32_t m_channelMask = 0;
    double m_first = 0; // frames
    double m_last = 0; // frames, exclusive
    double m_position = 0; // frames
    double m_rate = 1; // frames per tick
    bool m_backward = false;
    bool m_paused = false;
    bool m_ended = false;
    std::map<int, int64_t> m_lastSent; // per channel: absolute frame number sent last
};

} // namespace kov::devsim
