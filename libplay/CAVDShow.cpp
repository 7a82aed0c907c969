#include "libplay/CAVDShow.h"

#include "libplay/CAutoLockSDLMutex.h"
#include "libplay/CVideoPacer.h"
#include "libplay/H264Nal.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

Buffer allocZeroed(size_t bytes) { return Buffer(static_cast<uint8_t*>(std::calloc(bytes, 1))); }

// The NAL type that decides whether an access unit (of at least kMinFrameBytes)
// may start decoding: the first NAL unit's type, looking past access-unit
// delimiters and SEI in front.
int leadingNalType(const uint8_t* d, size_t length)
{
    size_t header = H264Nal::headerAfterStartCode(d, length, 0);
    if (header == 0)
        return H264Nal::type(d[H264Nal::kHeaderWithoutStartCode]);
    // Units in front of the picture data are short; look no further than this.
    constexpr size_t kScanLimit = 1024;
    for (;;) {
        const int type = H264Nal::type(d[header]);
        if (type != H264Nal::kAccessUnitDelimiter && type != H264Nal::kSei)
            return type;
        const size_t next = H264Nal::nextHeader(d, length, header + 1, kScanLimit);
        if (next == 0)
            return type;
        header = next;
    }
}

bool startsDecoding(int nal) { return nal == H264Nal::kIdr || nal == H264Nal::kSps || nal == H264Nal::kPps; }

} // namespace

int VideoShowCB(void* port)
{
    if (port)
        static_cast<CAVDShow*>(port)->VideoThread();
    return 0;
}

int PlayAudioCB(void* port)
{
    if (port)
        static_cast<CAVDShow*>(port)->PlayAudio();
    return 0;
}

CAVDShow::CAVDShow()
    : m_shown(av_frame_alloc())
{
    m_clock.SetBaseTime();
}

CAVDShow::~CAVDShow()
{
    Stop();
    listen(false);
    endVideoThread();
}

void CAVDShow::dropPicture()
{
    m_picture.freeYUV();
    if (m_shown)
        av_frame_unref(m_shown.get());
}

bool CAVDShow::Start(
    void* playWindow, AVPLAY_ListenCallback listenCallback, AVPLAY_DecodeCallback decodeCallback, void* user)
{
    CAutoLockSDLMutex lock(m_apiLock);
    if (m_started)
        return false;
    m_audioOut.Stop();
    {
        std::lock_guard decode(m_decodeLock);
        m_decoder.StopDecode();
        dropPicture();
    }
    m_playWindow = playWindow;
    m_user = user;
    m_listenCallback = listenCallback;
    m_decodeCallback = decodeCallback;
    // The decoder opens on the port's own thread before its first frame: opening one costs
    // milliseconds, and the caller (a grid filling its cells) is often the main thread.
    // The codecs are built in: the answer holds for the whole run of the program.
    static const bool canDecode = CVideoDecode::CanDecode(CVideoDecode::kH264);
    if (!canDecode)
        return false;
    // The ring of the last run is kept (no new mapping on this thread, often the main thread); a
    // frame that came to it after the stop is dropped.
    if (m_videoRing.init(kVideoRingBytes) == 0)
        m_videoRing.cleanUp();
    // No ring (the first mapping failed): a run would drop every frame, so there is none.
    if (m_videoRing.capacity() == 0)
        return false;
    m_started = true;
    m_show = true;
    {
        // The run's settings above are the thread's to read once it sees the run under this mutex.
        std::lock_guard wake(m_wakeMutex);
        m_running = true;
    }
    m_wake.notify_all();
    if (!m_videoThread) {
        m_videoThread = SDL_CreateThread(VideoShowCB, "avplay-video", this);
        if (m_videoThread) {
            ++m_videoThreadsMade;
        } else {
            {
                std::lock_guard wake(m_wakeMutex);
                m_running = false;
            }
            m_started = false;
            m_show = false;
            m_videoRing.free();
            return false;
        }
    }
    return true;
}

