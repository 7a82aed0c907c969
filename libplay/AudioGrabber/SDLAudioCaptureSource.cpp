/*
 * Feeds a sink from an SDL capture device. The device opens paused, start and pause switch its
 * callback on and off, and close gives back both the device and the audio subsystem. SDL calls
 * inputCallback on its own thread, so m_sink changes only while no device is open.
 */
#include "libplay/AudioGrabber/SDLAudioCaptureSource.h"

#include <QDebug>

#include <cstring>

namespace {
// SDL drivers that deliver no sound from a microphone.
bool isWithoutInput(const char* driver)
{
    // SDL reports a null driver name when no audio driver is initialised.
    return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0;
}
} // namespace

SDLAudioCaptureSource::~SDLAudioCaptureSource() { close(); }

void SDLCALL SDLAudioCaptureSource::inputCallback(void* userdata, Uint8* stream, int length)
{
    auto* self = static_cast<SDLAudioCaptureSource*>(userdata);
    if (self->m_sink && stream && length > 0)
        self->m_sink(stream, length);
}

bool SDLAudioCaptureSource::open(const AQCallbackStruct& format, Sink sink)
{
    // An open device keeps its first format and sink; the new arguments are ignored.
    if (m_device != 0)
        return true;
    if (!m_subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            qWarning() << "audio capture unavailable:" << SDL_GetError();
            return false;
        }
        // Remembered even if opening fails below, so a retry does not initialise again and close
        // makes exactly one matching quit.
        m_subsystem = true;
    }
    if (isWithoutInput(SDL_GetCurrentAudioDriver())) {
        qWarning() << "audio capture unavailable: no input with driver" << SDL_GetCurrentAudioDriver();
        return false;
    }
    SDL_AudioSpec want {};
    want.freq = static_cast<int>(format.mDataFormat.mSampleRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(format.mDataFormat.mChannelsPerFrame);
    // Counted in sample frames, not bytes: 960 / 2 = 480, or 60 ms at 8000 Hz.
    want.samples = static_cast<Uint16>(format.bufferSize / format.mDataFormat.mBytesPerFrame);
    want.callback = &SDLAudioCaptureSource::inputCallback;
    want.userdata = this;
    m_sink = std::move(sink);
    SDL_AudioSpec have {};
    // No changes allowed: SDL converts whatever the device offers into this format.
    m_device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (m_device == 0) {
        qWarning() << "audio capture unavailable:" << SDL_GetError();
        m_sink = nullptr;
        return false;
    }
    return true;
}

bool SDLAudioCaptureSource::start()
{
    if (m_device == 0)
        return false;
    // SDL returns no result here, so true means only that a device is open.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SDLAudioCaptureSource::pause()
{
    // Takes the device lock: once it returns no callback runs.
    if (m_device != 0)
        SDL_PauseAudioDevice(m_device, 1);
}

void SDLAudioCaptureSource::stop() { pause(); }

void SDLAudioCaptureSource::close()
{
    if (m_device != 0) {
        // Closing waits for a running callback, so the sink can be cleared afterwards.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    m_sink = nullptr;
    if (m_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
    }
}
