#pragma once

// The SD card of a simulated camera and its file playback: recordings of the
// last two days (five minutes every half hour, and an alarm recording of two
// minutes at a quarter past every odd hour), named and searched in the camera's
// wall clock (its local time counted as GMT, as the client sends its times),
// searched a page at a time by type (0 all, 1 scheduled, 2 alarm), and one file
// played at a time, handing out decoded pictures of the moving test picture and
// PCM audio one frame per request, as the SD-card playback codes ask for them.
// Steering makes the camera misbehave: a start result not 0, no start message,
// pictures of the wrong size, short pages; searches log their start indexes.
// Thread-safe.

#include <cstdint>
#include <deque>
#include <map>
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

    // Answers one SD-card code of a login (`session`: its key) with the request's slots; false:
    // refused or nothing there. Each login plays a file of its own.
    bool read(const void* session, int code, const std::vector<std::string>& slots,
        std::vector<std::string>& answer);
    // The login has gone: its playback with it.
    void endSession(const void* session);

    // Picture i of a file: planar YUV 4:2:0 without padding.
    static std::vector<uint8_t> picture(uint32_t index);

    // ---- Steering
    struct Steering {
        int32_t startResult = 0; // the result of every start
        bool startMessage = true; // false: a start sends no start message
        int pictureBytesDelta = 0; // added to every picture's length
        int pageLimit = -1; // at most this many names a page (0: empty pages); -1: ten
    };
    void setSteering(const Steering& steering);
    Steering steering();
    // The start index of every search since the last clear, oldest first.
    std::vector<int32_t> searchStartIndexes(bool clear = false);
    // The card's file names, oldest first.
    std::vector<std::string> fileNames();

private:
    struct File {
        std::string name;
        uint32_t start = 0; // wall clock counted as GMT
        uint32_t seconds = kFileSeconds;
        bool alarm = false;
    };

    struct Playback {
        bool playing = false;
        bool paused = false;
        uint32_t totalFrames = 0;
        uint32_t nextFrame = 0;
        uint32_t audioWaiting = 0;
        std::deque<std::string> messages;
    };

    std::mutex m_mutex;
    std::vector<File> m_files;
    std::map<const void*, Playback> m_playbacks;
    Steering m_steering;
    std::vector<int32_t> m_searchStartIndexes;
};

} // namespace kov::devsim
