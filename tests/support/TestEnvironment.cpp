/*
 * Gives tests their process-wide paths, an unused port and an event-loop wait. The home path is
 * whatever setHomeDir stored last, so homeDir yields an empty string until that has run.
 */
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kovtest {

namespace {
    QString g_home;
}

void setHomeDir(const QString& path) { g_home = path; }

QString homeDir() { return g_home; }

QString sourceDir()
{
    const QByteArray dir = qgetenv("KOV_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(dir);
}

// Binding to port 0 lets the kernel choose a free port, which getsockname reads back. Returns 0 on
// failure.
uint16_t freeLoopbackPort(int socketType)
{
    const int fd = ::socket(AF_INET, socketType, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        address.sin_port = 0;
    ::close(fd);
    return ntohs(address.sin_port);
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        // One last check, since the condition may have come true after the loop tested it.
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace kovtest
