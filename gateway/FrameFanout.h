#pragma once

// The gateway's two observer lists (live frames, recorder playback frames) and the hand-out of each
// frame to them. A frame is delivered synchronously on the calling (library) thread while the lock is
// held, so adding or removing an observer waits for the frame in progress; the path allocates nothing.
// Observers are not owned: each removes itself before it dies. The same observer may be added twice.

#include "gateway/DispatchProtocal.h"

#include <mutex>
#include <vector>

class FrameFanout {
public:
    enum Source { kLive = 0, kPlayback = 1 };

    void add(DispatchProtocal* observer, Source source);
    // Removes every occurrence.
    void remove(DispatchProtocal* observer, Source source);
    // Any other source reaches nobody.
    void deliver(
        void* data, int length, int type, double timeStamp, int channelId, int streamType, int source);

private:
    std::mutex m_mutex;
    std::vector<DispatchProtocal*> m_observers;
    std::vector<DispatchProtocal*> m_pbObservers;
};
