#pragma once

// Captures the default audio input for talk-back: 8000 Hz, 16-bit, mono PCM,
// handed in 960-byte buffers (60 ms) to every observer in the order they were
// added, on the capture thread. Controlled from one thread (the main thread).

#include "libplay/AudioGrabber/AudioCaptureSource.h"
#include "platform/foundation/ObserverList.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <mutex>

class AudioGrabberProtocol;

class AudioGrabber {
public:
    // Captures from `source`; none: the host's default input through SDL2.
    // The device is prepared here; capture does not run yet.
    explicit AudioGrabber(std::unique_ptr<AudioCaptureSource> source = nullptr);
    ~AudioGrabber(); // stops and releases the device

    AudioGrabber(const AudioGrabber&) = delete;
    AudioGrabber& operator=(const AudioGrabber&) = delete;

    // Starts or resumes capture; false (nothing delivered, nothing blocks) when
    // there is no usable input.
    bool start();
    // Both end delivery at once; a later start() resumes. stop() also drops a
    // partly filled buffer.
    void pause();
    void stop();

    // Observers; removal waits for a delivery in progress on another thread,
    // so a removed observer is never called again. An observer may remove
    // itself from inside its call.
    void addObserver(AudioGrabberProtocol* observer);
    void removeObserver(AudioGrabberProtocol* observer);

    // Counts the bytes and hands them to every observer, in order.
    void processAudioBuffer(const void* data, int length);

    std::int64_t audioDataIndex() const; // bytes captured since creation
    AQCallbackStruct aqc() const;
    bool isRunning() const;

private:
    void collect(const void* data, int length);

    AQCallbackStruct m_aqc;
    std::unique_ptr<AudioCaptureSource> m_source;
    bool m_opened = false;
    std::atomic<bool> m_running { false };
    std::atomic<std::int64_t> m_audioDataIndex { 0 };

    std::mutex m_collectLock; // the partly filled buffer
    QByteArray m_pending;

    ObserverList<AudioGrabberProtocol> m_observers;
};
