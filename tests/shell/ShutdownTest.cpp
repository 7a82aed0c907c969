// Shut-down: the order of the steps, the live view's archive only after a login,
// and SIGTERM, which runs the same sequence without a panel.

#include "tests/shell/ShellFixture.h"

#include "core/shell/SignalWatcher.h"

#include <csignal>

namespace shelltest {
namespace {

    // Compared element by element, so a missing, additional or swapped step fails the tests.
    const std::vector<QString> kServicesShutDown = { "stopAlarmLinkage", "shutdownRecording",
        "cleanUpGateway", "cleanUpMediaEngine", "disconnectDatabase" };

    class ShutdownTest : public ShellTest {
    protected:
        // The tabs' and the services' calls of the shut-down, in one list.
        std::vector<QString> shutdownCalls()
        {
            // Drops what start-up and login recorded, so that only the shut-down is compared.
            tabs.calls.clear();
            calls.clear();
            // The tab controllers answer into the same list as the services.
            shell->applicationWillTerminate();
            // Tab lines are put before service lines whatever the real interleaving was. A
            // comparison therefore proves the order within each of the two groups, not between
            // them.
            std::vector<QString> all = tabs.calls;
            all.insert(all.end(), calls.begin(), calls.end());
            return all;
        }
    };

    TEST_F(ShutdownTest, FrameSourcesStopFirstThenTheEngineAndTheDatabase)
    {
        // Tab 2 is registered but never opened, so it has no line in the expected list.
        for (int tag = 1; tag <= 3; ++tag)
            registerFakeTab(tag);
        startAndLogIn();
        shell->toggleViewAction(3);
        // Completes the switch to tab 3 before the shut-down starts. The live tab stays alive
        // behind it, which is why its "released" is expected only at the end.
        shell->finishTabTransition();
        const QString live = KOVAppDelegate::kTabClassNames[0];
        const QString recorder = KOVAppDelegate::kTabClassNames[2];
        std::vector<QString> expected
            = { live + " archive", recorder + " uninit", recorder + " released", live + " released" };
        expected.insert(expected.end(), kServicesShutDown.begin(), kServicesShutDown.end());
        EXPECT_EQ(shutdownCalls(), expected);
        EXPECT_EQ(tabs.alive, 0);
        // Once only.
        calls.clear();
        shell->applicationWillTerminate();
        EXPECT_TRUE(calls.empty());
    }

    TEST_F(ShutdownTest, SigtermDuringAPanelEndsWithoutThePanelsAnswer)
    {
        registerFakeTab(1);
        startAndLogIn();
        SignalWatcher watcher;
        // Without a handler in place the raise below would end the test program itself.
        ASSERT_TRUE(watcher.isWatching());
        QObject::connect(
            &watcher, &SignalWatcher::terminationRequested, shell.get(), &KOVAppDelegate::requestTermination);
        shell->exitAction();
        ASSERT_NE(panel(), nullptr);
        std::raise(SIGTERM);
        // The signal reaches the shell by way of the watcher's Qt signal, so events have to be
        // processed before the state changes.
        ASSERT_TRUE(kovtest::waitUntil([&] { return shell->isTerminating(); }));
        // Has to be read before shutdownCalls(), which empties `calls`.
        EXPECT_EQ(callsStartingWith(QStringLiteral("quitApplication")),
            std::vector<QString> { "quitApplication 0" });
        EXPECT_EQ(panel(), nullptr);
        const QString live = KOVAppDelegate::kTabClassNames[0];
        // No "uninit" line here, as the live tab is the only one made.
        std::vector<QString> expected = { live + " archive", live + " released" };
        expected.insert(expected.end(), kServicesShutDown.begin(), kServicesShutDown.end());
        EXPECT_EQ(shutdownCalls(), expected);
        // Quitting was never confirmed.
        EXPECT_EQ(logRows(), QStringList { QStringLiteral("admin: 1") });
    }

    TEST_F(ShutdownTest, WithoutALoginNothingIsArchived)
    {
        registerFakeTab(1);
        makeShell();
        shell->applicationDidFinishLaunching();
        shell->requestTermination();
        EXPECT_EQ(panel(), nullptr);
        // Tab 1 was registered, but without a login it was never made, so the services' steps are
        // the whole list.
        EXPECT_EQ(shutdownCalls(), kServicesShutDown);
    }

} // namespace
} // namespace shelltest
