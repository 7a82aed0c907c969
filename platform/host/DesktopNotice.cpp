/*
 * Sends a notice as one blocking D-Bus call to the session's notification service and writes it to
 * standard error when that call gives no proper reply.
 */
#include "platform/host/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <cstdio>

namespace {

constexpr int kNoticeTimeoutMs = -1; // the notification service's own default

bool sendToNotificationService(const QString& title, const QString& text)
{
    // Without a session bus address the library would try to start a bus of its own.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("Notify"));
    // Notify takes its arguments in this order and with these types: program name, id of a notice
    // to replace (0 for none), icon, title, body, actions, hints, timeout.
    call << QStringLiteral("KOV") << uint(0) << QString() << title << text << QStringList() << QVariantMap()
         << kNoticeTimeoutMs;
    // An unresponsive service holds the caller for up to 2000 ms before the fallback line is
    // written.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool DesktopNotice::show(const QString& title, const QString& text)
{
    if (sendToNotificationService(title, text))
        return true;
    std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
    std::fflush(stderr);
    return false;
}
