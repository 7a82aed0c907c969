/*
 * Feeds PCM to SDL's pull-driven device. Play publishes a pointer and a byte count in process-wide
 * variables, the callback mixes from them and counts down, and Play polls until the count reaches
 * zero. Start has to succeed first, as Play ignores chunks while the device is closed. Play holds
 * the object's mutex while it waits, so a Stop from another thread takes effect after the current
 * chunk has been taken or given up.
 */
#include "libplay/CPlayAudio.h"

#include "libplay/CAutoLockSDLMutex.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Shared by every CPlayAudio: the device is one per process. Written under
// SDL's audio lock (which the callback runs inside); the waiting side reads
// the remaining count without it.
const uint8_t* g_chunk = nullptr;
const uint8_t* g_position = nullptr;
std::atomic<uint32_t> g_remaining { 0 };
std::atomic<uint64_t> g_consumed { 0 };

// A device that stops pulling must not hold the audio thread for ever: a chunk
// is given up after twice its playing time plus this margin (milliseconds).
constexpr uint32_t kPlayMarginMs = 500;

} // namespace

void fill_audio(void*, uint8_t* stream, int length)
{
    if (length <= 0)
        return;
    // The mix adds to what the buffer holds, so it must start as silence, which also covers the
    // tail when the chunk is shorter than the request.
    std::memset(stream, 0, static_cast<size_t>(length));
    const uint32_t remaining = g_remaining.load();
    if (remaining == 0 || !g_position)
        return;
    const uint32_t n = std::min(static_cast<uint32_t>(length), remaining);
    SDL_MixAudio(stream, g_position, n, SDL_MIX_MAXVOLUME);
    g_position += n;
    g_consumed += n;
    // Lowered last: once Play sees zero it returns, and the caller may reuse the memory read
    // above.
    g_remaining = remaining - n;
}

CPlayAudio::~CPlayAudio() { Stop(); }

bool CPlayAudio::Start(long channels, long sampleRate, long bits, long samples)
{
    CAutoLockSDLMutex lock(m_mutex);
    if (m_started)
        return false;
    if (channels <= 0 || channels > 8 || sampleRate <= 0 || sampleRate > 192000 || samples <= 0
        || samples > 65535)
        return false;
    SDL_AudioSpec wanted {};
    wanted.format = bits == 8 ? AUDIO_S8 : AUDIO_S16LSB;
    wanted.freq = static_cast<int>(sampleRate);
    wanted.channels = static_cast<Uint8>(channels);
    wanted.silence = 0;
    wanted.samples = static_cast<Uint16>(samples);
    wanted.callback = fill_audio;
    wanted.userdata = nullptr;
    SDL_LockAudio();
    g_chunk = g_position = nullptr;
    g_remaining = 0;
    SDL_UnlockAudio();
    // With no obtained spec asked for, SDL converts from the wanted format itself, so the byte
    // rate worked out in Play holds.
    if (SDL_OpenAudio(&wanted, nullptr) < 0)
        return false;
    m_channels = channels;
    m_sampleRate = sampleRate;
    m_bits = bits;
    m_samples = samples;
    m_started = true;
    return true;
}

void CPlayAudio::Stop()
{
    CAutoLockSDLMutex lock(m_mutex);
    if (!m_started)
        return;
    // Closing the device ends the callback first, so the globals can be cleared without the audio
    // lock.
    SDL_CloseAudio();
    g_chunk = g_position = nullptr;
    g_remaining = 0;
    m_started = false;
}

void CPlayAudio::Play(const void* pcm, long length)
{
    if (!pcm || length <= 0)
        return;
    CAutoLockSDLMutex lock(m_mutex);
    if (!m_started)
        return;
    m_bytesPlayed += static_cast<uint64_t>(length);
    SDL_LockAudio();
    g_chunk = g_position = static_cast<const uint8_t*>(pcm);
    g_remaining = static_cast<uint32_t>(length);
    SDL_UnlockAudio();
    SDL_PauseAudio(0);
    const long bytesPerSecond = m_sampleRate * m_channels * (m_bits == 8 ? 1 : 2);
    // 960 bytes of 16-bit mono at 8000 Hz last 60 ms, so the limit is 2000 * 960 / 16000 + 500 =
    // 620 ms.
    const uint32_t limit
        = static_cast<uint32_t>(2000 * length / std::max(bytesPerSecond, 1L)) + kPlayMarginMs;
    const uint32_t begin = SDL_GetTicks();
    while (g_remaining.load() > 0) {
        if (SDL_GetTicks() - begin > limit) {
            // The lock keeps the callback out while the pointer is withdrawn, so it cannot read
            // the caller's buffer after Play returns.
            SDL_LockAudio();
            g_remaining = 0;
            g_chunk = g_position = nullptr;
            SDL_UnlockAudio();
            break;
        }
        SDL_Delay(1);
    }
}

bool CPlayAudio::IsStart()
{
    CAutoLockSDLMutex lock(m_mutex);
    return m_started;
}

uint64_t CPlayAudio::BytesPlayed()
{
    CAutoLockSDLMutex lock(m_mutex);
    return m_bytesPlayed;
}

uint64_t CPlayAudio::BytesConsumed() { return g_consumed.load(); }
