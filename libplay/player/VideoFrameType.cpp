/*
 * Classifies a frame by the type of its first NAL unit. For a slice it goes on to the second
 * Exp-Golomb code behind the NAL header, the slice type. The bs_ functions all advance the
 * position kept in one Tag_bs_t, so fields must be read in stream order.
 */
#include "libplay/player/VideoFrameType.h"

#include "libplay/H264Nal.h"

namespace {
constexpr int kMaxExpGolombZeros = 32;
// Frame class of slice_type 0..9.
constexpr int kSliceClass[10] = { 3, 4, 2, 3, 2, 3, 4, 2, 3, 2 };
} // namespace

void bs_init(Tag_bs_t* s, const void* data, std::size_t size)
{
    s->p_start = static_cast<const std::uint8_t*>(data);
    s->p = s->p_start;
    s->p_end = s->p_start + size;
    s->i_left = 8;
}

std::uint32_t bs_read1(Tag_bs_t* s)
{
    if (s->p >= s->p_end)
        return 0;
    --s->i_left;
    const std::uint32_t bit = (*s->p >> s->i_left) & 0x01;
    if (s->i_left == 0) {
        ++s->p;
        s->i_left = 8;
    }
    return bit;
}

std::uint32_t bs_read(Tag_bs_t* s, int n)
{
    if (n < 1)
        return 0;
    if (n > 32)
        n = 32;
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i)
        value = (value << 1) | bs_read1(s);
    return value;
}

std::uint32_t bs_read_ue(Tag_bs_t* s)
{
    int zeros = 0;
    // The read that ends the loop on a 1 has consumed that bit too. For 00101 it counts 2 zeros,
    // and the remaining 01 gives 3 + 1 = 4.
    while (zeros < kMaxExpGolombZeros && s->p < s->p_end && bs_read1(s) == 0)
        ++zeros;
    if (zeros == 0)
        return 0;
    // 2^zeros - 1 + the following bits, in 64 bits so that 32 zeros do not overflow.
    const std::uint64_t value = ((std::uint64_t(1) << zeros) - 1) + bs_read(s, zeros);
    return static_cast<std::uint32_t>(value > UINT32_MAX ? UINT32_MAX : value);
}

int video_frame_type(const void* frame, std::size_t length)
{
    if (!frame)
        return VIDEO_FRAME_OTHER;
    const auto* bytes = static_cast<const std::uint8_t*>(frame);
    const std::size_t header = H264Nal::firstHeader(bytes, length);
    if (header == 0)
        return VIDEO_FRAME_OTHER;
    switch (H264Nal::type(bytes[header])) {
    case H264Nal::kSlice:
    case H264Nal::kIdr: {
        Tag_bs_t bs;
        bs_init(&bs, bytes + header + 1, length - header - 1);
        bs_read_ue(&bs); // first_mb_in_slice
        const std::uint32_t sliceType = bs_read_ue(&bs);
        return sliceType < 10 ? kSliceClass[sliceType] : VIDEO_FRAME_OTHER;
    }
    case H264Nal::kSps:
        return VIDEO_FRAME_SPS;
    case H264Nal::kPps:
        return VIDEO_FRAME_PPS;
    default:
        return VIDEO_FRAME_OTHER;
    }
}
