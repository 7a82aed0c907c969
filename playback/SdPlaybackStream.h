#pragma once

// Plays one recording file of a camera's SD card over a login of its own. The
// camera hands out decoded pictures (planar YUV 4:2:0) and PCM audio one frame
// per request; the stream asks for them on its pacing thread at the file's own
// frame rate (its duration over its number of frames) and passes them to the
// callback. All device traffic is the SD-card configuration codes through the
// device library's netGetConfig of the table current when the stream was made.
//
// Threads: the operations are called from one thread at a time (the window's
// serial queue); the pacing thread reads the atomics they write. stopPlay()
// joins the pacing thread, so the callback must never wait for the thread that
// stops the stream. A handle of 0 or less is none: nothing is sent and play() is
// refused.

#include "sdk/include/TarvexNetSDK.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

class SdPlaybackStreamCB;

enum SdPlayState : int32_t { SdPlayStateStopped = 0, SdPlayStatePlaying = 1, SdPlayStatePaused = 2 };

class SdPlaybackStream {
public:
    // The pacing clock: monotonic milliseconds and a sleep (tests use a virtual one).
    struct Clock {
        std::function<int64_t()> nowMs;
        std::function<void(int64_t ms)> sleepMs;
        static Clock steady();
    };

    static constexpr int kMaxPictureSide = 8192;
    static constexpr int kMaxAudioFramesPerStep = 16;
    static constexpr int64_t kMaxWaitMs = 500;
    static constexpr int64_t kIdleWaitMs = 10;
    static constexpr int64_t kMessageWaitMs = 50;
    static constexpr int64_t kSeekWaitMs = 1000;

    SdPlaybackStream(int64_t sdkHandle, SdPlaybackStreamCB* callback, Clock clock = Clock::steady());
    ~SdPlaybackStream();

    SdPlaybackStream(const SdPlaybackStream&) = delete;
    SdPlaybackStream& operator=(const SdPlaybackStream&) = delete;

    // Each answers 0 on success, -1 when refused or when the device refused.
    int play(const char* fileName);
    int pause();
    int resume();
    int stopPlay();
    int listen();
    int stopListen();
    // Records a seek to `frame` for the pacing thread, then waits 1 s; never refused.
    int seek(unsigned int frame);

    int state() const { return m_state.load(); }
    bool isListening() const { return m_listening.load(); }
    uint32_t frameCount() const { return m_frameCount.load(); }
    // The last start result received (pacing thread writes it before onPlayResult).
    int totalFrames() const { return m_totalFrames.load(); }
    bool hasThread() const { return m_thread.joinable(); }
    int64_t sdkHandle() const { return m_sdkHandle; }

    // The start result's picture size when it is one the stream passes pictures
    // of; 0 when not (size not positive, odd or above 8192, or counts negative).
    static int64_t pictureBytes(const StartPlayResultMsg& result);

private:
    void doPlay();
    bool send(int code, void* first = nullptr, void* second = nullptr) const;
    bool waitForStartResult();

    const int64_t m_sdkHandle;
    std::atomic<int32_t> m_state { SdPlayStateStopped };
    std::atomic<bool> m_listening { false };
    std::thread m_thread;
    SdPlaybackStreamCB* const m_callback;
    StartPlayResultMsg m_startResult {};
    std::atomic<int> m_totalFrames { 0 };
    std::atomic<uint32_t> m_frameCount { 0 };
    std::atomic<uint32_t> m_seekFrame { 0 };
    std::atomic<bool> m_seekPending { false };
    decltype(&TARVEX_NET_GetConfig) m_getConfig;
    Clock m_clock;
};
