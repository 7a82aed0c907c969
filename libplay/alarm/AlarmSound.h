#pragma once

// The alarm sound: a WAV file (normally the compiled-in resource "Alarm"),
// played from the file each time, that knows whether it is still playing.
// Thread-safe.

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class AlarmSound {
public:
    using Player = std::function<bool(const QString& path)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The resource "Alarm" of type "wav".
    static QString resourcePath();

    // The sound of that WAV file; nullptr when the file cannot be read or is not
    // a PCM WAV file. `player` plays a file (SoundPlayer::play when empty).
    static std::unique_ptr<AlarmSound> load(const QString& path, Player player = {}, Clock clock = {});

    // Starts the sound unless it is playing already; true when it was started.
    bool playUnlessPlaying();
    bool isPlaying() const;
    std::chrono::milliseconds duration() const { return m_duration; }
    QString path() const { return m_path; }

private:
    AlarmSound(const QString& path, std::chrono::milliseconds duration, Player player, Clock clock);

    const QString m_path;
    const std::chrono::milliseconds m_duration;
    Player m_player;
    Clock m_clock;
    mutable std::mutex m_lock;
    bool m_started = false;
    std::chrono::steady_clock::time_point m_playingUntil;
};
