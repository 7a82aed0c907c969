#pragma once

// What the video grids and cells reach outside themselves: the gateway,
// recording control, the settings file, the user defaults, the shell's alert,
// the system alert sound, and the talk-back channels. The application runs with
// the shared services; a test installs its own (ScopedLiveViewEnvironment)
// before it makes grids or cells, and removes them after they went away.
// current() may be read on any thread; install only on the main thread while no
// grid or cell exists.

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class DispatchCenter;
class RecordCenter;
class TalkBackChannels;
class UserDefaults;

class LiveViewEnvironment {
public:
    // Shows `message` with one "OK" button; `dismissed` runs on the main thread
    // once it is closed. The program's default is the application's alert
    // presenter (AdminDialogs) on the main window.
    using Alert = std::function<void(const QString& message, std::function<void()> dismissed)>;

    struct Services {
        DispatchCenter* gateway = nullptr; // the shared gateway when absent; outlives every cell
        RecordCenter* recording = nullptr; // the shared recording control when absent
        UserDefaults* defaults = nullptr; // the standard user defaults when absent
        QString settingsPath; // the settings file (KOVPathManager::kovConfPath()) when empty
        Alert alert;
        std::function<void()> alertSound; // one system alert sound (QApplication::beep when empty)
        std::chrono::milliseconds alertSoundGap { 500 }; // the wait after each of a PC-audio alarm's sounds
        std::function<QDateTime()> now; // the local clock (snapshot names) when empty
    };

    static LiveViewEnvironment& current();

    explicit LiveViewEnvironment(Services services);
    ~LiveViewEnvironment();
    LiveViewEnvironment(const LiveViewEnvironment&) = delete;
    LiveViewEnvironment& operator=(const LiveViewEnvironment&) = delete;

    DispatchCenter& gateway() const;
    RecordCenter& recording() const;
    UserDefaults& defaults() const;
    QString settingsPath() const;
    void alert(const QString& message, std::function<void()> dismissed) const;
    void alertSound() const;
    std::chrono::milliseconds alertSoundGap() const { return m_services.alertSoundGap; }
    QDateTime now() const;
    TalkBackChannels& talkBack() const { return *m_talkBack; }

private:
    friend class ScopedLiveViewEnvironment;
    static LiveViewEnvironment*& installed();

    Services m_services;
    std::unique_ptr<TalkBackChannels> m_talkBack;
};

// Installs an environment while it lives (tests); the previous one comes back after.
class ScopedLiveViewEnvironment {
public:
    explicit ScopedLiveViewEnvironment(LiveViewEnvironment::Services services);
    ~ScopedLiveViewEnvironment();
    ScopedLiveViewEnvironment(const ScopedLiveViewEnvironment&) = delete;
    ScopedLiveViewEnvironment& operator=(const ScopedLiveViewEnvironment&) = delete;

    LiveViewEnvironment& environment() { return *m_environment; }

private:
    std::unique_ptr<LiveViewEnvironment> m_environment;
    LiveViewEnvironment* m_previous;
};
