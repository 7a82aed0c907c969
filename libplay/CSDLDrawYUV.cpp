/*
 * Converts the picture last given to render in two stages, from the decoder's format to planar YUV
 * and from there to RGB, into buffers made once per size and format. initYUV comes before render,
 * since it forgets the current picture, and a new size or format needs freeYUV first. The picture
 * is held by bare pointer, so it must outlive the calls that read it. Returned pictures are this
 * object's own structs, overwritten by later calls. Methods call each other with the mutex held,
 * which works because it is recursive.
 */
#include "libplay/CSDLDrawYUV.h"

#include "libplay/CAutoLockSDLMutex.h"

#include <SDL2/SDL.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <vector>

CSDLDrawYUV::~CSDLDrawYUV() { freeYUV(); }

bool CSDLDrawYUV::initSDL()
{
    // Timer and audio only: a machine without a display still plays.
    const int timer = SDL_InitSubSystem(SDL_INIT_TIMER);
    // Audio is tried even when the timer fails, but the result is true only if both started.
    const int audio = SDL_InitSubSystem(SDL_INIT_AUDIO);
    return timer == 0 && audio == 0;
}

bool CSDLDrawYUV::freeSDL()
{
    // Only what initSDL started. SDL_Quit would also shut libdbus down for
    // the whole process, under the feet of the toolkit that still uses it.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    return true;
}

bool CSDLDrawYUV::initYUV(void*, int width, int height, int sourceFormat, void* user)
{
    CAutoLockSDLMutex lock(m_mutex);
    m_user = user;
    if (m_yuvConverter)
        return false;
    // The cap keeps the buffer sizes below within an int: the largest RGB picture takes 8192 *
    // 8192 * 3 = 201326592 bytes. A negative format is FFmpeg's value for none.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || sourceFormat < 0)
        return false;
    const auto src = static_cast<AVPixelFormat>(sourceFormat);
    SwsContextPtr yuvConverter(sws_getContext(
        width, height, src, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!yuvConverter)
        return false;
    // Alignment 1 leaves no padding at row ends, so 640x480 needs 460800 bytes here and 921600 for
    // RGB. snap relies on this when it passes the RGB pitch along with tightly packed rows.
    const int yuvSize = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, width, height, 1);
    AVBufferBytesPtr yuvBuffer(static_cast<uint8_t*>(av_malloc(static_cast<size_t>(yuvSize))));
    SwsContextPtr rgbConverter(sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height,
        AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr));
    const int rgbSize = av_image_get_buffer_size(AV_PIX_FMT_RGB24, width, height, 1);
    AVBufferBytesPtr rgbBuffer(static_cast<uint8_t*>(av_malloc(static_cast<size_t>(rgbSize))));
    // Everything is built in locals and moved in together, so a failure frees what was made and
    // leaves isSetUp false.
    if (!yuvBuffer || !rgbConverter || !rgbBuffer) {
        m_current = nullptr;
        m_width = m_height = 0;
        return false;
    }
    m_yuvConverter = std::move(yuvConverter);
    m_yuvBuffer = std::move(yuvBuffer);
    m_rgbConverter = std::move(rgbConverter);
    m_rgbBuffer = std::move(rgbBuffer);
    m_yuv = {};
    av_image_fill_arrays(m_yuv.data, m_yuv.linesize, m_yuvBuffer.get(), AV_PIX_FMT_YUV420P, width, height, 1);
    m_current = nullptr;
    m_rgb = {};
    av_image_fill_arrays(m_rgb.data, m_rgb.linesize, m_rgbBuffer.get(), AV_PIX_FMT_RGB24, width, height, 1);
    m_width = width;
    m_height = height;
    m_sourceFormat = sourceFormat;
    return true;
}

bool CSDLDrawYUV::isSetUp()
{
    CAutoLockSDLMutex lock(m_mutex);
    return m_yuvConverter != nullptr;
}

int CSDLDrawYUV::width()
{
    CAutoLockSDLMutex lock(m_mutex);
    return m_width;
}

int CSDLDrawYUV::height()
{
    CAutoLockSDLMutex lock(m_mutex);
    return m_height;
}

int CSDLDrawYUV::sourceFormat()
{
    CAutoLockSDLMutex lock(m_mutex);
    return m_yuvConverter ? m_sourceFormat : -1;
}

