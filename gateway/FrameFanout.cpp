/*
 * Sends each add and remove to the playback list for kPlayback, otherwise to the live list.
 */
#include "gateway/FrameFanout.h"

void FrameFanout::add(DispatchProtocal* observer, Source source)
{
    (source == kPlayback ? m_pbObservers : m_observers).add(observer);
}

void FrameFanout::remove(DispatchProtocal* observer, Source source)
{
    (source == kPlayback ? m_pbObservers : m_observers).remove(observer);
}
