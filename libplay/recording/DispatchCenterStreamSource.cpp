/*
 * Relays live video between a DispatchCenter and local observers: start and stop requests go to
 * the center, and its frames come back through one registration and fan out to the added
 * observers.
 */
#include "libplay/recording/DispatchCenterStreamSource.h"

#include "gateway/DispatchCenter.h"

#include "core/model/CDevice.h"

DispatchCenterStreamSource::DispatchCenterStreamSource(DispatchCenter& center)
    : m_center(center)
{
    m_center.addObserver(this);
}

// Uses the center once more, so the center must outlive this object.
DispatchCenterStreamSource::~DispatchCenterStreamSource() { m_center.removeObserver(this); }

bool DispatchCenterStreamSource::startRealTimeVideo(const std::shared_ptr<CDevice>& device, int channel,
    int streamType, DispatchQueue& queue, Completion completion)
{
    m_center.startRealTimeVideoFromDevice(device.get(), channel, streamType, queue, std::move(completion));
    // True says only that the request was handed on, not that video runs.
    return true;
}

void DispatchCenterStreamSource::stopRealTimeVideo(
    const std::shared_ptr<CDevice>& device, int channel, int streamType)
{
    m_center.stopRealTimeVideoFromDevice(device.get(), channel, streamType);
}

void DispatchCenterStreamSource::addObserver(LiveFrameObserver* observer) { m_observers.add(observer); }

void DispatchCenterStreamSource::removeObserver(LiveFrameObserver* observer) { m_observers.remove(observer); }

void DispatchCenterStreamSource::didRecivedData(
    void* data, int length, int type, double timeStamp, int channelId, int streamType)
{
    // Observers share one writable buffer, not copies: a change by one is seen by the next.
    m_observers.forEach([&](LiveFrameObserver* observer) {
        observer->didRecivedData(data, length, type, timeStamp, channelId, streamType);
    });
}