bool CAVDShow::Stop()
{
    CAutoLockSDLMutex lock(m_apiLock);
    // Listening ends with the port's stop whether or not video ever started,
    // so no audio thread outlives the port (or the library's cleanup).
    listenOff();
    if (!m_started)
        return false;
    stopVideoThread();
    {
        // Drawing may be reading the picture buffers right now: free them
        // only while it cannot.
        std::lock_guard decode(m_decodeLock);
        m_started = false;
        m_show = false;
        m_decoder.StopDecode();
        dropPicture();
    }
    // Its pages go back; the buffer stays for the next start.
    m_videoRing.recycle();
    m_playWindow = nullptr;
    m_paused = false;
    return true;
}

bool CAVDShow::listen(bool on)
{
    CAutoLockSDLMutex lock(m_apiLock);
    if (on) {
        if (m_listening)
            return true;
        if (!m_audioOut.Start(m_audioChannels, m_audioSampleRate, m_audioBits, m_audioSamples))
            return true;
        m_audioRing.init(kAudioRingBytes);
        m_audioRunning = true;
        m_listening = true;
        if (m_listenCallback)
            m_listenCallback(m_channel, 1, m_user);
        m_audioThread = SDL_CreateThread(PlayAudioCB, "avplay-audio", this);
        return true;
    }
    listenOff();
    return true;
}

void CAVDShow::stopVideoThread()
{
    {
        // Under the wake mutex: the thread cannot miss the change between
        // its check and its wait.
        std::lock_guard wake(m_wakeMutex);
        m_running = false;
    }
    m_wake.notify_all();
    m_videoRing.abort();
    // As long as a join of the thread would take: the run ends and the thread lets go of the
    // decoder and the picture before it parks.
    std::unique_lock wake(m_wakeMutex);
    m_parked.wait(wake, [this] { return m_videoParked; });
}

void CAVDShow::endVideoThread()
{
    if (!m_videoThread)
        return;
    {
        std::lock_guard wake(m_wakeMutex);
        m_running = false;
        m_videoEnd = true;
    }
    m_wake.notify_all();
    SDL_WaitThread(m_videoThread, nullptr);
    m_videoThread = nullptr;
}

void CAVDShow::VideoThread()
{
    for (;;) {
        {
            std::unique_lock wake(m_wakeMutex);
            m_videoParked = true;
            m_parked.notify_all();
            m_wake.wait(wake, [this] { return m_running || m_videoEnd; });
            if (m_videoEnd)
                return;
            m_videoParked = false;
        }
        ShowVideo();
    }
}

double CAVDShow::videoSleep(const CPrecisionTime& clock, double seconds)
{
    if (seconds < 1e-6)
        return 0;
    const double t0 = clock.GetCurrentTimeInSec();
    std::unique_lock wake(m_wakeMutex);
    m_wake.wait_for(wake, std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0)),
        [this] { return !m_running; });
    return clock.GetCurrentTimeInSec() - t0;
}

void CAVDShow::listenOff()
{
    CAutoLockSDLMutex lock(m_apiLock);
    if (!m_listening)
        return;
    m_audioRunning = false;
    m_audioRing.abort();
    if (m_audioThread) {
        SDL_WaitThread(m_audioThread, nullptr);
        m_audioThread = nullptr;
    }
    m_audioOut.Stop();
    m_audioRing.free();
    m_listening = false;
    if (m_listenCallback)
        m_listenCallback(m_channel, 0, m_user);
}

void CAVDShow::Pause(bool pause)
{
    CAutoLockSDLMutex lock(m_apiLock);
    m_paused = pause;
}

bool CAVDShow::SetPlayType(long type)
{
    CAutoLockSDLMutex lock(m_apiLock);
    m_playType = type;
    return true;
}

bool CAVDShow::setAudio(long codec, long channels, long sampleRate, long bits, long samples)
{
    CAutoLockSDLMutex lock(m_apiLock);
    m_audioCodec = codec;
    m_audioChannels = channels;
    m_audioSampleRate = sampleRate;
    m_audioBits = bits;
    m_audioSamples = samples;
    return true;
}

bool CAVDShow::setPlayWnd(void* window)
{
    if (!window)
        return false;
    CAutoLockSDLMutex lock(m_apiLock);
    std::lock_guard decode(m_decodeLock);
    dropPicture();
    m_playWindow = window;
    return true;
}

void CAVDShow::Clean()
{
    if (!m_started)
        return;
    m_videoRing.cleanUp();
    m_audioRing.cleanUp();
}

