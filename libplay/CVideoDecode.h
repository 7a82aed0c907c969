#pragma once

// One port's video decoder over libavcodec (send/receive API). The input is
// outside input: every access unit is copied into a padded packet, oversized
// ones are refused, and failures are counted. Guarded by its own mutex; the
// port's video thread decodes, the drawing side only reads the picture.

#include "libplay/CBaseSDLMutex.h"
#include "platform/ffmpeg/FFmpegPtr.h"

class CVideoDecode {
public:
    enum CodecType { kMpeg4 = 1, kH264 = 2, kMjpeg = 3 };
    // Largest access unit accepted: what the port's 2 MiB video ring can hold.
    static constexpr int kMaxAccessUnitBytes = 2 * 1024 * 1024 - 16;
    // Decoding threads per port (slice threads: a picture leaves with its
    // frame, so threading adds no frame of delay to live video).
    static constexpr int kDecodeThreads = 2;

    CVideoDecode() = default;
    virtual ~CVideoDecode();
    CVideoDecode(const CVideoDecode&) = delete;
    CVideoDecode& operator=(const CVideoDecode&) = delete;

    // Whether this build has a decoder for `type` (cheap: nothing is opened).
    static bool CanDecode(int type);
    bool StartDecode(int type, int channel);
    void StopDecode();
    // Bytes used (above 0) with `out` set to the decoded picture; 0 when the
    // data was taken but no picture is out yet; -1 on failure (counted).
    // The picture stays valid until the next Decode or StopDecode.
    int Decode(const void* data, int length, AVFrame** out);
    void GetRect(int* width, int* height);
    int GetPixFmt();
    bool IsStarted();
    int ErrorCount();
    long TotalErrors();

private:
    int m_errors = 0;
    long m_totalErrors = 0;
    bool m_started = false;
    const AVCodec* m_codec = nullptr;
    AVCodecContextPtr m_context;
    AVFramePtr m_picture;
    AVPacketPtr m_packet;
    int m_channel = -1;
    CBaseSDLMutex m_mutex;
};
