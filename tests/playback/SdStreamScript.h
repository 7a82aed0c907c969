#pragma once

// A scripted SD-card camera for the stream and window tests: the device
// library's netGetConfig answers the SD-card codes from a script (start result,
// pictures and audio frames on offer, failing codes) and logs the commands and
// the search start indexes; a virtual clock for the stream's pacing. Installed
// with a TarvexApi::ScopedOverride while it lives; one at a time.

#include "playback/SdPlaybackStream.h"
#include "playback/SdPlaybackStreamCB.h"

#include "gateway/TarvexApi.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace pbtest {

class SdStreamScript {
public:
    static constexpr TVX_HANDLE kHandle = 77;

    SdStreamScript()
        : m_api(makeApi())
        , m_override(m_api)
    {
        s_current = this;
    }
    ~SdStreamScript() { s_current = nullptr; }

    // ---- The script (guarded; set before or while the stream runs)
    std::mutex lock;
    bool startMessage = true; // a start result waits after a successful play
    StartPlayResultMsg startResult { 0, 16, 8, 250, 10000, {} };
    int picturesOffered = 0; // pictures the camera has ready; -1: without end
    int pictureLength = 16 * 8 * 3 / 2; // length of the pictures handed out
    std::vector<int> audioLengths; // audio frames ready, handed out one per call
    std::set<int> failing; // codes that fail
    // Search answers, one per call: (total, names); past the end the call fails.
    std::vector<std::pair<int, std::vector<std::string>>> searchReplies;
    std::optional<int> searchCount; // count written into each reply; none: the number of names

    // ---- What the camera saw
    std::vector<int> commands; // codes 91..96 in order
    std::vector<uint32_t> seekMs;
    std::vector<int> searchStartIndexes;
    std::vector<std::string> playedNames;
    std::atomic<int> logouts { 0 };
    std::vector<int64_t> pictureTimes; // virtual time of each picture request answered
    int pictureRequests = 0;

    std::vector<int> commandsSeen()
    {
        std::lock_guard guard(lock);
        return commands;
    }
    // The search answers start again from the first.
    void resetSearch(std::vector<std::pair<int, std::vector<std::string>>> replies,
        std::optional<int> count = std::nullopt)
    {
        std::lock_guard guard(lock);
        searchReplies = std::move(replies);
        searchCount = count;
        searchStartIndexes.clear();
        m_searchCalls = 0;
    }
    void clearLog()
    {
        std::lock_guard guard(lock);
        commands.clear();
        pictureTimes.clear();
        seekMs.clear();
    }

    // ---- The virtual clock
    std::atomic<int64_t> now { 1000 };
    std::atomic<int> sleeps { 0 };
    std::atomic<int> sleepsSincePictureRequest { 0 };
    std::vector<int64_t> sleepLengths;
    SdPlaybackStream::Clock clock()
    {
        SdPlaybackStream::Clock c;
        c.nowMs = [this] { return now.load(); };
        c.sleepMs = [this](int64_t ms) {
            {
                std::lock_guard guard(lock);
                sleepLengths.push_back(ms);
            }
            now += ms;
            ++sleeps;
            ++sleepsSincePictureRequest;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        };
        return c;
    }

private:
    static TarvexApi makeApi()
    {
        TarvexApi api = TarvexApi::real();
        api.netGetConfig = [](TVX_HANDLE h, int code, void* param) -> TVX_BOOL {
            return s_current && s_current->answer(h, code, static_cast<NetConfigParam*>(param));
        };
        api.netLogout = [](TVX_HANDLE) -> TVX_BOOL {
            if (s_current)
                ++s_current->logouts;
            return TVX_TRUE;
        };
        return api;
    }

