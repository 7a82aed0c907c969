#pragma once

// Classifies an H.264 frame (Annex B) for fast play by its first NAL unit: only
// parameter sets and I slices are shown from speed 2 upwards.

#include <cstddef>
#include <cstdint>

// Frame classes returned by video_frame_type.
enum VideoFrameClass : int {
    VIDEO_FRAME_SPS = 0, // NAL type 7
    VIDEO_FRAME_PPS = 1, // NAL type 8
    VIDEO_FRAME_I = 2, // slice_type 2, 4, 7, 9 (I, SI)
    VIDEO_FRAME_P = 3, // slice_type 0, 3, 5, 8 (P, SP)
    VIDEO_FRAME_B = 4, // slice_type 1, 6
    VIDEO_FRAME_OTHER = 5, // other NAL types, slice_type above 9, too short
};

// Bit reader over a byte range, most significant bit first.
struct Tag_bs_t {
    const std::uint8_t* p_start = nullptr;
    const std::uint8_t* p = nullptr; // current byte
    const std::uint8_t* p_end = nullptr;
    int i_left = 8; // bits still unread in the current byte
};

void bs_init(Tag_bs_t* s, const void* data, std::size_t size);
// n bits (n below 1 gives 0, at most 32); bits beyond the end read as 0.
std::uint32_t bs_read(Tag_bs_t* s, int n);
// One bit; 0 at the end.
std::uint32_t bs_read1(Tag_bs_t* s);
// An unsigned Exp-Golomb code: at most 32 leading zeros, stopping at the end of the data.
std::uint32_t bs_read_ue(Tag_bs_t* s);

// The frame's class; a frame shorter than a start code and a NAL header is VIDEO_FRAME_OTHER. The
// NAL header follows a 4- or 3-byte start code; without one it is taken to be the fifth byte.
int video_frame_type(const void* frame, std::size_t length);
