#pragma once

// Receiver of captured microphone audio.

class AudioGrabberProtocol {
public:
    virtual ~AudioGrabberProtocol() = default;
    // One buffer of 8 kHz 16-bit mono PCM (960 bytes, 60 ms), on the capture
    // thread with the grabber's observer lock held; `pcm` is valid only during
    // the call. Return quickly and do not call back into the grabber.
    virtual void audioDataArrived(void* pcm, int length) = 0;
};