bool CSDLDrawYUV::render(const AVFrame* picture, int width, int height)
{
    CAutoLockSDLMutex lock(m_mutex);
    // A null picture is refused and leaves the earlier one current.
    if (!picture)
        return false;
    m_current = picture;
    m_currentWidth = width;
    m_currentHeight = height;
    return true;
}

// The converters were made for one size and format: a picture that does not
// match them would be read past its planes.
bool CSDLDrawYUV::currentMatches() const
{
    return m_current && m_current->data[0] && m_currentWidth == m_width && m_currentHeight == m_height
        && m_current->width == m_width && m_current->height == m_height
        && m_current->format == m_sourceFormat;
}

const CSDLPicture* CSDLDrawYUV::getYUVFrame()
{
    CAutoLockSDLMutex lock(m_mutex);
    if (!m_yuvConverter || !currentMatches())
        return nullptr;
    sws_scale(m_yuvConverter.get(), m_current->data, m_current->linesize, 0, m_currentHeight, m_yuv.data,
        m_yuv.linesize);
    m_yuv.width = m_currentWidth;
    m_yuv.height = m_currentHeight;
    return &m_yuv;
}

const CSDLPicture* CSDLDrawYUV::getYUVPlanes()
{
    CAutoLockSDLMutex lock(m_mutex);
    if (!m_yuvConverter || !currentMatches())
        return nullptr;
    // Full-range 4:2:0 has the same planes; the drawing reads the luma as it stands either way.
    if (m_sourceFormat != AV_PIX_FMT_YUV420P && m_sourceFormat != AV_PIX_FMT_YUVJ420P)
        return getYUVFrame();
    // These planes belong to the frame given to render, so they are valid only as long as it holds
    // its data, and their pitches may be wider than the picture.
    for (int i = 0; i < 3; ++i) {
        m_planes.data[i] = m_current->data[i];
        m_planes.linesize[i] = m_current->linesize[i];
    }
    m_planes.width = m_currentWidth;
    m_planes.height = m_currentHeight;
    return &m_planes;
}

const CSDLPicture* CSDLDrawYUV::getRGBFrame()
{
    CAutoLockSDLMutex lock(m_mutex);
    // The RGB converter reads m_yuv, so the YUV stage has to run first; its null result also
    // covers a picture that does not match.
    if (!m_rgbConverter || !getYUVFrame())
        return nullptr;
    sws_scale(
        m_rgbConverter.get(), m_yuv.data, m_yuv.linesize, 0, m_currentHeight, m_rgb.data, m_rgb.linesize);
    m_rgb.width = m_currentWidth;
    m_rgb.height = m_currentHeight;
    return &m_rgb;
}

bool CSDLDrawYUV::freeYUV()
{
    CAutoLockSDLMutex lock(m_mutex);
    m_yuvConverter.reset();
    m_rgbConverter.reset();
    m_yuvBuffer.reset();
    m_rgbBuffer.reset();
    m_yuv = {};
    m_planes = {};
    m_rgb = {};
    // With the pointer dropped, the getters give null after a new initYUV until render is called
    // again.
    m_current = nullptr;
    m_width = m_height = 0;
    m_sourceFormat = -1;
    return true;
}

bool CSDLDrawYUV::snap(const char* path, int flip, unsigned format, CSDLSnapWriter writer)
{
    CAutoLockSDLMutex lock(m_mutex);
    if (!path || !m_rgbConverter || !currentMatches())
        return false;
    const CSDLPicture* rgb = getRGBFrame();
    // Any flip value but 1 is refused, since the rows below are written in flipped order alone.
    if (!rgb || flip != 1 || rgb->width <= 0 || rgb->height <= 0)
        return false;
    const size_t row = static_cast<size_t>(rgb->width) * 3;
    std::vector<uint8_t> flipped(row * static_cast<size_t>(rgb->height));
    // Row 0 lands last: with 480 rows it goes to row 479, giving the bottom-up order the writer
    // takes.
    for (int y = 0; y < rgb->height; ++y)
        std::memcpy(flipped.data() + row * static_cast<size_t>(rgb->height - 1 - y),
            rgb->data[0] + static_cast<ptrdiff_t>(y) * rgb->linesize[0], row);
    if (!writer)
        return false;
    return writer(flipped.data(), rgb->width, rgb->height, rgb->linesize[0], path, format, m_user);
}
