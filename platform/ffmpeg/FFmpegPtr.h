#pragma once

// Owning pointers for the FFmpeg objects the system makes, each freed with FFmpeg's own call when
// it goes. Header-only and below every area, so that the media engine, the simulated devices, the
// tests and the benchmarks share one set; a target that includes it links FFmpeg itself.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <memory>

namespace ffmpegptr {

// FFmpeg's `free(T**)` calls, which also clear the caller's pointer.
template <typename T, void (*Free)(T**)> struct FreeThrough {
    void operator()(T* object) const { Free(&object); }
};

struct SwsFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

struct AvFree {
    void operator()(void* memory) const { av_free(memory); }
};

} // namespace ffmpegptr

using AVFramePtr = std::unique_ptr<AVFrame, ffmpegptr::FreeThrough<AVFrame, &av_frame_free>>;
using AVPacketPtr = std::unique_ptr<AVPacket, ffmpegptr::FreeThrough<AVPacket, &av_packet_free>>;
using AVCodecContextPtr
    = std::unique_ptr<AVCodecContext, ffmpegptr::FreeThrough<AVCodecContext, &avcodec_free_context>>;
using SwsContextPtr = std::unique_ptr<SwsContext, ffmpegptr::SwsFree>;
// Memory from av_malloc (picture buffers made with av_image_alloc and the like).
using AVBufferBytesPtr = std::unique_ptr<std::uint8_t, ffmpegptr::AvFree>;
