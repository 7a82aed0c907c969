#include "platform/host/Activity.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <mutex>

namespace {

// The login manager keeps an inhibitor for as long as its file descriptor is open.
struct ActivityState {
    std::mutex mutex;
    QDBusUnixFileDescriptor inhibitor;
};

ActivityState& state()
{
    static ActivityState s;
    return s;
}

QDBusUnixFileDescriptor takeIdleInhibitor(const QString& reason)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("Inhibit"));
    // "idle": the system does not go to sleep when idle; the display may still blank.
    call << QStringLiteral("idle") << QStringLiteral("KOV") << reason << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
}

} // namespace

void Activity::begin(const QString& reason)
{
    ActivityState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.inhibitor.isValid())
        return;
    s.inhibitor = takeIdleInhibitor(reason);
}

void Activity::end()
{
    ActivityState& s = state();
    std::lock_guard lock(s.mutex);
    s.inhibitor = QDBusUnixFileDescriptor(); // closes the descriptor: the inhibitor ends
}
