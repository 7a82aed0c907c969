#pragma once

// Helpers for the recorder's recordings through the library: a time span
// inside the simulated recorder's recordings, and logs of playback frames and
// events that the test thread can read.

#include "tests/sdk/SimulatorFixture.h"

#include <algorithm>
#include <ctime>

namespace kovtest {

inline int64_t nowSeconds() { return int64_t(std::time(nullptr)); }

struct PlaybackFrame {
    int channel = 0;
    int type = 0;
    double stamp = 0;
};

struct PlaybackLog {
    std::mutex mutex;
    std::vector<PlaybackFrame> frames;
    std::vector<int> events;
    std::atomic<int> afterClose { 0 };
    std::atomic<bool> closed { false };
    TVX_HANDLE handle = -1;

    static void data(TVX_HANDLE h, int channel, int type, void*, int length, void* user, double stamp)
    {
        auto* log = static_cast<PlaybackLog*>(user);
        if (log->closed)
            ++log->afterClose;
        std::lock_guard lock(log->mutex);
        log->handle = h;
        if (length > 0)
            log->frames.push_back(PlaybackFrame { channel, type, stamp });
    }
    static void event(TVX_HANDLE, int event, void* user)
    {
        auto* log = static_cast<PlaybackLog*>(user);
        if (log->closed)
            ++log->afterClose;
        std::lock_guard lock(log->mutex);
        log->events.push_back(event);
    }

    size_t frameCount()
    {
        std::lock_guard lock(mutex);
        return frames.size();
    }
    size_t eventCount(int e)
    {
        std::lock_guard lock(mutex);
        return size_t(std::count(events.begin(), events.end(), e));
    }
    // Frames of one channel from index `from` on.
    std::vector<PlaybackFrame> since(size_t from, int channel = -1)
    {
        std::lock_guard lock(mutex);
        std::vector<PlaybackFrame> out;
        for (size_t i = from; i < frames.size(); ++i) {
            if (channel < 0 || frames[i].channel == channel)
                out.push_back(frames[i]);
        }
        return out;
    }
};

} // namespace kovtest
