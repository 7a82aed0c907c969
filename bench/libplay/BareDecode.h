#pragma once

// The reference of the decoding benchmarks: a bare libavcodec loop, one decoder
// context per stream configured as the ports' decoder, over the same access units.

#include "bench/libplay/BenchSupport.h"
#include "libplay/CVideoDecode.h"
#include "platform/ffmpeg/FFmpegPtr.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace benchsupport {

// Processor seconds per decoded picture while `streams` threads each decode
// `framesPerStream` of the units, in turn from the first.
inline double bareCpuPerFrame(
    const std::vector<std::vector<uint8_t>>& units, int streams, int framesPerStream)
{
    if (units.empty())
        return 0;
    const double cpu0 = processCpu();
    std::atomic<long> decoded { 0 };
    std::vector<std::thread> threads;
    for (int s = 0; s < streams; ++s) {
        threads.emplace_back([&] {
            const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
            AVCodecContextPtr ctx(avcodec_alloc_context3(codec));
            ctx->thread_count = CVideoDecode::kDecodeThreads;
            ctx->thread_type = FF_THREAD_SLICE;
            avcodec_open2(ctx.get(), codec, nullptr);
            AVPacketPtr packet(av_packet_alloc());
            AVFramePtr frame(av_frame_alloc());
            for (int i = 0; i < framesPerStream; ++i) {
                const auto& unit = units[size_t(i) % units.size()];
                av_new_packet(packet.get(), int(unit.size()));
                std::copy(unit.begin(), unit.end(), packet->data);
                if (avcodec_send_packet(ctx.get(), packet.get()) == 0
                    && avcodec_receive_frame(ctx.get(), frame.get()) == 0)
                    ++decoded;
                av_packet_unref(packet.get());
            }
        });
    }
    for (auto& t : threads)
        t.join();
    return (processCpu() - cpu0) / double(std::max(1L, decoded.load()));
}

} // namespace benchsupport
