/*
 * Gives the live view its services through one access point, current(). Each accessor prefers what
 * the Services value supplies and otherwise falls back to the program's shared object or default
 * behaviour. A ScopedLiveViewEnvironment puts another environment in place for its lifetime.
 */
#include "liveview/LiveViewEnvironment.h"

#include "liveview/TalkBackChannels.h"

#include "admin/AdminDialogs.h"
#include "core/app/AppDelegate.h"
#include "core/settings/KOVPathManager.h"
#include "gateway/DispatchCenter.h"
#include "libplay/recording/RecordCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>

// Answers a reference to the pointer, so that the scoped class can assign through it.
LiveViewEnvironment*& LiveViewEnvironment::installed()
{
    static LiveViewEnvironment* environment = nullptr;
    return environment;
}

LiveViewEnvironment& LiveViewEnvironment::current()
{
    if (LiveViewEnvironment* environment = installed())
        return *environment;
    // The program's environment: the shared services, made once and never destroyed, since cells
    // and queued talk-back work may use it until the process ends.
    static LiveViewEnvironment* const shared = new LiveViewEnvironment(Services {});
    return *shared;
}

// gateway() reads m_services while m_talkBack is being made, so m_services must be declared before
// it.
LiveViewEnvironment::LiveViewEnvironment(Services services)
    : m_services(std::move(services))
    , m_talkBack(std::make_unique<TalkBackChannels>(gateway()))
{
}

LiveViewEnvironment::~LiveViewEnvironment() = default;

DispatchCenter& LiveViewEnvironment::gateway() const
{
    return m_services.gateway ? *m_services.gateway : DispatchCenter::sharedDispatchCenter();
}

RecordCenter& LiveViewEnvironment::recording() const
{
    return m_services.recording ? *m_services.recording : RecordCenter::sharedRecordCenter();
}

UserDefaults& LiveViewEnvironment::defaults() const
{
    return m_services.defaults ? *m_services.defaults : UserDefaults::standardUserDefaults();
}

// An empty path counts as not supplied.
QString LiveViewEnvironment::settingsPath() const
{
    return m_services.settingsPath.isEmpty() ? KOVPathManager::kovConfPath() : m_services.settingsPath;
}

void LiveViewEnvironment::alert(const QString& message, std::function<void()> dismissed) const
{
    // A supplied alert takes over the callback too, and has to call it itself.
    if (m_services.alert) {
        m_services.alert(message, std::move(dismissed));
        return;
    }
    // The application's one presenter, on the main window (centred without one).
    AdminDialogs::Alert alert;
    alert.message = message;
    QWidget* window = AppDelegate::shared() ? AppDelegate::shared()->window() : nullptr;
    // The button number is dropped, and the callback may be empty, so it is tested before the
    // call.
    AdminDialogs::shared().alert(window, alert, [dismissed = std::move(dismissed)](int) {
        if (dismissed)
            dismissed();
    });
}

void LiveViewEnvironment::alertSound() const
{
    if (m_services.alertSound)
        m_services.alertSound();
    else
        QApplication::beep();
}

QDateTime LiveViewEnvironment::now() const
{
    return m_services.now ? m_services.now() : QDateTime::currentDateTime();
}

// The earlier environment is remembered before the new one replaces it, so scopes can nest. They
// must end in reverse order, or a destroyed environment could be installed again.
ScopedLiveViewEnvironment::ScopedLiveViewEnvironment(LiveViewEnvironment::Services services)
    : m_environment(std::make_unique<LiveViewEnvironment>(std::move(services)))
    , m_previous(LiveViewEnvironment::installed())
{
    LiveViewEnvironment::installed() = m_environment.get();
}

// The pointer is put back before the members are destroyed, so current() no longer answers this
// environment while it is being torn down.
ScopedLiveViewEnvironment::~ScopedLiveViewEnvironment() { LiveViewEnvironment::installed() = m_previous; }
