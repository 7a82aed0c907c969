/*
 * Paints numbered test pictures straight into the caller's YUV planes and recovers the number from
 * a decoded luma plane. The layers go on in a fixed order: gradient and colour bars, box, clock,
 * and last the index strip, so that nothing drawn earlier can cover it. Drawing and reading share
 * the strip's geometry, so a change on one side must be made on the other. No state is kept: a
 * picture depends on its size and frame number alone.
 */
#include "devsim/media/TestPattern.h"

#include <algorithm>
#include <cstdlib>

namespace kov::devsim {

namespace {

    constexpr uint8_t kBlack = 16;
    constexpr uint8_t kWhite = 235;
    // A block reads as a bit only when its centre is this far from mid-grey.
    constexpr int kBitMargin = 48;

    // Segments a..g of the digits 0-9, bit 0 = a.
    constexpr uint8_t kSegments[10] = { 0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f };

    // A rectangle that overhangs the picture is cut at its edges, so callers may pass corners that
    // lie partly outside.
    void fillLuma(uint8_t* y, int stride, int width, int height, int x0, int y0, int w, int h, uint8_t value)
    {
        const int x1 = std::min(width, x0 + w);
        const int y1 = std::min(height, y0 + h);
        for (int row = std::max(0, y0); row < y1; ++row)
            std::fill(y + row * stride + std::max(0, x0), y + row * stride + x1, value);
    }

    // The digit is twice as high as wide; each set bit of its table entry paints one stroke, and
    // strokes overlap at the corners.
    void drawDigit(uint8_t* y, int stride, int width, int height, int x, int top, int size, int digit)
    {
        const int t = std::max(2, size / 6); // stroke
        const int w = size;
        const int h = size * 2;
        const uint8_t s = kSegments[digit % 10];
        const uint8_t on = kWhite;
        if (s & 0x01)
            fillLuma(y, stride, width, height, x, top, w, t, on);
        if (s & 0x02)
            fillLuma(y, stride, width, height, x + w - t, top, t, h / 2, on);
        if (s & 0x04)
            fillLuma(y, stride, width, height, x + w - t, top + h / 2, t, h / 2, on);
        if (s & 0x08)
            fillLuma(y, stride, width, height, x, top + h - t, w, t, on);
        if (s & 0x10)
            fillLuma(y, stride, width, height, x, top + h / 2, t, h / 2, on);
        if (s & 0x20)
            fillLuma(y, stride, width, height, x, top, t, h / 2, on);
        if (s & 0x40)
            fillLuma(y, stride, width, height, x, top + h / 2 - t / 2, w, t, on);
    }

} // namespace

void TestPattern::draw(uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v, int vStride, int width,
    int height, int frame)
{
    const int shift = frame * 4;
    for (int row = 0; row < height; ++row) {
        uint8_t* line = y + row * yStride;
        // Luma stays within 40 + 159 + 19 = 218, short of white, and the ramp shifts four pixels
        // to the left per frame.
        for (int col = 0; col < width; ++col)
            line[col] = uint8_t(40 + ((col + shift) * 160 / std::max(1, width)) % 160 + row * 20 / height);
    }
    for (int row = 0; row < height / 2; ++row) {
        for (int col = 0; col < width / 2; ++col) {
            const int bar = ((col * 2 + shift) * 8 / std::max(1, width)) % 8;
            u[row * uStride + col] = uint8_t(64 + bar * 16);
            v[row * vStride + col] = uint8_t(192 - bar * 16);
        }
    }
    // A box bouncing across the picture.
    const int box = std::max(8, height / 6);
    const int span = std::max(1, width - box);
    // A triangle wave: at 640 x 360 the box is 60 wide and the span 580, so frame 0 gives 580,
    // frame 10 gives 460, and the box turns back at 0.
    const int bx = std::abs((frame * 12) % (2 * span) - span);
    const int by = height / 2 - box / 2 + int((frame % 50) - 25) * height / 200;
    fillLuma(y, yStride, width, height, bx, by, box, box, 16);
    // The running clock: seconds (three digits) and frame within the second.
    const int seconds = frame / 25;
    // Frame 1287 is 51 seconds and 12 frames, drawn as 0 5 1 and 1 2.
    const int digits[5]
        = { (seconds / 100) % 10, (seconds / 10) % 10, seconds % 10, (frame % 25) / 10, (frame % 25) % 10 };
    const int size = std::max(6, height / 18);
    int x = size;
    fillLuma(y, yStride, width, height, 0, 0, size * 8, size * 3, 16);
    for (int i = 0; i < 5; ++i) {
        if (i == 3)
            x += size / 2;
        drawDigit(y, yStride, width, height, x, size / 2, size, digits[i]);
        x += size + size / 3;
    }
    if (width < kIndexBits * kIndexBlock || height < kIndexBlock)
        return;
    for (int bit = 0; bit < kIndexBits; ++bit) {
        // Bits above the eighth are dropped: frame 261 gives the strip of 5.
        const bool set = (frame >> bit) & 1;
        fillLuma(y, yStride, width, height, bit * kIndexBlock, height - kIndexBlock, kIndexBlock, kIndexBlock,
            set ? kWhite : kBlack);
    }
}

int TestPattern::readClipIndex(const uint8_t* y, int yStride, int width, int height)
{
    if (!y || width < kIndexBits * kIndexBlock || height < kIndexBlock || yStride < width)
        return -1;
    int index = 0;
    for (int bit = 0; bit < kIndexBits; ++bit) {
        // The centre 4 x 4 of the block, away from edges that coding blurs.
        int sum = 0;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                sum += y[(height - kIndexBlock / 2 - 2 + row) * yStride + bit * kIndexBlock + kIndexBlock / 2
                    - 2 + col];
        const int mean = sum / 16;
        // Up to 80 counts as black, from 176 as white; a mean between them makes the whole index
        // unreadable rather than perhaps wrong.
        if (mean >= 128 + kBitMargin)
            index |= 1 << bit;
        else if (mean > 128 - kBitMargin)
            return -1;
    }
    return index;
}

} // namespace kov::devsim
