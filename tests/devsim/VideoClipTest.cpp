// The simulated streams' clip: start codes and key frames as the live view
// expects them.

#include "devsim/media/VideoClip.h"
#include "devsim/media/TestPattern.h"

#include <gtest/gtest.h>

using kov::devsim::TestPattern;
using kov::devsim::VideoClip;

namespace {

TEST(VideoClipTest, ShortStartCodesBecomeLongOnes)
{
    const struct {
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    } cases[] = {
        { { 0, 0, 1, 0x67, 5 }, { 0, 0, 0, 1, 0x67, 5 } },
        { { 0, 0, 0, 1, 0x65 }, { 0, 0, 0, 1, 0x65 } },
        { { 0, 0, 0, 1, 0x41, 9, 0, 0, 1, 0x41 }, { 0, 0, 0, 1, 0x41, 9, 0, 0, 0, 1, 0x41 } },
        { { 7, 0, 0 }, { 7, 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kov::devsim::withLongStartCodes(c.in.data(), c.in.size()), c.out);
}

TEST(VideoClipTest, EveryKeyFrameCarriesItsParameterSets)
{
    const auto clip = VideoClip::subStream();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->width, 640);
    EXPECT_EQ(clip->height, 360);
    ASSERT_GE(clip->units.size(), size_t(2 * VideoClip::kFramesPerSecond));
    int keyFrames = 0;
    for (const auto& unit : clip->units) {
        ASSERT_GE(unit.data.size(), 5u);
        ASSERT_EQ(std::vector<uint8_t>(unit.data.begin(), unit.data.begin() + 4),
            (std::vector<uint8_t> { 0, 0, 0, 1 }));
        if (unit.keyFrame) {
            ++keyFrames;
            EXPECT_EQ(unit.data[4] & 0x1f, 7); // SPS first
        }
    }
    EXPECT_GE(keyFrames, 2);
    EXPECT_TRUE(clip->units.front().keyFrame);
}

// Every start code in every unit is a 4-byte one, and no IDR slice comes
// without its sequence and picture parameter sets ahead of it in the same unit.
TEST(VideoClipTest, EveryIdrSliceFollowsItsParameterSetsBehindLongStartCodes)
{
    for (const auto& clip : { VideoClip::mainStream(), VideoClip::subStream() }) {
        ASSERT_TRUE(clip);
        int idrUnits = 0;
        for (size_t u = 0; u < clip->units.size(); ++u) {
            const auto& d = clip->units[u].data;
            bool sps = false;
            bool pps = false;
            bool idr = false;
            for (size_t i = 0; i + 3 < d.size(); ++i) {
                if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1)
                    continue;
                EXPECT_TRUE(i > 0 && d[i - 1] == 0) << "unit " << u << " offset " << i;
                const int type = d[i + 3] & 0x1f;
                sps = sps || type == 7;
                pps = pps || type == 8;
                if (type == 5 && !idr) {
                    idr = true;
                    EXPECT_TRUE(sps && pps) << "unit " << u;
                }
            }
            if (idr) {
                ++idrUnits;
                EXPECT_TRUE(clip->units[u].keyFrame) << "unit " << u;
            }
        }
        EXPECT_GE(idrUnits, 2) << clip->width;
    }
}

} // namespace

// The clip index strip along the bottom edge reads back as the picture's index
// (modulo the strip's 8 bits); a picture too small for it, or a block that is
// neither black nor white, reads as no index.
TEST(VideoClipTest, TestPictureCarriesItsClipIndex)
{
    const int w = 320, h = 180;
    std::vector<uint8_t> y(size_t(w * h)), u(size_t(w * h / 4)), v(size_t(w * h / 4));
    for (int frame : { 0, 1, 49, 128, 255, 256, 300 }) {
        TestPattern::draw(y.data(), w, u.data(), w / 2, v.data(), w / 2, w, h, frame);
        EXPECT_EQ(TestPattern::readClipIndex(y.data(), w, w, h), frame % 256) << frame;
    }
    for (int row = h - 16; row < h; ++row)
        std::fill(y.begin() + row * w + 16, y.begin() + row * w + 32, uint8_t(128));
    EXPECT_EQ(TestPattern::readClipIndex(y.data(), w, w, h), -1) << "a grey block";
    EXPECT_EQ(TestPattern::readClipIndex(y.data(), w, 100, h), -1) << "narrower than the strip";
    EXPECT_EQ(TestPattern::readClipIndex(nullptr, w, w, h), -1);
}
