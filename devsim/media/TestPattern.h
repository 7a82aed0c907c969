#pragma once

// Draws the moving test picture of the simulated cameras into planar YUV 4:2:0:
// drifting colour bars, a bouncing box, a running clock (seconds and frame), and
// the picture's index in its clip as a strip of kIndexBits 16 x 16 luma blocks
// along the bottom edge from the left (least significant bit first, black 0,
// white 1), which a receiver reads back from the decoded picture.

#include <cstdint>

namespace kov::devsim {

class TestPattern {
public:
    static constexpr int kIndexBits = 8;
    static constexpr int kIndexBlock = 16;

    // Planes with their line sizes; `frame` counts from 0 at 25 frames a second.
    static void draw(uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v, int vStride, int width,
        int height, int frame);

    // The clip index a decoded picture's strip carries (frame modulo 2^kIndexBits);
    // -1 when the picture is too small or a block is neither clearly black nor white.
    static int readClipIndex(const uint8_t* y, int yStride, int width, int height);
};

} // namespace kov::devsim
