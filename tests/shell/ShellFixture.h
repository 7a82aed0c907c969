/*
 * Runs a KOVAppDelegate inside a test and turns what it asks of the system and of its tabs into
 * lists of strings that a test can compare. FakeShellServices appends to ShellTest::calls and
 * FakeTab to ShellTest::tabs; both hold references into the fixture, so the shell has to be
 * destroyed before those lists. A test first stores options or registers fake tabs, then calls
 * makeShell(), and drives the shell directly or through startAndLogIn(), which answers the login
 * panel with submit(). ShellOverSimulatorTest adds simulated devices that run from before the
 * shell is made until after it is gone.
 */
#pragma once

// The shell under test: a KOVAppDelegate over recording fakes of the system's
// services, in the test program's temporary home with a fresh kov.ini and kov.db,
// the recording alert presenter, English texts and short delays. Fake tab
// controllers are registered by class name.

#include "core/app/AppDelegate.h"
#include "core/app/ClassRegistry.h"
#include "core/app/TabMVCProtocol.h"
#include "core/db/KOVDatabase.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/settings/KOVPathManager.h"
#include "core/shell/KOVAppDelegate.h"
#include "core/shell/KOVLoginPanelController.h"
#include "core/shell/ShellServices.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"
#include "tests/support/FreshDatabase.h"
#include "tests/support/InProcessDevices.h"
#include "tests/support/RecordingAdminDialogs.h"
#include "tests/support/TestEnvironment.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace shelltest {

// What the shell asked of the system, in order.
class FakeShellServices : public ShellServices {
public:
    // The list stays the caller's. It is written to for as long as the shell uses this object, so
    // it must outlive the shell.
    explicit FakeShellServices(std::vector<QString>& calls)
        : m_calls(calls)
    {
    }

    QString applicationVersion() override { return version; }
    QString settingsPath() override { return settings.isEmpty() ? ShellServices::settingsPath() : settings; }
    void ignoreBrokenPipe() override { record("ignoreBrokenPipe"); }
    void migrateDatabase() override { record("migrateDatabase"); }
    // Reports success for both states, so the shell meets no failure of this step here.
    bool setStartupAtBoot(bool enabled) override
    {
        record(enabled ? "startupAtBoot on" : "startupAtBoot off");
        return true;
    }
    void beginActivity() override { record("beginActivity"); }
    void redirectConsoleLog() override { record("redirectConsoleLog"); }
    void initMediaEngine() override { record("initMediaEngine"); }
    void startAlarmLinkage() override { record("startAlarmLinkage"); }
    std::optional<std::vector<ProcessorTicks>> processorTicks() override
    {
        // An empty deque stands for a system that gives no reading.
        if (samples.empty())
            return std::nullopt;
        auto sample = samples.front();
        // The last sample is kept and given again: with samples A and B, four calls return A, B,
        // B, B. A test can thus queue just the readings it cares about.
        if (samples.size() > 1)
            samples.pop_front();
        return sample;
    }
    double diskUsage() override { return disk; }
    void scanRecordingPlans() override { record("scanRecordingPlans"); }
    void searchDevices(
        std::function<void(QList<std::shared_ptr<CDevice>>)> found, std::function<void()> ended) override
    {
        // Recorded in both modes, so a test can count searches whether or not they really run.
        record("searchDevices");
        if (realSearch) {
            ShellServices::searchDevices(std::move(found), std::move(ended));
            return;
        }
        // Without realSearch nothing is searched. The callbacks wait here until a test calls them
        // to play the answer and the end of the search; a second search replaces both.
        pendingFound = std::move(found);
        pendingEnded = std::move(ended);
    }
    void testOnline(const CDevice& device) override
    {
        // Notes the request only. What isDeviceOnline() answers depends on the ids a test has put
        // into `online`, not on this call.
        record(QStringLiteral("testOnline %1").arg(device.uniqueId));
    }
    bool isDeviceOnline(int deviceId) override { return online.count(deviceId) > 0; }
    // Keeps just the last part of the URL's path, so that expectations don't depend on the folder:
    // a path ending in docs/help.pdf is recorded as "openUrl help.pdf".
    void openUrl(const QUrl& url) override { record("openUrl " + url.fileName()); }
    // The process goes on after this. A test that wants the shut-down steps has to call
    // applicationWillTerminate() itself.
    void quitApplication(int status) override { record(QStringLiteral("quitApplication %1").arg(status)); }
    void stopAlarmLinkage() override { record("stopAlarmLinkage"); }
    void shutdownRecording() override { record("shutdownRecording"); }
    void cleanUpGateway() override { record("cleanUpGateway"); }
    void cleanUpMediaEngine() override { record("cleanUpMediaEngine"); }
    void disconnectDatabase() override { record("disconnectDatabase"); }

