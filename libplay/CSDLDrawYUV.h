#pragma once

// Keeps a port's last decoded picture and converts it on demand (libswscale)
// to planar YUV 4:2:0 for drawing or packed 24-bit RGB for snapshots. The
// picture itself belongs to the decoder; conversions run under the port's
// decode lock, which keeps the video thread from decoding into it meanwhile.

#include "libplay/CBaseSDLMutex.h"
#include "platform/ffmpeg/FFmpegPtr.h"

#include <cstdint>

// One converted picture: plane pointers into a buffer of CSDLDrawYUV.
struct CSDLPicture {
    uint8_t* data[4] = {};
    int linesize[4] = {};
    int width = 0;
    int height = 0;
};

// Writes a snapshot: pixels bottom row first, 3 bytes per pixel.
using CSDLSnapWriter = bool (*)(
    const void* pixels, int width, int height, int pitch, const char* path, unsigned format, void* user);

class CSDLDrawYUV {
public:
    // Largest picture side accepted from a decoder.
    static constexpr int kMaxSide = 8192;

    CSDLDrawYUV() = default;
    ~CSDLDrawYUV();
    CSDLDrawYUV(const CSDLDrawYUV&) = delete;
    CSDLDrawYUV& operator=(const CSDLDrawYUV&) = delete;

    // SDL's timer and audio parts (no video part: the layers draw with OpenGL),
    // and their shut-down.
    static bool initSDL();
    static bool freeSDL();

    // Sets up both converters for pictures of w x h in `sourceFormat` (an
    // AVPixelFormat); false, storing only the user pointer, when set up already.
    bool initYUV(void* window, int width, int height, int sourceFormat, void* user);
    bool isSetUp();
    int width();
    int height();
    int sourceFormat();
    bool render(const AVFrame* picture, int width, int height);
    const CSDLPicture* getYUVFrame();
    // The picture's planes of YUV 4:2:0 with their own pitches: the picture's own when it
    // is in that layout already (nothing is copied), else converted as getYUVFrame does.
    const CSDLPicture* getYUVPlanes();
    const CSDLPicture* getRGBFrame();
    bool freeYUV();
    bool snap(const char* path, int flip, unsigned format, CSDLSnapWriter writer);

private:
    bool currentMatches() const;

    void* m_user = nullptr;
    CSDLPicture m_yuv;
    // The current picture's own planes, handed out by getYUVPlanes.
    CSDLPicture m_planes;
    SwsContextPtr m_yuvConverter;
    AVBufferBytesPtr m_yuvBuffer;
    int m_width = 0;
    int m_height = 0;
    int m_sourceFormat = -1;
    AVBufferBytesPtr m_rgbBuffer;
    CSDLPicture m_rgb;
    const AVFrame* m_current = nullptr;
    int m_currentWidth = 0;
    int m_currentHeight = 0;
    SwsContextPtr m_rgbConverter;
    CBaseSDLMutex m_mutex;
};
