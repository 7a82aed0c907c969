#pragma once

// Capture from the host's default audio input through SDL2. Drivers without a
// real input (dummy, disk) count as no microphone: open() fails at once.

#include "libplay/AudioGrabber/AudioCaptureSource.h"

#include <SDL2/SDL.h>

class SDLAudioCaptureSource : public AudioCaptureSource {
public:
    SDLAudioCaptureSource() = default;
    ~SDLAudioCaptureSource() override;

    bool open(const AQCallbackStruct& format, Sink sink) override;
    bool start() override;
    void pause() override;
    void stop() override;
    void close() override;

private:
    static void SDLCALL inputCallback(void* userdata, Uint8* stream, int length);

    SDL_AudioDeviceID m_device = 0;
    bool m_subsystem = false;
    Sink m_sink;
};
