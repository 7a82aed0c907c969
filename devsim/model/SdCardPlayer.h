#pragma once

// The SD card of a simulated camera and its file playback: recordings of the
// last two days (five minutes every half hour), searched a page at a time, and
// one file played at a time, handing out decoded pictures of the moving test
// picture and PCM audio one frame per request, as the SD-card playback codes
// ask for them. Thread-safe.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace kov::devsim {

class SdCardPlayer {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;
    static constexpr uint32_t kFileSeconds = 300;

    // Files of the days before `until`, when the camera has a card.
    SdCardPlayer(bool hasCard, int64_t until);

    // Answers one SD-card code with the request's slots; false: refused or nothing there.
    bool read(int code, const std::vector<std::string>& slots, std::vector<std::string>& answer);

    // Picture i of a file: planar YUV 4:2:0 without padding.
    static std::vector<uint8_t> picture(uint32_t index);

private:
    struct File {
        std::string name;
        uint32_t start = 0;
    };

    std::mutex m_mutex;
    std::vector<File> m_files;
    bool m_playing = false;
    bool m_paused = false;
    uint32_t m_totalFrames = 0;
    uint32_t m_nextFrame = 0;
    uint32_t m_audioWaiting = 0;
    std::deque<std::string> m_messages;
};

} // namespace kov::devsim