    bool answer(TVX_HANDLE, int code, NetConfigParam* block)
    {
        std::lock_guard guard(lock);
        if (code >= NET_CFG_SD_RECORD_SEARCH && code <= NET_CFG_SD_SEEK)
            commands.push_back(code);
        if (failing.count(code))
            return false;
        switch (code) {
        case NET_CFG_SD_RECORD_SEARCH: {
            const auto* p = static_cast<const SdRecordSearchParam*>(block->slot[0]);
            auto* list = static_cast<SdRecordList*>(block->slot[1]);
            searchStartIndexes.push_back(p->startIndex);
            if (m_searchCalls >= searchReplies.size())
                return false;
            const auto& [total, names] = searchReplies[m_searchCalls++];
            list->total = total;
            list->count = searchCount.value_or(int(names.size()));
            for (size_t i = 0; i < names.size() && i < SD_RECORD_PAGE_MAX; ++i)
                std::memcpy(
                    list->names[i], names[i].data(), std::min<size_t>(names[i].size(), SD_RECORD_NAME_LEN));
            return true;
        }
        case NET_CFG_SD_PLAY:
            playedNames.emplace_back(static_cast<const char*>(block->slot[0]));
            m_messageWaiting = startMessage;
            return true;
        case NET_CFG_SD_SEEK:
            seekMs.push_back(*static_cast<const uint32_t*>(block->slot[0]));
            return true;
        case NET_CFG_SD_MESSAGE: {
            if (!m_messageWaiting)
                return false;
            m_messageWaiting = false;
            auto* message = static_cast<SdPlayMessage*>(block->slot[0]);
            message->code = SD_PLAY_MSG_START_RESULT;
            std::memcpy(message->payload, &startResult, sizeof startResult);
            return true;
        }
        case NET_CFG_SD_VIDEO_FRAME: {
            ++pictureRequests;
            sleepsSincePictureRequest = 0;
            if (picturesOffered == 0)
                return false;
            if (picturesOffered > 0)
                --picturesOffered;
            pictureTimes.push_back(now.load());
            m_picture.assign(SD_PLAY_FRAME_DATA_OFFSET + size_t(std::max(pictureLength, 0)), char(0x50));
            reinterpret_cast<SdPlayFrame*>(m_picture.data())->length = pictureLength;
            *static_cast<SdPlayFrame**>(block->slot[0]) = reinterpret_cast<SdPlayFrame*>(m_picture.data());
            return true;
        }
        case NET_CFG_SD_AUDIO_FRAME: {
            if (audioLengths.empty())
                return false;
            const int length = audioLengths.front();
            audioLengths.erase(audioLengths.begin());
            m_audio.assign(SD_PLAY_FRAME_DATA_OFFSET + size_t(std::max(length, 0)), char(0x11));
            reinterpret_cast<SdPlayFrame*>(m_audio.data())->length = length;
            *static_cast<SdPlayFrame**>(block->slot[0]) = reinterpret_cast<SdPlayFrame*>(m_audio.data());
            return true;
        }
        default:
            return true;
        }
    }

    static inline SdStreamScript* s_current = nullptr;
    TarvexApi m_api;
    TarvexApi::ScopedOverride m_override;
    bool m_messageWaiting = false;
    size_t m_searchCalls = 0;
    std::vector<char> m_picture;
    std::vector<char> m_audio;
};

// Counts what a stream hands its callback.
class RecordingStreamCB final : public SdPlaybackStreamCB {
public:
    std::atomic<int> results { 0 };
    std::atomic<int> lastResult { -99 };
    std::atomic<int> pictures { 0 };
    std::atomic<int> audioFrames { 0 };
    std::atomic<int> lastPictureLength { 0 };

    void onPlayResult(int result) override
    {
        lastResult = result;
        ++results;
    }
    void onVideoData(char*, int length, int, int) override
    {
        lastPictureLength = length;
        ++pictures;
    }
    void onAudioData(char*, int) override { ++audioFrames; }
};

// Waits until `ready`; false when it did not come within a generous bound (a hang).
inline bool waitUntil(const std::function<bool()>& ready, int maxMs = 20000)
{
    for (int waited = 0; waited < maxMs; ++waited) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ready();
}

} // namespace pbtest
