#pragma once

// Receiver of an SD-card playback stream's results and frames, all called on the
// stream's pacing thread. The data of a frame is valid only during the call.
// The owner deletes the implementing object by its own type.
class SdPlaybackStreamCB {
public:
    virtual void onPlayResult(int result) = 0;
    // One picture: planar YUV 4:2:0 of width x height, without row padding.
    virtual void onVideoData(char* data, int length, int width, int height) = 0;
    // One PCM audio frame.
    virtual void onAudioData(char* data, int length) = 0;

protected:
    ~SdPlaybackStreamCB() = default;
};
