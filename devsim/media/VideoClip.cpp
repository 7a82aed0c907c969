/*
 * Encodes painted pictures into an in-memory H.264 clip through libavcodec's libx264. Each picture
 * is painted into one reused frame and sent to the encoder, and the packets that are ready are
 * drained into the clip's access units, with their start codes lengthened on request; a final
 * flush collects the rest. The two stream clips are made on first use and then shared as const.
 * When sending or receiving fails, the half-built clip is dropped and null is returned.
 */
#include "devsim/media/VideoClip.h"

#include "devsim/media/TestPattern.h"
#include "platform/ffmpeg/FFmpegPtr.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <mutex>

namespace kov::devsim {

namespace {

    // A short loop keeps start-up quick: two seconds, an IDR every second.
    constexpr int kClipFrames = 2 * VideoClip::kFramesPerSecond;
    constexpr int kKeyFrameInterval = VideoClip::kFramesPerSecond;

    // Takes packets until the encoder wants more input (EAGAIN) or has been flushed (EOF); both
    // are normal ends, and other errors make the caller give up the clip.
    bool drain(AVCodecContext* ctx, AVPacket* packet, bool longStartCodes, std::vector<AccessUnit>& units)
    {
        for (;;) {
            const int rc = avcodec_receive_packet(ctx, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return false;
            AccessUnit unit;
            if (longStartCodes)
                unit.data = withLongStartCodes(packet->data, size_t(packet->size));
            else
                unit.data.assign(packet->data, packet->data + packet->size);
            unit.keyFrame = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            units.push_back(std::move(unit));
            av_packet_unref(packet);
        }
    }

} // namespace

// Bytes 0 0 1 65 become 0 0 0 1 65, while 0 0 0 1 65 passes unchanged: its first zero is copied as
// a plain byte, and the match at index 1 finds that zero before it. H.264 keeps 0 0 1 out of
// payload bytes, so a match is a start code.
std::vector<uint8_t> withLongStartCodes(const uint8_t* data, size_t length)
{
    std::vector<uint8_t> out;
    out.reserve(length + 16);
    size_t i = 0;
    while (i < length) {
        if (i + 3 <= length && data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            // A zero just before makes it a 4-byte code already.
            if (i == 0 || data[i - 1] != 0)
                out.push_back(0);
            out.insert(out.end(), { 0, 0, 1 });
            i += 3;
            continue;
        }
        out.push_back(data[i]);
        ++i;
    }
    return out;
}

// The log level set here holds for the whole process, not just this encoder.
std::shared_ptr<const VideoClip> VideoClip::encode(int width, int height, int frames)
{
    // The encoder's statistics are of no use to anyone running the simulator.
    av_log_set_level(AV_LOG_ERROR);
    ClipSettings settings;
    settings.width = width;
    settings.height = height;
    settings.frames = frames;
    settings.keyFrameInterval = kKeyFrameInterval;
    settings.longStartCodes = true;
    return encode(settings, &TestPattern::draw);
}

std::shared_ptr<const VideoClip> VideoClip::encode(const ClipSettings& settings, const Painter& paint)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return nullptr;
    AVCodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        return nullptr;
    ctx->width = settings.width;
    ctx->height = settings.height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational { 1, kFramesPerSecond };
    ctx->framerate = AVRational { kFramesPerSecond, 1 };
    ctx->gop_size = settings.keyFrameInterval;
    ctx->keyint_min = settings.keyFrameInterval;
    ctx->max_b_frames = 0; // one access unit out for every picture in, in order
    ctx->profile = FF_PROFILE_H264_MAIN;
    av_opt_set(ctx->priv_data, "preset", settings.preset.c_str(), 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    // Parameter sets in band before every IDR, and every key frame an IDR; errors only in the log.
    const std::string params
        = "repeat-headers=1:open-gop=0:scenecut=0:sliced-threads=0:log=0:" + settings.rateControl;
    // These are private options of the encoder and must be set before avcodec_open2 reads them.
    av_opt_set(ctx->priv_data, "x264-params", params.c_str(), 0);
    ctx->thread_count = 1;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return nullptr;

    AVFramePtr frame(av_frame_alloc());
    AVPacketPtr packet(av_packet_alloc());
    if (!frame || !packet)
        return nullptr;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = settings.width;
    frame->height = settings.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;

    auto clip = std::make_shared<VideoClip>();
    clip->width = settings.width;
    clip->height = settings.height;
    for (int i = 0; i < settings.frames; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a buffer of its own before it is painted over.
        if (av_frame_make_writable(frame.get()) < 0)
            return nullptr;
        paint(frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1], frame->data[2],
            frame->linesize[2], settings.width, settings.height, i);
        frame->pts = i;
        // With the default 50 frames and interval 25, pictures 0 and 25 are forced to be intra.
        // The interval is a divisor and must not be 0.
        frame->pict_type = (i % settings.keyFrameInterval == 0) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(ctx.get(), frame.get()) < 0
            || !drain(ctx.get(), packet.get(), settings.longStartCodes, clip->units))
            return nullptr;
    }
    // A null frame tells the encoder that no more input comes, so this drain runs to the end of
    // the stream.
    if (avcodec_send_frame(ctx.get(), nullptr) < 0
        || !drain(ctx.get(), packet.get(), settings.longStartCodes, clip->units))
        return nullptr;
    if (clip->units.empty() || !clip->units.front().keyFrame)
        return nullptr;
    return clip;
}

std::shared_ptr<const VideoClip> VideoClip::mainStream()
{
    // When encode returns null, that null is kept: later calls do not try again.
    static std::once_flag once;
    static std::shared_ptr<const VideoClip> clip;
    std::call_once(once, [] { clip = encode(1280, 720, kClipFrames); });
    return clip;
}

std::shared_ptr<const VideoClip> VideoClip::subStream()
{
    static std::once_flag once;
    static std::shared_ptr<const VideoClip> clip;
    std::call_once(once, [] { clip = encode(640, 360, kClipFrames); });
    return clip;
}

} // namespace kov::devsim
