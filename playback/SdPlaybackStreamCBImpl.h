#pragma once

// The SD-card window's receiver of its stream: pictures go into the window's
// layer at once, and the window hears of them and of the start result on the
// main queue, without the pacing thread waiting; audio goes to the media
// engine's SD playback port. Work queued for the window holds a weak reference.

#include "playback/SdPlaybackStreamCB.h"

#include <QPointer>

#include <memory>

class SdPlaybackController;
class SdPlaybackLayer;

class SdPlaybackStreamCBImpl final : public SdPlaybackStreamCB {
public:
    // The layer must outlive every call (the window stops the stream before the layer goes).
    SdPlaybackStreamCBImpl(SdPlaybackController* window, SdPlaybackLayer* layer);

    void onPlayResult(int result) override;
    void onVideoData(char* data, int length, int width, int height) override;
    void onAudioData(char* data, int length) override;

private:
    QPointer<SdPlaybackController> m_window;
    SdPlaybackLayer* m_layer;
};
