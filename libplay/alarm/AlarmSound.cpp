#include "libplay/alarm/AlarmSound.h"

#include "platform/host/SoundPlayer.h"

#include <QFile>

#include <cstdint>
#include <cstring>

namespace {

// Alarm sounds are short; anything bigger is not ours.
constexpr qint64 kMaxWavBytes = 16 * 1024 * 1024;
constexpr int kPcmFormat = 1;

std::uint32_t u32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16
        | std::uint32_t(b[3]) << 24;
}

std::uint16_t u16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(b[0] | b[1] << 8);
}

// The playing time of a PCM WAV file from its "fmt " and "data" chunks; -1 when
// the bytes are not one. Every chunk length is checked against what is left.
qint64 wavDurationMs(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const qint64 size = bytes.size();
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return -1;
    qint64 at = 12;
    std::uint32_t byteRate = 0;
    bool pcm = false;
    while (size - at >= 8) {
        const std::uint32_t length = u32(p + at + 4);
        const qint64 body = at + 8;
        if (std::uint64_t(length) > std::uint64_t(size - body))
            return -1;
        if (std::memcmp(p + at, "fmt ", 4) == 0 && length >= 16) {
            pcm = u16(p + body) == kPcmFormat;
            byteRate = u32(p + body + 8);
        } else if (std::memcmp(p + at, "data", 4) == 0) {
            if (!pcm || byteRate == 0)
                return -1;
            return qint64(length) * 1000 / qint64(byteRate);
        }
        at = body + qint64(length) + (length & 1);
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
    if (!m_player(m_path))
        return false;
    m_started = true;
    m_playingUntil = present + m_duration;
    return true;
}
