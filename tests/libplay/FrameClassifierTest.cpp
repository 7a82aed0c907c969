// The H.264 frame classifier behind fast play, and its bit reader.

#include "tests/libplay/VideoPlayerFixture.h"

#include "libplay/player/VideoFrameType.h"

#include <gtest/gtest.h>

using playertest::nal;

TEST(FrameClassifier, ClassifiesNalUnitsAndSliceTypes)
{
    struct Case {
        const char* what;
        QByteArray frame;
        int expected;
    };
    const Case cases[] = {
        { "SPS", nal(7), VIDEO_FRAME_SPS },
        { "PPS", nal(8), VIDEO_FRAME_PPS },
        { "IDR slice_type 7", nal(5, 7), VIDEO_FRAME_I },
        { "IDR slice_type 2", nal(5, 2), VIDEO_FRAME_I },
        { "SI slice_type 4", nal(1, 4), VIDEO_FRAME_I },
        { "SI slice_type 9", nal(1, 9), VIDEO_FRAME_I },
        { "P slice_type 0", nal(1, 0), VIDEO_FRAME_P },
        { "SP slice_type 3", nal(1, 3), VIDEO_FRAME_P },
        { "P slice_type 5", nal(1, 5), VIDEO_FRAME_P },
        { "SP slice_type 8", nal(1, 8), VIDEO_FRAME_P },
        { "B slice_type 1", nal(1, 1), VIDEO_FRAME_B },
        { "B slice_type 6", nal(1, 6), VIDEO_FRAME_B },
        { "slice_type 10", nal(1, 10), VIDEO_FRAME_OTHER },
        { "slice_type far beyond", nal(1, 100000), VIDEO_FRAME_OTHER },
        { "SEI", nal(6), VIDEO_FRAME_OTHER },
        { "access unit delimiter", nal(9), VIDEO_FRAME_OTHER },
        { "NAL header with the forbidden and priority bits", QByteArray::fromHex("00000001e7"),
            VIDEO_FRAME_SPS },
        { "start code only", QByteArray::fromHex("00000001"), VIDEO_FRAME_OTHER },
        // A 3-byte start code: the NAL header is the fourth byte, not the fifth.
        { "IDR behind a 3-byte start code", nal(5, 7).mid(1), VIDEO_FRAME_I },
        { "SPS behind a 3-byte start code", QByteArray::fromHex("00000167"), VIDEO_FRAME_SPS },
        { "no start code: the fifth byte", QByteArray::fromHex("1122334468"), VIDEO_FRAME_PPS },
        { "empty", QByteArray(), VIDEO_FRAME_OTHER },
        // A slice cut off right after its NAL header reads zeros: slice_type 0.
        { "slice without header bytes", QByteArray::fromHex("0000000141"), VIDEO_FRAME_P },
        // 40 zero bits: first_mb_in_slice stops after 32 zeros and reads to the end; slice_type reads 0.
        { "all-zero slice header", QByteArray::fromHex("00000001410000000000"), VIDEO_FRAME_P },
    };
    for (const Case& c : cases) {
        // A copy of exactly the frame's size, so that a read past its end shows under the sanitizer.
        std::vector<unsigned char> exact(c.frame.begin(), c.frame.end());
        EXPECT_EQ(video_frame_type(exact.data(), exact.size()), c.expected) << c.what;
    }
    EXPECT_EQ(video_frame_type(nullptr, 10), VIDEO_FRAME_OTHER);
}

TEST(FrameClassifier, BitReaderReadsExpGolombCodes)
{
    const std::uint32_t values[] = { 0, 1, 2, 3, 6, 7, 8, 255, 65535, 1u << 20 };
    std::vector<int> bits;
    for (std::uint32_t v : values)
        playertest::putUe(bits, v);
    const QByteArray bytes = playertest::packBits(bits);
    Tag_bs_t bs;
    bs_init(&bs, bytes.constData(), std::size_t(bytes.size()));
    for (std::uint32_t v : values)
        EXPECT_EQ(bs_read_ue(&bs), v);

    const unsigned char raw[] = { 0xA5, 0x0F };
    bs_init(&bs, raw, sizeof raw);
    EXPECT_EQ(bs_read(&bs, 0), 0u);
    EXPECT_EQ(bs_read(&bs, -3), 0u);
    EXPECT_EQ(bs_read(&bs, 3), 0b101u);
    EXPECT_EQ(bs_read1(&bs), 0u);
    EXPECT_EQ(bs_read(&bs, 8), 0b01010000u);
    EXPECT_EQ(bs_read(&bs, 4), 0b1111u);
    EXPECT_EQ(bs_read1(&bs), 0u); // at the end
    EXPECT_EQ(bs_read_ue(&bs), 0u);
}
