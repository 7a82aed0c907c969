/*
 * Reads a short PCM WAV file to learn its playing time, then starts it on request without letting
 * it overlap itself. load() refuses files whose duration it cannot work out, so an instance has a
 * duration of zero or more. playUnlessPlaying() hands the path to the player and stores an
 * expected end time, which isPlaying() compares with the clock. Both do so under one mutex.
 */
#include "libplay/alarm/AlarmSound.h"

#include "platform/bytes/ByteReader.h"
#include "platform/host/SoundPlayer.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Alarm sounds are short; anything bigger is not ours.
constexpr qint64 kMaxWavBytes = 16 * 1024 * 1024;
constexpr int kPcmFormat = 1;

// The playing time of a PCM WAV file from its "fmt " and "data" chunks; -1 when
// the bytes are not one. Every chunk length is checked against what is left.
qint64 wavDurationMs(const QByteArray& bytes)
{
    kov::bytes::ByteReader r(bytes.constData(), std::size_t(bytes.size()));
    const std::uint8_t* riff = r.take(4);
    r.skip(4);
    const std::uint8_t* wave = r.take(4);
    if (!r.ok() || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(wave, "WAVE", 4) != 0)
        return -1;
    std::uint32_t byteRate = 0;
    bool pcm = false;
    while (r.remaining() >= 8) {
        const std::uint8_t* id = r.take(4);
        const std::uint32_t length = r.u32();
        kov::bytes::ByteReader body(r.take(length), length);
        if (!r.ok())
            return -1;
        if (std::memcmp(id, "fmt ", 4) == 0 && length >= 16) {
            pcm = body.u16() == kPcmFormat;
            // Passes the channel count (2 bytes) and the sample rate (4) to reach the byte rate.
            body.skip(6);
            byteRate = body.u32();
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The format has to come before the samples, since without a byte rate there is
            // nothing to divide by.
            if (!pcm || byteRate == 0)
                return -1;
            // For example, 88200 bytes at 176400 bytes per second give 500 ms; 64 bits keep the
            // product from overflowing.
            return qint64(length) * 1000 / qint64(byteRate);
        }
        if (length & 1)
            r.skip(std::min<std::size_t>(1, r.remaining())); // the pad byte, absent at the very end
    }
    return -1;
}

} // namespace

QString AlarmSound::resourcePath() { return QStringLiteral(":/sounds/Alarm.wav"); }

std::unique_ptr<AlarmSound> AlarmSound::load(const QString& path, Player player, Clock clock)
{
    QFile file(path);
    if (file.size() > kMaxWavBytes || !file.open(QIODevice::ReadOnly))
        return nullptr;
    const qint64 duration = wavDurationMs(file.read(kMaxWavBytes));
    if (duration < 0)
        return nullptr;
    if (!player)
        player = [](const QString& file) { return SoundPlayer::play(file); };
    if (!clock)
        clock = [] { return std::chrono::steady_clock::now(); };
    return std::unique_ptr<AlarmSound>(
        new AlarmSound(path, std::chrono::milliseconds(duration), std::move(player), std::move(clock)));
}

AlarmSound::AlarmSound(const QString& path, std::chrono::milliseconds duration, Player player, Clock clock)
    : m_path(path)
    , m_duration(duration)
    , m_player(std::move(player))
    , m_clock(std::move(clock))
{
}

bool AlarmSound::isPlaying() const
{
    std::lock_guard guard(m_lock);
    return m_started && m_clock() < m_playingUntil;
}

bool AlarmSound::playUnlessPlaying()
{
    std::lock_guard guard(m_lock);
    const auto present = m_clock();
    if (m_started && present < m_playingUntil)
        return false;
    // The player runs under the lock, so two callers at once cannot both start the sound, and it
    // must not call back into isPlaying() or playUnlessPlaying(). A failed start leaves the state
    // as it was, and the next call tries again.
    if (!m_player(m_path))
        return false;
    m_started = true;
    m_playingUntil = present + m_duration;
    return true;
}
