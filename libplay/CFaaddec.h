#pragma once

// AAC (ADTS) decoder of a port whose audio codec is AAC, over faad2. Used by
// the port's audio thread only.

#include <cstdint>

class CFaaddec {
public:
    // Size of the PCM buffer the decoder writes into.
    static constexpr long kOutputBytes = 4096;

    CFaaddec() = default;
    ~CFaaddec();
    CFaaddec(const CFaaddec&) = delete;
    CFaaddec& operator=(const CFaaddec&) = delete;

    bool init(const void* chunk, long length);
    bool free();
    // Decodes one ADTS frame into `out` (kOutputBytes long): the PCM byte
    // length (16-bit samples over all channels), or -1.
    long decoder(const void* chunk, long length, void* out);
    // Channels of the output the PCM goes to. faad2 turns mono streams into
    // two channels (parametric stereo); for a mono output they are mixed back.
    void setOutputChannels(long channels) { m_outputChannels = channels; }
    unsigned long sampleRate() const { return m_sampleRate; }
    unsigned char channels() const { return m_channels; }

private:
    void* m_handle = nullptr;
    unsigned long m_sampleRate = 0;
    unsigned char m_channels = 0;
    long m_outputChannels = 0;
};
