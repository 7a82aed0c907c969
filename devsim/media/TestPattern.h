#pragma once

// Draws the moving test picture of the simulated cameras into planar YUV 4:2:0:
// drifting colour bars, a bouncing box and a running clock (seconds and frame).

#include <cstdint>

namespace kov::devsim {

class TestPattern {
public:
    // Planes with their line sizes; `frame` counts from 0 at 25 frames a second.
    static void draw(uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v, int vStride, int width,
        int height, int frame);
};

} // namespace kov::devsim
