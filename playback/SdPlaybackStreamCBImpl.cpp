/*
 * Carries stream events from the pacing thread to their consumers: pictures to the layer, audio to
 * the media engine, and notices to the window through the main queue.
 */
#include "playback/SdPlaybackStreamCBImpl.h"

#include "playback/SdPlaybackController.h"
#include "playback/SdPlaybackLayer.h"

#include "libplay/AVPlay.h"
#include "platform/dispatch/DispatchQueue.h"

SdPlaybackStreamCBImpl::SdPlaybackStreamCBImpl(SdPlaybackController* window, SdPlaybackLayer* layer)
    : m_window(window)
    , m_layer(layer)
{
}

void SdPlaybackStreamCBImpl::onPlayResult(int result)
{
    // The lambda captures this copy instead of the receiver, which may be gone when it runs.
    QPointer<SdPlaybackController> window = m_window;
    DispatchQueue::main().async([window, result] {
        if (window)
            window->onPlayResult(result);
    });
}

void SdPlaybackStreamCBImpl::onVideoData(char* data, int length, int width, int height)
{
    // Copied before returning, because the data is valid only during the call.
    m_layer->putData(data, length, width, height);
    QPointer<SdPlaybackController> window = m_window;
    DispatchQueue::main().async([window] {
        if (window)
            window->onVideoData();
    });
}

void SdPlaybackStreamCBImpl::onAudioData(char* data, int length)
{
    AVPLAY_InputAudioData(SD_PLAYBACK_AUDIO_PORT, data, (unsigned long)length, 0);
}
