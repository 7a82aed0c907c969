#pragma once

// Receiver of the frames that the gateway fans out (live frames through DispatchCenter::addObserver,
// recorder playback frames through addPBObserver). Every member is optional. The gateway sends only
// didRecivedData, synchronously on the device library's thread (the frames of several streams side by
// side): a receiver returns quickly and copies what it keeps (the data is valid only during the call).
// Removing a receiver waits for its calls in progress on other threads, so it may remove itself, or
// others, from inside its own call. The other members are declared for receivers' own use.

class DispatchProtocal {
public:
    virtual ~DispatchProtocal() = default;

    // `type`: NET_FRAME_VIDEO 1 or NET_FRAME_AUDIO 2; `timeStamp` in seconds since 1970;
    // `channelId` the channel's uniqueId; `streamType` NET_STREAM_MAIN 0 or NET_STREAM_SUB 1
    // (always 0 for playback frames).
    virtual void didRecivedData(
        void* data, int length, int type, double timeStamp, int channelId, int streamType)
    {
        (void)data, (void)length, (void)type, (void)timeStamp, (void)channelId, (void)streamType;
    }
    virtual void didReconnectedChannelId(int channelId, int streamType) { (void)channelId, (void)streamType; }
    virtual void didDisconnectChannelId(int channelId, int streamType) { (void)channelId, (void)streamType; }
    virtual void didReciveAlarm(int alarm, int channelId, int streamType)
    {
        (void)alarm, (void)channelId, (void)streamType;
    }
    virtual void connectionStateDidChange(const void* object) { (void)object; }
};
