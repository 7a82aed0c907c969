// The shell's own costs against what they stand on, in one run:
//   status_tick_ratio: one tick of the status bar (processor load over every
//     processor, disk usage of "/", both texts and gauges set) over a bare read
//     of /proc/stat plus statvfs("/");
//   startup_ratio: from starting the kov program (Release, a fresh home each
//     round: settings file, database, migration, media engine, alarm linkage) to
//     its login panel on the screen, over starting a program that shows an empty
//     Qt window. A window counts as shown when the X server maps it (watched on
//     the root window, no polling).
// Rounds alternate between the two sides; each figure is the ratio of medians.
// Runs on the X display in DISPLAY (make bench provides one).

#include "bench/support/BenchHome.h"
#include "bench/support/BenchTiming.h"

#include "core/shell/KOVAppDelegate.h"
#include "core/shell/ShellServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <xcb/xcb.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kTickSamples = 41;
constexpr int kTicksPerSample = 100;
constexpr int kStartRounds = 9;
constexpr auto kWindowLimit = std::chrono::seconds(60);
const char kEmptyWindowTitle[] = "bench empty window";
const char kLoginPanelTitle[] = "Log In";

using Clock = std::chrono::steady_clock;

using bench::median;
using bench::secondsOf;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_shell: %s\n", what);
    std::exit(1);
}

// The shell with the real host statistics and nothing that reaches devices.
class TickServices : public ShellServices {
public:
    void redirectConsoleLog() override { }
    void scanRecordingPlans() override { }
    void searchDevices(
        std::function<void(QList<std::shared_ptr<CDevice>>)>, std::function<void()> ended) override
    {
        ended();
    }
    void testOnline(const CDevice&) override { }
    bool isDeviceOnline(int) override { return false; }
};

void bareTick()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || stat.read(256 * 1024).isEmpty())
        fail("/proc/stat cannot be read");
    struct statvfs info { };
    if (::statvfs("/", &info) != 0)
        fail("statvfs failed");
}

double statusTickRatio()
{
    KOVAppDelegate shell(std::make_unique<TickServices>());
    shell.prepareMainWnd();
    if (!shell.mainWindow())
        fail("no main window");
    std::vector<double> ticks;
    std::vector<double> bare;
    for (int sample = 0; sample < kTickSamples; ++sample) {
        bare.push_back(secondsOf([] {
            for (int i = 0; i < kTicksPerSample; ++i)
                bareTick();
        }));
        ticks.push_back(secondsOf([&] {
            for (int i = 0; i < kTicksPerSample; ++i)
                shell.updateResUsageAction();
        }));
    }
    shell.applicationWillTerminate();
    return median(ticks) / median(bare);
}

// Watches the X server for top-level windows being mapped.
class MapWatcher {
public:
    MapWatcher()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            fail("no X display");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_netWmName = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        xcb_flush(m_connection);
    }
    ~MapWatcher() { xcb_disconnect(m_connection); }

    // Until a window titled `title` is mapped: true; false after the limit.
    bool waitForMap(const char* title)
    {
        const auto end = Clock::now() + kWindowLimit;
        while (Clock::now() < end) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                if (xcb_connection_has_error(m_connection))
                    return false;
                // Woken by the next event, or after a millisecond at most.
                struct timespec pause {
                    0, 200000
                };
                nanosleep(&pause, nullptr);
                continue;
            }
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
            std::free(event);
            if (mapped && titleOf(window) == title)
                return true;
        }
        return false;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
    std::string titleOf(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_netWmName, m_utf8, 0, 256), nullptr);
        std::string title;
        if (reply) {
            title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                size_t(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return title;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
};

// Seconds from starting `program` to its window `title` on the screen; the
// program is ended afterwards.
double secondsToWindow(
    MapWatcher& watcher, const QString& program, const QStringList& arguments, const char* title)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable :
        { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" })
        environment.insert(QString::fromLatin1(variable), home.path());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto start = Clock::now();
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !watcher.waitForMap(title))
        fail("the program showed no window");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    process.terminate();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
    }
    return seconds;
}

double startupRatio()
{
    const QString kov = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/kov");
    if (!QFile::exists(kov))
        fail("the kov program is missing (make build)");
    const QString self = QCoreApplication::applicationFilePath();
    MapWatcher watcher;
    std::vector<double> client;
    std::vector<double> empty;
    for (int round = 0; round < kStartRounds; ++round) {
        empty.push_back(
            secondsToWindow(watcher, self, { QStringLiteral("--empty-window") }, kEmptyWindowTitle));
        client.push_back(secondsToWindow(watcher, kov, {}, kLoginPanelTitle));
    }
    return median(client) / median(empty);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--empty-window") == 0) {
        // The other side of startup_ratio: an empty window, until terminated.
        QApplication application(argc, argv);
        QWidget window;
        window.setWindowTitle(QString::fromLatin1(kEmptyWindowTitle));
        window.resize(400, 260);
        window.show();
        return QApplication::exec();
    }
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    bench::useHome(home);
    qputenv("LC_ALL", "C.UTF-8");
    const QString runtime = home.path() + QStringLiteral("/.runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    QApplication application(argc, argv);

    std::printf("status_tick_ratio: %.2f\n", statusTickRatio());
    std::fflush(stdout);
    std::printf("startup_ratio: %.2f\n", startupRatio());
    return 0;
}
