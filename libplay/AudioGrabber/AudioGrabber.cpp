/*
 * Turns the source's chunks of arbitrary size into fixed buffers for the observers. The source's
 * thread enters at collect, which fills m_pending and passes each full buffer through
 * processAudioBuffer to the observer list. The controlling thread opens, starts and stops the
 * source.
 */
#include "libplay/AudioGrabber/AudioGrabber.h"

#include "libplay/AudioGrabber/AudioGrabberProtocol.h"
#include "libplay/AudioGrabber/SDLAudioCaptureSource.h"

#include <algorithm>

AudioGrabber::AudioGrabber(std::unique_ptr<AudioCaptureSource> source)
    : m_source(source ? std::move(source) : std::make_unique<SDLAudioCaptureSource>())
{
    m_pending.reserve(static_cast<qsizetype>(m_aqc.bufferSize));
    m_opened = m_source->open(m_aqc, [this](const void* data, int length) { collect(data, length); });
}

AudioGrabber::~AudioGrabber()
{
    m_aqc.run = 0;
    // m_source is declared before the pending buffer and the observers, so it is destroyed after
    // them; delivery must end here, while they still exist.
    stop();
    m_source->close();
}

bool AudioGrabber::start()
{
    // A microphone plugged in after creation is found at the next start.
    if (!m_opened)
        m_opened = m_source->open(m_aqc, [this](const void* data, int length) { collect(data, length); });
    if (!m_opened || !m_source->start())
        return false;
    m_running = true;
    return true;
}

void AudioGrabber::pause()
{
    // The partly filled buffer is kept, so the next start continues it.
    m_source->pause();
    m_running = false;
}

void AudioGrabber::stop()
{
    // The source stops before the lock is taken: it may wait for a running collect, which needs
    // that same lock.
    m_source->stop();
    m_running = false;
    std::lock_guard guard(m_collectLock);
    m_pending.clear();
}

bool AudioGrabber::isRunning() const { return m_running.load(); }

void AudioGrabber::addObserver(AudioGrabberProtocol* observer) { m_observers.add(observer); }

void AudioGrabber::removeObserver(AudioGrabberProtocol* observer) { m_observers.remove(observer); }

void AudioGrabber::collect(const void* data, int length)
{
    // Sources deliver chunks of any size; observers get whole buffers.
    std::lock_guard guard(m_collectLock);
    const auto* bytes = static_cast<const char*>(data);
    const auto bufferSize = static_cast<qsizetype>(m_aqc.bufferSize);
    while (length > 0) {
        // With 400 bytes pending and a 1000-byte chunk, 560 complete the 960-byte buffer, and the
        // other 440 wait for the next chunk.
        const int take = static_cast<int>(std::min<qsizetype>(bufferSize - m_pending.size(), length));
        m_pending.append(bytes, take);
        bytes += take;
        length -= take;
        if (m_pending.size() == bufferSize) {
            processAudioBuffer(m_pending.data(), static_cast<int>(m_pending.size()));
            m_pending.clear();
        }
    }
}

void AudioGrabber::processAudioBuffer(const void* data, int length)
{
    if (!data || length <= 0)
        return;
    // Counted before delivery, so an observer reading audioDataIndex finds its own buffer
    // included. Observers share one pointer: a write by one is seen by those after it.
    m_audioDataIndex += length;
    m_observers.forEach(
        [&](AudioGrabberProtocol* observer) { observer->audioDataArrived(const_cast<void*>(data), length); });
}

std::int64_t AudioGrabber::audioDataIndex() const { return m_audioDataIndex.load(); }

AQCallbackStruct AudioGrabber::aqc() const { return m_aqc; }
