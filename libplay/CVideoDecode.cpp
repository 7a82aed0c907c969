/*
 * Turns encoded access units into pictures through one libavcodec context per object. StartDecode
 * builds the frame, context and packet, Decode copies a unit into the packet, sends it and
 * receives at most one picture to hand out, and StopDecode releases everything. Each object's
 * state is held under m_mutex, while gBaseSDLMutex covers opening and freeing contexts across
 * objects. Where both are needed, m_mutex is taken first; the reverse order elsewhere could
 * deadlock.
 */
#include "libplay/CVideoDecode.h"

#include "libplay/CAutoLockSDLMutex.h"

#include <cstring>

// Opening and closing codec contexts is serialised library-wide.
CBaseSDLMutex gBaseSDLMutex;

CVideoDecode::~CVideoDecode() { StopDecode(); }

namespace {

AVCodecID codecIdOf(int type)
{
    // Any value other than the first two maps to MJPEG, so callers check the range of the type
    // themselves.
    return type == CVideoDecode::kMpeg4 ? AV_CODEC_ID_MPEG4
        : type == CVideoDecode::kH264   ? AV_CODEC_ID_H264
                                        : AV_CODEC_ID_MJPEG;
}

} // namespace

bool CVideoDecode::CanDecode(int type)
{
    return type >= kMpeg4 && type <= kMjpeg && avcodec_find_decoder(codecIdOf(type));
}

bool CVideoDecode::StartDecode(int type, int channel)
{
    if (type < kMpeg4 || type > kMjpeg)
        return false;
    CAutoLockSDLMutex lock(m_mutex);
    if (m_started)
        return false;
    m_errors = 0;
    m_codec = nullptr;
    const AVCodecID id = codecIdOf(type);
    m_codec = avcodec_find_decoder(id);
    if (!m_codec)
        return false;
    // Held in locals until the open succeeds: an early return frees them, and the members never
    // hold a half-built decoder.
    AVFramePtr picture(av_frame_alloc());
    AVCodecContextPtr context(avcodec_alloc_context3(m_codec));
    AVPacketPtr packet(av_packet_alloc());
    if (!picture || !context || !packet) {
        m_codec = nullptr;
        return false;
    }
    context->codec_id = id;
    context->thread_count = kDecodeThreads;
    context->thread_type = FF_THREAD_SLICE;
    // Starting values only; GetRect reports them until the decoder takes the size from the stream.
    context->width = 1280;
    context->height = 720;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    int opened;
    {
        CAutoLockSDLMutex codecLock(gBaseSDLMutex);
        opened = avcodec_open2(context.get(), m_codec, nullptr);
    }
    if (opened < 0) {
        m_codec = nullptr;
        return false;
    }
    m_picture = std::move(picture);
    m_context = std::move(context);
    m_packet = std::move(packet);
    m_errors = 0;
    m_channel = channel;
    m_started = true;
    return true;
}

void CVideoDecode::StopDecode()
{
    CAutoLockSDLMutex lock(m_mutex);
    if (!m_started)
        return;
    m_picture.reset();
    m_packet.reset();
    {
        // Freeing closes the context; it runs under the codec lock as the close did.
        CAutoLockSDLMutex codecLock(gBaseSDLMutex);
        m_context.reset();
    }
    m_codec = nullptr;
    // m_totalErrors is left alone, so it keeps counting across restarts.
    m_errors = 0;
    m_started = false;
    m_channel = -1;
}

int CVideoDecode::Decode(const void* data, int length, AVFrame** out)
{
    if (!data || length <= 0 || !out)
        return -1;
    CAutoLockSDLMutex lock(m_mutex);
    // Calls refused up to here are not counted as errors and leave *out unwritten.
    if (!m_started || !m_context || !m_picture || !m_packet)
        return -1;
    *out = nullptr;
    if (length > kMaxAccessUnitBytes) {
        ++m_errors;
        ++m_totalErrors;
        return -1;
    }
    // A fresh padded buffer: the decoder reads past the end of its input.
    if (av_new_packet(m_packet.get(), length) < 0) {
        ++m_errors;
        ++m_totalErrors;
        return -1;
    }
    std::memcpy(m_packet->data, data, static_cast<size_t>(length));
    int ret = avcodec_send_packet(m_context.get(), m_packet.get());
    if (ret == AVERROR(EAGAIN)) {
        // A picture is still waiting: take it and offer the packet again.
        avcodec_receive_frame(m_context.get(), m_picture.get());
        ret = avcodec_send_packet(m_context.get(), m_packet.get());
    }
    // The decoder keeps its own reference to what it accepted, so ours is dropped on success and
    // failure alike, leaving the packet empty for the next av_new_packet.
    av_packet_unref(m_packet.get());
    if (ret < 0) {
        ++m_errors;
        ++m_totalErrors;
        return -1;
    }
    ret = avcodec_receive_frame(m_context.get(), m_picture.get());
    // The decoder wants more input first; this is no failure, and m_errors keeps its value.
    if (ret == AVERROR(EAGAIN))
        return 0;
    if (ret < 0 || !m_picture->data[0]) {
        ++m_errors;
        ++m_totalErrors;
        return -1;
    }
    *out = m_picture.get();
    // Makes m_errors a count of failures since the last picture, unlike m_totalErrors.
    m_errors = 0;
    return length;
}

void CVideoDecode::GetRect(int* width, int* height)
{
    CAutoLockSDLMutex lock(m_mutex);
    if (!m_started || !m_context)
        return;
    if (width)
        *width = m_context->width;
    if (height)
        *height = m_context->height;
}

int CVideoDecode::GetPixFmt()
{
    CAutoLockSDLMutex lock(m_mutex);
    return m_started && m_context ? m_context->pix_fmt : -1;
}

bool CVideoDecode::IsStarted()
{
    CAutoLockSDLMutex lock(m_mutex);
    return m_started;
}

int CVideoDecode::ErrorCount()
{
    CAutoLockSDLMutex lock(m_mutex);
    return m_errors;
}

long CVideoDecode::TotalErrors()
{
    CAutoLockSDLMutex lock(m_mutex);
    return m_totalErrors;
}
