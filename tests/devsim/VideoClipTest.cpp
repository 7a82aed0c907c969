// The simulated streams' clip: start codes and key frames as the live view
// expects them.

#include "devsim/media/VideoClip.h"

#include <gtest/gtest.h>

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

} // namespace
