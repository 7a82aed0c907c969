#pragma once

// What recording control needs of the device gateway: live-stream references
// of a channel in a stream type, and the live frames. The gateway's adapter
// implements it over DispatchCenter; tests use a fake.

#include <functional>
#include <memory>

class CDevice;
class DispatchQueue;

// Receives every live frame, synchronously on the gateway's delivery thread (a
// removal waits for a call in progress): copy what is kept and return quickly;
// never add or remove an observer from inside. `data` is valid only during the call.
class LiveFrameObserver {
public:
    virtual ~LiveFrameObserver() = default;
    // type: StreamFrameType (1 video, 2 audio); channelId: the channel's uniqueId;
    // streamType: NET_STREAM_MAIN 0 or NET_STREAM_SUB 1; timeStamp is not used.
    virtual void didRecivedData(
        const void* data, int length, int type, double timeStamp, int channelId, int streamType)
        = 0;
};

// Starts and stops are made with the recording centre's lock held, and the frame
// entry takes that lock inside a delivery: they must not wait for a frame in
// delivery.
class LiveStreamSource {
public:
    using Completion = std::function<void(bool success)>;

    virtual ~LiveStreamSource() = default;

    // Asks for one reference of the live stream of channel index `channel` of the
    // device. True when the request was taken: `completion` then runs exactly once,
    // later, on `queue`, with true when the stream is up. False when it was refused
    // at once (no device, a negative id or index, an index at or beyond the
    // device's channel count): no completion follows.
    virtual bool startRealTimeVideo(const std::shared_ptr<CDevice>& device, int channel, int streamType,
        DispatchQueue& queue, Completion completion)
        = 0;
    // Gives one reference back.
    virtual void stopRealTimeVideo(const std::shared_ptr<CDevice>& device, int channel, int streamType) = 0;

    virtual void addObserver(LiveFrameObserver* observer) = 0;
    virtual void removeObserver(LiveFrameObserver* observer) = 0;
};
