#pragma once

// The audio of the simulated streams: 8 kHz 16-bit mono PCM, one 40 ms block
// (640 bytes) per video frame, a quiet tone made once and shared.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kov::devsim {

class AudioTone {
public:
    static constexpr int kSampleRate = 8000;
    static constexpr int kSamplesPerBlock = kSampleRate / 25;

    static const std::vector<uint8_t>& block(size_t index);
};

} // namespace kov::devsim
