#include "gateway/FrameFanout.h"

#include <algorithm>

void FrameFanout::add(DispatchProtocal* observer, Source source)
{
    if (!observer)
        return;
    std::lock_guard lock(m_mutex);
    (source == kPlayback ? m_pbObservers : m_observers).push_back(observer);
}

void FrameFanout::remove(DispatchProtocal* observer, Source source)
{
    std::lock_guard lock(m_mutex);
    std::erase(source == kPlayback ? m_pbObservers : m_observers, observer);
}

void FrameFanout::deliver(
    void* data, int length, int type, double timeStamp, int channelId, int streamType, int source)
{
    std::lock_guard lock(m_mutex);
    const std::vector<DispatchProtocal*>* list = nullptr;
    if (source == kLive)
        list = &m_observers;
    else if (source == kPlayback)
        list = &m_pbObservers;
    else
        return;
    for (DispatchProtocal* observer : *list)
        observer->didRecivedData(data, length, type, timeStamp, channelId, streamType);
}
