#pragma once

// Receiver of captured microphone audio.

class AudioGrabberProtocol {
public:
    virtual ~AudioGrabberProtocol() = default;
    // One buffer of 8 kHz 16-bit mono PCM (960 bytes, 60 ms), on the capture
    // thread; `pcm` is valid only during the call. Return quickly and call
    // back into the grabber for nothing but adding or removing an observer.
    virtual void audioDataArrived(void* pcm, int length) = 0;
};