bool CAVDShow::DoVideoData(const void* data, unsigned long length, double timeStamp)
{
    if (!data || length == 0)
        return false;
    if (!m_started)
        return true;
    if (m_playType == AVPLAY_PLAYTYPE_REALTIME)
        timeStamp = m_clock.GetCurrentTimeInSec();
    m_videoRing.enqueue(data, length, timeStamp);
    return true;
}

bool CAVDShow::DoAudioData(const void* data, unsigned long length, double timeStamp)
{
    if (!data || length == 0)
        return false;
    // The audio thread takes at most this much at once; a larger chunk would
    // stay at the head of the ring and stop the sound for good.
    if (length > AVPLAY_MAX_AUDIO_CHUNK)
        return false;
    if (!m_listening)
        return true;
    m_audioRing.enqueue(data, length, timeStamp);
    return true;
}

void CAVDShow::DecodeLock() { m_decodeLock.lock(); }

void CAVDShow::DecodeUnlock() { m_decodeLock.unlock(); }

bool CAVDShow::GetDecodedData(void** data, int* pitch, int* width, int* height)
{
    if (!m_started || !data || !pitch || !width || !height)
        return false;
    const CSDLPicture* yuv = m_picture.getYUVFrame();
    if (!yuv)
        return false;
    *data = yuv->data[0];
    *pitch = yuv->linesize[0];
    *width = yuv->width;
    *height = yuv->height;
    return true;
}

bool CAVDShow::GetDecodedPlanes(const uint8_t* planes[3], int pitches[3], int* width, int* height)
{
    if (!m_started || !planes || !pitches || !width || !height)
        return false;
    const CSDLPicture* yuv = m_picture.getYUVPlanes();
    if (!yuv)
        return false;
    for (int i = 0; i < 3; ++i) {
        planes[i] = yuv->data[i];
        pitches[i] = yuv->linesize[i];
    }
    *width = yuv->width;
    *height = yuv->height;
    return true;
}

bool CAVDShow::GetSnapData(void** data, int* pitch, int* width, int* height)
{
    if (!m_started || !data || !pitch || !width || !height)
        return false;
    const CSDLPicture* rgb = m_picture.getRGBFrame();
    if (!rgb)
        return false;
    *data = rgb->data[0];
    *pitch = rgb->linesize[0];
    *width = rgb->width;
    *height = rgb->height;
    return true;
}

bool CAVDShow::IsStart()
{
    CAutoLockSDLMutex lock(m_apiLock);
    return m_started;
}

bool CAVDShow::IsPause()
{
    CAutoLockSDLMutex lock(m_apiLock);
    return m_paused;
}

