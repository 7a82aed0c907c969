#pragma once

// The gateway's two observer lists (live frames, recorder playback frames) and the hand-out of each
// frame to them. A frame is delivered synchronously on the calling (library) thread from a snapshot
// of the list, so the streams of many devices are delivered side by side and one slow observer holds
// up only its own stream's thread; the path takes no lock and allocates nothing. Removing an
// observer waits for its deliveries in progress on other threads (not for one on the calling
// thread), so it is never called once remove() has returned. Observers are not owned: each removes
// itself before it dies. The same observer may be added twice.

#include "gateway/DispatchProtocal.h"
#include "platform/foundation/ObserverList.h"

class FrameFanout {
public:
    enum Source { kLive = 0, kPlayback = 1 };

    void add(DispatchProtocal* observer, Source source);
    // Removes every occurrence.
    void remove(DispatchProtocal* observer, Source source);
    // Any other source reaches nobody. Inline: it is the frame path of every stream.
    void deliver(
        void* data, int length, int type, double timeStamp, int channelId, int streamType, int source)
    {
        const ObserverList<DispatchProtocal>* list = nullptr;
        if (source == kLive)
            list = &m_observers;
        else if (source == kPlayback)
            list = &m_pbObservers;
        else
            return;
        list->forEach([&](DispatchProtocal* observer) {
            observer->didRecivedData(data, length, type, timeStamp, channelId, streamType);
        });
    }

private:
    ObserverList<DispatchProtocal> m_observers;
    ObserverList<DispatchProtocal> m_pbObservers;
};
