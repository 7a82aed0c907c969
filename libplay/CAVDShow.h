#pragma once

// One playback port: a video ring feeding a decode-and-pace thread, and an
// audio ring feeding an audio thread while the port is listened to. Each thread
// waits on its ring while the ring is empty, and the ring's enqueue wakes it, so
// a frame is taken as soon as it arrives and an idle port costs no wake-ups.
// The video thread is made by the port's first start and lives as long as the
// port: a stop ends its run (the stop returns once the thread has let go of the
// decoder and the picture) and parks it on a condition, and the next start hands
// it a fresh run; ports taken again and again (a grid filling its cells) make no
// thread of their own each time.
// Control operations take the port's API lock; drawing takes its decode lock;
// the input side takes neither (the rings lock themselves).

#include "libplay/AVPlay.h"
#include "libplay/CBaseSDLMutex.h"
#include "libplay/CFaaddec.h"
#include "libplay/CPlayAudio.h"
#include "libplay/CPrecisionTime.h"
#include "libplay/CSDLDrawYUV.h"
#include "libplay/CVideoDecode.h"
#include "libplay/RingQueue.h"
#include "platform/ffmpeg/FFmpegPtr.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct SDL_Thread;

class CAVDShow {
public:
    static constexpr uint64_t kVideoRingBytes = 2 * 1024 * 1024;
    static constexpr uint64_t kAudioRingBytes = 1024 * 1024;
    static constexpr uint64_t kFrameBufferBytes = 2 * 1024 * 1024;
    static constexpr long kAudioBufferBytes = static_cast<long>(AVPLAY_MAX_AUDIO_CHUNK);
    // Shortest payload taken as a frame: a start code and a NAL header.
    static constexpr uint64_t kMinFrameBytes = 6;

    CAVDShow();
    virtual ~CAVDShow();
    CAVDShow(const CAVDShow&) = delete;
    CAVDShow& operator=(const CAVDShow&) = delete;

    bool Start(void* playWindow, AVPLAY_ListenCallback listenCallback, AVPLAY_DecodeCallback decodeCallback,
        void* user);
    bool Stop();
    bool listen(bool on);
    void Pause(bool pause);
    bool SetPlayType(long type);
    bool setAudio(long codec, long channels, long sampleRate, long bits, long samples);
    bool setPlayWnd(void* window);
    void Clean();
    bool DoVideoData(const void* data, unsigned long length, double timeStamp);
    bool DoAudioData(const void* data, unsigned long length, double timeStamp);
    void DecodeLock();
    void DecodeUnlock();
    bool GetDecodedData(void** data, int* pitch, int* width, int* height);
    bool GetDecodedPlanes(const uint8_t* planes[3], int pitches[3], int* width, int* height);
    bool GetSnapData(void** data, int* pitch, int* width, int* height);
    bool IsStart();
    bool IsPause();
    bool IsListening() const { return m_listening.load(); }
    void SetChannel(int channel) { m_channel = channel; }
    // Decoding failures of the current run (for diagnostics and tests).
    long DecodeErrors() { return m_decoder.TotalErrors(); }
    // Records the threads have finished with, and PCM bytes handed to
    // the output, since the port was made (for diagnostics and tests).
    uint64_t VideoFramesTaken() const { return m_videoTaken.load(); }
    uint64_t AudioChunksTaken() const { return m_audioTaken.load(); }
    uint64_t AudioBytesPlayed() { return m_audioOut.BytesPlayed(); }
    // Video threads made since the port was made (for diagnostics and tests).
    uint64_t VideoThreadsMade() const { return m_videoThreadsMade.load(); }

    // Thread bodies: the video thread's life (its runs, parked between them) and the audio loop.
    void VideoThread();
    void PlayAudio();

private:
    void listenOff();
    // Forgets the picture made ready for drawing; under the decode lock.
    void dropPicture();
    // The video thread's sleep, in whole milliseconds as measured by `clock`;
    // ends early when the thread is told to stop. Returns the seconds slept.
    double videoSleep(const CPrecisionTime& clock, double seconds);
    // One run of the video thread, from a start to the stop.
    void ShowVideo();
    // Ends the run and waits until the thread is parked.
    void stopVideoThread();
    // Ends the parked thread (the port goes away).
    void endVideoThread();

    RingQueue m_videoRing;
    RingQueue m_audioRing;
    CSDLDrawYUV m_picture;
    // The picture made ready for drawing: the port's own reference to the
    // decoder's frame, so that units that give no picture (parameter sets,
    // failures) and decoding while paused leave it as it was.
    AVFramePtr m_shown;
    CVideoDecode m_decoder;
    CFaaddec m_aac;
    CPlayAudio m_audioOut;
    SDL_Thread* m_videoThread = nullptr;
    SDL_Thread* m_audioThread = nullptr;
    void* m_playWindow = nullptr;
    void* m_user = nullptr;
    // The run asked for; the wake mutex guards its changes and the two flags after it.
    std::atomic<bool> m_running { false };
    std::mutex m_wakeMutex;
    // Wakes the thread: a start, a stop or the end (and ends its sleeps between frames).
    std::condition_variable m_wake;
    // The thread is between runs; signalled on m_parked.
    bool m_videoParked = true;
    bool m_videoEnd = false;
    std::condition_variable m_parked;
    std::atomic<uint64_t> m_videoThreadsMade { 0 };
    std::atomic<bool> m_audioRunning { false };
    std::atomic<bool> m_started { false };
    std::atomic<bool> m_paused { false };
    int m_channel = -1;
    CPrecisionTime m_clock;
    std::atomic<long> m_playType { AVPLAY_PLAYTYPE_TIMESTAMP };
    std::atomic<long> m_audioCodec { 0 };
    std::atomic<long> m_audioChannels { 1 };
    std::atomic<long> m_audioSampleRate { 8000 };
    std::atomic<long> m_audioBits { 16 };
    std::atomic<long> m_audioSamples { 480 };
    std::atomic<bool> m_listening { false };
    std::atomic<bool> m_show { false };
    CBaseSDLMutex m_apiLock;
    AVPLAY_ListenCallback m_listenCallback = nullptr;
    AVPLAY_DecodeCallback m_decodeCallback = nullptr;
    std::recursive_mutex m_decodeLock;
    std::atomic<uint64_t> m_videoTaken { 0 };
    std::atomic<uint64_t> m_audioTaken { 0 };
};

// Thread entry points: the port's video loop and audio loop.
int VideoShowCB(void* port);
int PlayAudioCB(void* port);
