#pragma once

// Receiver of the frames that a VideoPlayer reads from recording files.

class VideoPlayer;

class VideoPlayerProtocol {
public:
    virtual ~VideoPlayerProtocol() = default;
    // One frame, called on the player's playing thread; `data` is valid only
    // during the call. type: FILE_FRAME_AUDIO 0 or FILE_FRAME_VIDEO 1; timeStamp
    // in seconds since 1970; channelId as registered with the player.
    virtual void videoPlayer(VideoPlayer* player, const void* data, unsigned long length, int type,
        double timeStamp, int channelId)
    {
        (void)player;
        (void)data;
        (void)length;
        (void)type;
        (void)timeStamp;
        (void)channelId;
    }
};
