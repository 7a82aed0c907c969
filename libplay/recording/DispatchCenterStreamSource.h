#pragma once

// The live-stream source of recording control over the device gateway: stream
// references through DispatchCenter, and the gateway's live frames handed on to
// the observers added here. It joins the gateway's frame observers when made
// and leaves them when it goes.

#include "libplay/recording/LiveStreamSource.h"

#include "gateway/DispatchProtocal.h"
#include "platform/foundation/ObserverList.h"

class DispatchCenter;

class DispatchCenterStreamSource : public LiveStreamSource, private DispatchProtocal {
public:
    explicit DispatchCenterStreamSource(DispatchCenter& center);
    ~DispatchCenterStreamSource() override;
    DispatchCenterStreamSource(const DispatchCenterStreamSource&) = delete;
    DispatchCenterStreamSource& operator=(const DispatchCenterStreamSource&) = delete;

    // The gateway answers every request, refused ones too (with NO).
    bool startRealTimeVideo(const std::shared_ptr<CDevice>& device, int channel, int streamType,
        DispatchQueue& queue, Completion completion) override;
    void stopRealTimeVideo(const std::shared_ptr<CDevice>& device, int channel, int streamType) override;

    // Only this source's own list changes, not the gateway's: adding or removing
    // waits only for frames in delivery to this source's observers.
    void addObserver(LiveFrameObserver* observer) override;
    void removeObserver(LiveFrameObserver* observer) override;

private:
    void didRecivedData(
        void* data, int length, int type, double timeStamp, int channelId, int streamType) override;

    DispatchCenter& m_center;
    ObserverList<LiveFrameObserver> m_observers;
};
