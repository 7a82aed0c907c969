#pragma once

// One looping H.264 clip of a simulated stream: access units in Annex B with
// 4-byte start codes, SPS and PPS in band before every IDR, encoded once and
// then shared read-only by every device of the process.

#include <cstdint>
#include <memory>
#include <vector>

namespace kov::devsim {

struct AccessUnit {
    std::vector<uint8_t> data;
    bool keyFrame = false;
};

class VideoClip {
public:
    static constexpr int kFramesPerSecond = 25;

    int width = 0;
    int height = 0;
    std::vector<AccessUnit> units;

    // The clips of the main (1280x720) and sub (640x360) streams, encoded on
    // first use; later calls return the same clip. Null when encoding failed.
    static std::shared_ptr<const VideoClip> mainStream();
    static std::shared_ptr<const VideoClip> subStream();

    // Encodes `frames` pictures of the moving test picture; null on failure.
    static std::shared_ptr<const VideoClip> encode(int width, int height, int frames);
};

// Rewrites 3-byte start codes to 4-byte ones, leaving other bytes unchanged.
std::vector<uint8_t> withLongStartCodes(const uint8_t* data, size_t length);

} // namespace kov::devsim