    void record(const QString& call) { m_calls.push_back(call); }

    QString version = QStringLiteral("V0.1.0");
    QString settings; // empty: kov.ini in the application-support folder
    std::deque<std::vector<ProcessorTicks>> samples { { { 10, 10, 80, 0 } } };
    double disk = 42.5;
    bool realSearch = false;
    std::set<int> online;
    std::function<void(QList<std::shared_ptr<CDevice>>)> pendingFound;
    std::function<void()> pendingEnded;

private:
    std::vector<QString>& m_calls;
};

// A tab controller that records what the shell asked of it.
class FakeTab : public TabMVCProtocol {
public:
    // One log serves all fake tabs of a test and outlives them, so the lines "released" and the
    // count in `alive` can still be read when the tabs are gone.
    struct Log {
        std::vector<QString> calls;
        int alive = 0;
        bool refuseLeave = false;
        // When left, the view holds its painting until a zero-delay timer, as the live grid
        // does after a change made in the pass that also switches the tab.
        bool holdPaintingOnLeave = false;
    };

    FakeTab(const QString& name, Log& log)
        : m_name(name)
        , m_log(log)
        , m_view(new QWidget)
    {
        m_view->setObjectName(name);
        ++m_log.alive;
        m_log.calls.push_back(name + " made");
    }
    // The view may already have been deleted by a parent widget. The QPointer is null then and the
    // delete does nothing.
    ~FakeTab() override
    {
        --m_log.alive;
        m_log.calls.push_back(m_name + " released");
        delete m_view.data();
    }
    QWidget* view() override { return m_view.data(); }
    // `stop` is written only to refuse; otherwise the caller's value stays as it was.
    void willTab(QObject*, bool* stop) override
    {
        m_log.calls.push_back(m_name + " willTab");
        if (m_log.refuseLeave)
            *stop = true;
        // Skipped when updates are already off for the view, be it by its own setting or through a
        // parent.
        if (m_log.holdPaintingOnLeave && m_view->updatesEnabled()) {
            // Found by its object name, so a second leave uses the same part again instead of
            // stacking another one on top.
            QWidget* part = m_view->findChild<QWidget*>(QStringLiteral("part"));
            if (!part) {
                // A part of the tab that paints red all over it.
                part = new QWidget(m_view.data());
                part->setObjectName(QStringLiteral("part"));
                // Makes Qt fill the widget with its palette's Window colour; a plain child widget
                // would otherwise not paint the red.
                part->setAutoFillBackground(true);
                QPalette palette = part->palette();
                palette.setColor(QPalette::Window, Qt::red);
                part->setPalette(palette);
                part->setGeometry(m_view->rect());
                // A child made after its parent was shown stays hidden until it is shown itself.
                part->show();
            }
            part->setUpdatesEnabled(false);
            // With `part` as the context object the timer's call is dropped if the view, and the
            // part with it, is deleted first.
            QTimer::singleShot(0, part, [part] { part->setUpdatesEnabled(true); });
        }
    }
    void uninit() override { m_log.calls.push_back(m_name + " uninit"); }
    void archive() override { m_log.calls.push_back(m_name + " archive"); }

private:
    QString m_name;
    Log& m_log;
    QPointer<QWidget> m_view;
};

