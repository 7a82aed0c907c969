#pragma once

// Helpers of the whole-program tests: child processes that never outlive the
// test, an X display of the test's own (Xvfb), windows found and driven with
// xdotool, and a temporary home for the client. Every wait is on a condition
// (a window appears or goes, a line is printed, a process ends), checked every
// few milliseconds up to a deadline.

#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace e2e {

using namespace std::chrono_literals;

// Polls `done` every 20 ms until it holds or `limit` passes (no event loop needed).
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        QThread::msleep(20);
    }
    return true;
}

inline QString binDir() { return QCoreApplication::applicationDirPath(); }

// A child process that is ended (TERM, then KILL) when the object goes.
class Child {
public:
    Child() { m_process.setProcessChannelMode(QProcess::SeparateChannels); }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(program, arguments);
        return m_process.waitForStarted(10000);
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Until the process ends; false when it still runs after `limit`.
    bool waitForExit(std::chrono::milliseconds limit = 30s)
    {
        return m_process.waitForFinished(int(limit.count()));
    }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 pid() const { return m_process.processId(); }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

    // Everything printed so far (both channels).
    QString output()
    {
        m_out += m_process.readAllStandardOutput();
        m_out += m_process.readAllStandardError();
        return QString::fromUtf8(m_out);
    }
    // Until `pattern` is printed (its first capture, or the whole match), or the process ends.
    QString waitForOutput(const QRegularExpression& pattern, std::chrono::milliseconds limit = 60s)
    {
        QString found;
        eventually(
            [&] {
                m_process.waitForReadyRead(20);
                const QRegularExpressionMatch match = pattern.match(output());
                if (match.hasMatch())
                    found = match.lastCapturedIndex() >= 1 ? match.captured(1) : match.captured(0);
                return !found.isEmpty() || !isRunning();
            },
            limit);
        return found;
    }
    void write(const QByteArray& bytes)
    {
        m_process.write(bytes);
        m_process.waitForBytesWritten(2000);
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_out;
};

inline bool processGone(qint64 pid)
{
    return pid <= 0 || !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// An X server of the test's own, on the first free display.
class Display {
public:
    bool start()
    {
        m_server.process().setProcessChannelMode(QProcess::SeparateChannels);
        if (!m_server.start(QStringLiteral("Xvfb"),
                { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset") },
                QProcessEnvironment::systemEnvironment()))
            return false;
        const QString number = m_server.waitForOutput(
            QRegularExpression(QStringLiteral("^(\\d+)\\s*$"), QRegularExpression::MultilineOption), 20s);
        if (number.isEmpty())
            return false;
        m_name = QLatin1Char(':') + number;
        return true;
    }
    QString name() const { return m_name; }
    qint64 pid() const { return m_server.pid(); }
    void stop() { m_server.stop(); }

private:
    Child m_server;
    QString m_name;
};

// xdotool on one display.
class Desktop {
public:
    explicit Desktop(QString display)
        : m_display(std::move(display))
    {
    }

    QString run(const QStringList& arguments, int* status = nullptr) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(20000);
        if (status)
            *status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    // The visible windows whose title matches the regular expression.
    QStringList windows(const QString& titlePattern) const
    {
        const QString out = run({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--name"), titlePattern });
        return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
    }
    // Until one visible window has a matching title: its id; empty after `limit`.
    QString waitForWindow(const QString& titlePattern, std::chrono::milliseconds limit = 30s) const
    {
        QString id;
        eventually(
            [&] {
                const QStringList found = windows(titlePattern);
                id = found.isEmpty() ? QString() : found.last();
                return !id.isEmpty();
            },
            limit);
        return id;
    }
    bool waitForNoWindow(const QString& titlePattern, std::chrono::milliseconds limit = 30s) const
    {
        return eventually([&] { return windows(titlePattern).isEmpty(); }, limit);
    }
    QString title(const QString& window) const { return run({ QStringLiteral("getwindowname"), window }); }
    bool waitForTitle(
        const QString& window, const QString& expected, std::chrono::milliseconds limit = 20s) const
    {
        return eventually([&] { return title(window) == expected; }, limit);
    }
    bool focus(const QString& window) const
    {
        int status = 0;
        run({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window }, &status);
        return status == 0;
    }
    // Keys ("ctrl+l", "Return", "shift+Tab") and text go to the window that has the focus.
    void key(const QString& keys) const
    {
        run(QStringList { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30") }
            + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    void type(const QString& text) const
    {
        run({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text });
    }

private:
    QString m_display;
};

// A home for a child program, with every desktop folder inside it.
inline QProcessEnvironment homeEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::pair<const char*, const char*> folders[]
        = { { "HOME", "" }, { "XDG_DATA_HOME", "/.local/share" }, { "XDG_STATE_HOME", "/.local/state" },
              { "XDG_CONFIG_HOME", "/.config" }, { "XDG_CACHE_HOME", "/.cache" },
              { "XDG_PICTURES_DIR", "/Pictures" }, { "XDG_VIDEOS_DIR", "/Videos" },
              { "XDG_RUNTIME_DIR", "/.runtime" } };
    for (const auto& [name, folder] : folders) {
        const QString path = home + QLatin1String(folder);
        QDir().mkpath(path);
        environment.insert(QString::fromLatin1(name), path);
    }
    QFile::setPermissions(
        home + QStringLiteral("/.runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // English texts, whatever the machine's language.
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    // The sanitizers of the debug build check the child too.
    environment.insert(
        QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=1:detect_stack_use_after_return=0"));
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
        QStringLiteral("suppressions=%1/tests/lsan.supp:print_suppressions=0").arg(kovtest::sourceDir()));
    environment.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("print_stacktrace=1:halt_on_error=1"));
    environment.remove(QStringLiteral("KOV_TEST_NO_APPLICATION"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

// A device set of simulated devices on free loopback ports.
inline QString writeDeviceSet(const QString& folder, const QString& devices)
{
    const QString path = folder + QStringLiteral("/devices.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral(R"({"discovery":"127.0.0.1:%1","devices":[%2]})")
                   .arg(kovtest::freeLoopbackPort(SOCK_DGRAM))
                   .arg(devices)
                   .toUtf8());
    return path;
}

} // namespace e2e
