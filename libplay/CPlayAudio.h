#pragma once

// The audio output: SDL's one audio device of the process. Play hands a PCM
// chunk to the device callback and returns once the device has taken it all,
// so the caller's buffer is read in place. At most one CPlayAudio is open at
// a time (listening is exclusive); Start/Stop/Play run on the listening port's
// threads, the callback on SDL's audio thread.

#include "libplay/CBaseSDLMutex.h"

#include <cstdint>

class CPlayAudio {
public:
    CPlayAudio() = default;
    virtual ~CPlayAudio();
    CPlayAudio(const CPlayAudio&) = delete;
    CPlayAudio& operator=(const CPlayAudio&) = delete;

    bool Start(long channels, long sampleRate, long bits, long samples);
    void Stop();
    void Play(const void* pcm, long length);
    bool IsStart();
    uint64_t BytesPlayed();

    // Bytes the device callback has taken from every chunk since the process
    // began (what was actually heard).
    static uint64_t BytesConsumed();

private:
    bool m_started = false;
    uint64_t m_bytesPlayed = 0;
    long m_channels = 1;
    long m_sampleRate = 8000;
    long m_bits = 16;
    long m_samples = 480;
    CBaseSDLMutex m_mutex;
};

// The SDL device callback: mixes the waiting chunk into the device buffer.
void fill_audio(void* user, uint8_t* stream, int length);