void CAVDShow::ShowVideo()
{
    CPrecisionTime clock;
    clock.SetBaseTime();
    CVideoPacer pacer([&clock] { return clock.GetCurrentTimeInSec(); });
    // The run's own buffer: a parked thread holds no frame memory.
    Buffer buffer = allocZeroed(kFrameBufferBytes);
    uint8_t* frame = buffer.get();
    if (!frame) {
        // No frame can be taken: the run waits for its stop.
        std::unique_lock wake(m_wakeMutex);
        m_wake.wait(wake, [this] { return !m_running; });
        return;
    }
    int lastWidth = 0;
    int lastHeight = 0;
    int lastFormat = -1;
    bool needKey = true;
    int lastResult = 0;
    // The decoder opens as the thread starts, while the stream is still being asked for: its first
    // frame comes a device round trip later and is decoded at once instead of waiting for the open
    // (which ports opening together take in turn). A failed open is tried again at the next frame.
    if (m_show)
        m_decoder.StartDecode(CVideoDecode::kH264, m_channel);
    while (m_running) {
        const uint64_t waiting = m_videoRing.count();
        if (waiting < 1) {
            // Until a frame is queued or the port stops.
            m_videoRing.waitForRecord();
            pacer.Idle();
            continue;
        }
        for (uint64_t i = 0; i < waiting && m_running; ++i) {
            const double interval = pacer.Interval();
            double ts = 0;
            const uint64_t length = m_videoRing.dequeue(frame, kFrameBufferBytes, &ts);
            if (length < kMinFrameBytes) {
                if (length > 0)
                    ++m_videoTaken;
                continue;
            }
            const int nal = leadingNalType(frame, length);
            const double t0 = clock.GetCurrentTimeInSec();
            // Decoding runs outside the decode lock (the decoder is this thread's alone while the port
            // runs): drawing waits at most for the hand-over of a picture, never for a decode.
            AVFrame* picture = nullptr;
            if (m_show) {
                if (!m_decoder.IsStarted())
                    m_decoder.StartDecode(CVideoDecode::kH264, m_channel);
                // Until a key frame comes (at the start and after a failed decode) other frames are
                // skipped; only a decode says whether the next frame may go to the decoder.
                if (!needKey || startsDecoding(nal)) {
                    lastResult = m_decoder.Decode(frame, static_cast<int>(length), &picture);
                    needKey = lastResult < 0;
                }
            }
            if (picture && !m_paused && lastResult >= 0) {
                std::lock_guard decode(m_decodeLock);
                if (m_show) {
                    // The picture's own size and format, not the context's:
                    // the converter must match the planes it reads.
                    const int w = picture->width;
                    const int h = picture->height;
                    const int format = picture->format;
                    if (w != lastWidth || h != lastHeight || format != lastFormat) {
                        m_picture.freeYUV();
                        lastWidth = w;
                        lastHeight = h;
                        lastFormat = format;
                    }
                    if (format != -1 && lastResult > 0 && w > 0 && h > 0) {
                        m_picture.initYUV(m_playWindow, w, h, format, m_user);
                        if (m_picture.isSetUp() && m_shown) {
                            av_frame_unref(m_shown.get());
                            if (av_frame_ref(m_shown.get(), picture) == 0
                                && m_picture.render(m_shown.get(), w, h) && m_decodeCallback)
                                m_decodeCallback(m_channel, m_user);
                        }
                    }
                }
            }
            ++m_videoTaken;
            const double work = clock.GetCurrentTimeInSec() - t0;
            const bool realtime = m_playType == AVPLAY_PLAYTYPE_REALTIME;
            const double sleep = pacer.FrameDone(ts, interval, work, waiting, realtime);
            if (realtime && m_videoRing.count() == 0) {
                // Live play with nothing behind this frame: the next one is shown
                // as it arrives. The pacer's sleep would hold it back by as much
                // as this one came late, and carry that delay on frame by frame.
                pacer.Idle();
                break;
            }
            pacer.Slept(videoSleep(clock, sleep));
        }
    }
    std::lock_guard decode(m_decodeLock);
    dropPicture();
}

void CAVDShow::PlayAudio()
{
    // Room after the chunk: decoders may read a little past their input.
    constexpr size_t kChunkPadding = 64;
    Buffer chunk = allocZeroed(static_cast<size_t>(kAudioBufferBytes) + kChunkPadding);
    Buffer pcm = allocZeroed(static_cast<size_t>(CFaaddec::kOutputBytes));
    if (!chunk || !pcm)
        return;
    while (m_audioRunning) {
        if (m_audioRing.count() == 0) {
            m_audioRing.waitForRecord();
            continue;
        }
        double ts = 0;
        const uint64_t length
            = m_audioRing.dequeue(chunk.get(), static_cast<uint64_t>(kAudioBufferBytes), &ts);
        if (length == 0)
            continue;
        std::memset(chunk.get() + length, 0, kChunkPadding);
        if (m_paused) {
            ++m_audioTaken;
            continue;
        }
        if (!m_audioOut.IsStart()) {
            m_audioOut.Start(m_audioChannels, m_audioSampleRate, m_audioBits, m_audioSamples);
            std::memset(pcm.get(), 0, static_cast<size_t>(CFaaddec::kOutputBytes));
        }
        const long codec = m_audioCodec;
        if (codec == 0) {
            m_audioOut.Play(chunk.get(), static_cast<long>(length));
        } else if (codec == 1) {
            m_aac.setOutputChannels(m_audioChannels);
            const long decoded = m_aac.decoder(chunk.get(), static_cast<long>(length), pcm.get());
            if (decoded > 0)
                m_audioOut.Play(pcm.get(), decoded);
        }
        ++m_audioTaken;
    }
}