// An hour is longer than a test runs, so a repeated tick can't add calls to the recorded lists.
// Members not set here keep the defaults of ShellTimings.
inline ShellTimings fastTimings()
{
    ShellTimings timings;
    // The timers are ticked by hand; their first ticks come with the main window.
    timings.resourceInterval = std::chrono::hours(1);
    timings.recordScanInterval = std::chrono::hours(1);
    timings.searchInterval = std::chrono::hours(1);
    timings.mainWindowDelay = std::chrono::milliseconds(0);
    timings.autoLoginDelay = std::chrono::milliseconds(30);
    return timings;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Localization::shared().setPreferredLanguages({ QStringLiteral("en") });
        dialogs = kovtest::RecordingAdminDialogs::install();
        ASSERT_TRUE(kovtest::openFreshDatabase());
    }

    void TearDown() override
    {
        // Must be done here and not be left to the members' destructors: `tabs` is declared after
        // `shell` and would be destroyed before it, while the fake tabs still write their
        // "released" lines into it.
        shell.reset();
        // Objects given to deleteLater() wait for an event loop, and none runs between tests.
        // Sending the events now deletes them while database and dialogs are still in place.
        flushDeletes();
        // The registry is shared by the whole program, and the registered factories hold this
        // fixture's `this`, which is about to become invalid.
        for (const QString& name : registered)
            ClassRegistry<TabMVCProtocol>::shared().unregisterClass(name);
        AdminDialogs::install(nullptr);
        // Gives the owner access again in case a test took it away, as the next test uses the same
        // path.
        QFile::setPermissions(settingsPath(), QFile::ReadOwner | QFile::WriteOwner);
        db().disconnect();
    }

    static KOVDatabase& db() { return KOVDatabase::sharedKOVDatabase(); }
    static QString settingsPath() { return KOVPathManager::kovConfPath(); }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Ownership of the fake moves to the shell; `services` remains as a plain pointer for setting
    // answers and is of no use once that shell is gone. Calling this again replaces the shell,
    // while `calls` keeps its earlier entries.
    KOVAppDelegate& makeShell(ShellTimings timings = fastTimings())
    {
        auto fake = std::make_unique<FakeShellServices>(calls);
        services = fake.get();
        shell = std::make_unique<KOVAppDelegate>(std::move(fake), timings);
        AppDelegate::setShared(shell.get());
        return *shell;
    }

    // The tab of `tag` is a fake from here on.
    void registerFakeTab(int tag)
    {
        // Tags count from 1 and the array from 0, so tag 3 takes kTabClassNames[2]. The tag isn't
        // checked against the array's bounds.
        const QString name = KOVAppDelegate::kTabClassNames[tag - 1];
        // The name is captured by value because the factory runs later, when the shell makes the
        // tab.
        ClassRegistry<TabMVCProtocol>::shared().registerClass(
            name, [this, name] { return std::make_unique<FakeTab>(name, tabs); });
        registered.append(name);
    }

    void setOptions(std::uint64_t options)
    {
        KOVBasicSetting setting(settingsPath());
        setting.setOptions(options);
        ASSERT_TRUE(setting.archive());
    }
    std::uint64_t options() const { return KOVBasicSetting(settingsPath()).options(); }

    int addUser(const QString& name, const QString& password, const QString& groupName)
    {
        // The checks here are EXPECT and not ASSERT, because a fatal assertion can't be used in a
        // function that returns a value. After a failure the id returned is not positive.
        const int group = db().fetchUserGroupIdWithName(groupName);
        EXPECT_GT(group, 0) << groupName.toStdString();
        const int id = db().insertUser(KOVUser(-1, name, password, QString(), group));
        EXPECT_GT(id, 0);
        return id;
    }

    // Waits until what the global queue and then the main queue had to do is done.
    static void drainQueues()
    {
        // Shared with the blocks rather than a local flag, since they may still run after the wait
        // below has given up.
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The main-queue block is posted from inside the global one, so it lines up behind
        // main-queue work posted by then.
        DispatchQueue::global().async([done] { DispatchQueue::main().async([done] { *done = true; }); });
        kovtest::waitUntil([done] { return done->load(); });
    }

    KOVLoginPanelController* panel() const { return shell ? shell->loginPanelController() : nullptr; }

    // Types into the panel's fields and presses its button; waits for the answer:
    // the panel gone, or one alert more.
    bool submit(const QString& name, const QString& password)
    {
        KOVLoginPanelController* current = panel();
        if (!current)
            return false;
        current->userName()->setText(name);
        current->password()->setText(password);
        // Taken before the click, which may bring the alert at once. With 0 alerts before, a
        // refused login ends the wait at 1. True means only that an answer came; whether the login
        // worked is seen from panel().
        const size_t alerts = dialogs->shown.size();
        current->ok()->click();
        return kovtest::waitUntil([&] { return panel() != current || dialogs->shown.size() > alerts; });
    }

    // Start-up through the panel as `name`, to the main window.
    void startAndLogIn(const QString& name = QStringLiteral("admin"), const QString& password = QString())
    {
        // A test that has to adjust `services` calls makeShell() first, and that shell is used.
        if (!shell)
            makeShell();
        shell->applicationDidFinishLaunching();
        ASSERT_NE(panel(), nullptr);
        ASSERT_TRUE(submit(name, password));
        // A panel that is still there means a refused login; the alert texts in the message tell
        // why.
        ASSERT_EQ(panel(), nullptr) << dialogs->messages().join(QStringLiteral("; ")).toStdString();
        ASSERT_TRUE(kovtest::waitUntil([&] { return shell->mainWindow() && shell->curTag() == 1; }));
    }

    // The operation log as "operator: type" lines, oldest first.
    QStringList logRows()
    {
        QStringList rows;
        const QList<Log> logs = db().fetchLogsFromDate(
            QStringLiteral("2000-01-01 00:00:00"), QStringLiteral("2999-12-31 23:59:59"));
        for (const Log& log : logs)
            rows.append(log.opt + QStringLiteral(": ") + log.type);
        return rows;
    }

    // A plain prefix match: "quitApplication" finds "quitApplication 0", but "testOnline 1" finds
    // "testOnline 12" as well.
    std::vector<QString> callsStartingWith(const QString& prefix) const
    {
        std::vector<QString> found;
        for (const QString& call : calls) {
            if (call.startsWith(prefix))
                found.push_back(call);
        }
        return found;
    }

    kovtest::RecordingAdminDialogs* dialogs = nullptr;
    std::vector<QString> calls;
    FakeShellServices* services = nullptr;
    std::unique_ptr<KOVAppDelegate> shell;
    FakeTab::Log tabs;
    QStringList registered;
};

// The shell over simulated devices in this process, answering the device search, with the real
// device library and short time-outs. A suite names its device set.
class ShellOverSimulatorTest : public ShellTest {
protected:
    // Only the pointer is kept, so the text must live as long as the fixture, as a string literal
    // does.
    explicit ShellOverSimulatorTest(const char* deviceSet)
        : m_deviceSet(deviceSet)
    {
    }

    void SetUp() override
    {
        ShellTest::SetUp();
        std::string error;
        ASSERT_TRUE(m_devices.start(m_deviceSet, error)) << error;
        m_sim = &m_devices.simulator();
    }
    void TearDown() override
    {
        // The shell goes first, while the devices can still answer it. m_sim points into m_devices
        // and is cleared once they have stopped.
        ShellTest::TearDown();
        m_devices.stop();
        m_sim = nullptr;
    }

    const char* m_deviceSet;
    kovtest::InProcessDevices m_devices;
    kov::devsim::Simulator* m_sim = nullptr;
};

} // namespace shelltest
