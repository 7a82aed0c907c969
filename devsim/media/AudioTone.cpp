/*
 * Synthesises one second of a sine tone as 16-bit samples on the first call, then hands out its
 * blocks by reference, wrapping the index so that a stream may keep counting up.
 */
#include "devsim/media/AudioTone.h"

#include <cmath>
#include <cstring>

namespace kov::devsim {

namespace {
    // 25 blocks make one second of a 500 Hz tone; every block starts at a whole period.
    constexpr int kBlocks = 25;
    constexpr double kFrequency = 500.0;
    constexpr double kAmplitude = 3000.0;
} // namespace

const std::vector<uint8_t>& AudioTone::block(size_t index)
{
    static const std::vector<std::vector<uint8_t>> blocks = [] {
        std::vector<std::vector<uint8_t>> all;
        for (int b = 0; b < kBlocks; ++b) {
            std::vector<uint8_t> bytes(kSamplesPerBlock * 2);
            for (int i = 0; i < kSamplesPerBlock; ++i) {
                const double t = double(b * kSamplesPerBlock + i) / kSampleRate;
                const int16_t s = int16_t(kAmplitude * std::sin(2.0 * M_PI * kFrequency * t));
                std::memcpy(bytes.data() + i * 2, &s, 2);
            }
            all.push_back(std::move(bytes));
        }
        return all;
    }();
    // The index wraps at 25, so block 27 is block 2 again and the tone runs on without a seam.
    return blocks[index % blocks.size()];
}

} // namespace kov::devsim
