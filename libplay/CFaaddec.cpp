/*
 * Turns AAC frames into 16-bit PCM in the caller's buffer. The decoder opens lazily: the first
 * usable chunk both configures it through init and is decoded, and free drops the handle so that
 * the next chunk configures it afresh. The handle is stored once the set-up steps have succeeded,
 * so a failed init leaves none behind and the next chunk tries again.
 */
#include "libplay/CFaaddec.h"

#include <neaacdec.h>

#include <cstdint>

CFaaddec::~CFaaddec() { free(); }

bool CFaaddec::init(const void* chunk, long length)
{
    if (!chunk || length <= 0)
        return false;
    free();
    NeAACDecHandle handle = NeAACDecOpen();
    if (!handle)
        return false;
    // faad2's defaults already give 16-bit PCM; setting them back is what
    // makes them the decoder's configuration.
    NeAACDecConfigurationPtr config = NeAACDecGetCurrentConfiguration(handle);
    if (config)
        config->dontUpSampleImplicitSBR = 1;
    if (!config || !NeAACDecSetConfiguration(handle, config)) {
        NeAACDecClose(handle);
        return false;
    }
    unsigned long rate = 0;
    unsigned char channels = 0;
    if (NeAACDecInit(handle, static_cast<unsigned char*>(const_cast<void*>(chunk)),
            static_cast<unsigned long>(length), &rate, &channels)
        < 0) {
        NeAACDecClose(handle);
        return false;
    }
    m_handle = handle;
    m_sampleRate = rate;
    m_channels = channels;
    return true;
}

bool CFaaddec::free()
{
    if (m_handle)
        NeAACDecClose(static_cast<NeAACDecHandle>(m_handle));
    m_handle = nullptr;
    return true;
}

long CFaaddec::decoder(const void* chunk, long length, void* out)
{
    if (!chunk || length < 5 || !out)
        return -1;
    if (!m_handle && !init(chunk, length))
        return -1;
    NeAACDecFrameInfo info {};
    void* buffer = out;
    void* result = NeAACDecDecode2(static_cast<NeAACDecHandle>(m_handle), &info,
        static_cast<unsigned char*>(const_cast<void*>(chunk)), static_cast<unsigned long>(length), &buffer,
        static_cast<unsigned long>(kOutputBytes));
    if (!result || info.error != 0 || info.samples == 0)
        return -1;
    unsigned long samples = info.samples;
    if (m_outputChannels == 1 && info.channels == 2) {
        auto* pcm = static_cast<int16_t*>(out);
        // Mixing in place works because the write index i never passes the read index 2i, and the
        // sum is taken as int, so two loud samples cannot overflow. A pair of 100 and 200 becomes
        // 150.
        for (unsigned long i = 0; i < samples / 2; ++i)
            pcm[i] = static_cast<int16_t>((pcm[2 * i] + pcm[2 * i + 1]) / 2);
        samples /= 2;
    }
    // faad2's sample count already covers every channel; each is 16 bits.
    const long bytes = static_cast<long>(samples) * 2;
    // A stereo frame of 1024 samples per channel counts 2048 samples, or 4096 bytes, which just
    // fits.
    return bytes <= kOutputBytes ? bytes : -1;
}
