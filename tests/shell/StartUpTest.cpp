// Start-up: the version check and its upgrades, start at login, the order of the
// start-up steps, and a cancelled start-up panel.

#include "tests/shell/ShellFixture.h"

#include "core/model/BasicSettingOptions.h"

namespace shelltest {
namespace {

    constexpr std::uint64_t kAutoRun = BasicSettingOptionAutoRun;
    constexpr std::uint64_t kAutoLogin = BasicSettingOptionAutoLogin;
    constexpr std::uint64_t kMark = BasicSettingOptionUpgradeMark;

    // One upgrade: the settings as stored before, the version of the application that starts, and
    // what must be stored afterwards. `options` is not used when `stored` is null.
    struct VersionCase {
        const char* name;
        const char* stored; // nullptr: no settings file yet
        std::uint64_t options; // as stored
        const char* application;
        bool migrates;
        const char* versionAfter;
        std::uint64_t optionsAfter;
    };

    TEST_F(ShellTest, VersionCheckMigratesUpgradesAndStoresTheVersion)
    {
        // The rows sit on the edges of the version comparisons: V0.0.4 migrates and V0.0.5 does
        // not. Going from V0.1.1 to V0.1.2 turns options 1 into 1 plus three flags, and going on
        // to V0.1.3 takes away kMark alone. An equal or newer stored version leaves even the mark,
        // and V0.2.0 is not lowered to V0.1.3.
        const VersionCase cases[] = {
            { "first start", nullptr, 0, "V0.1.0", true, "V0.1.0", 1 },
            { "older than V0.0.5", "V0.0.4", 1, "V0.1.0", true, "V0.1.0", 1 },
            { "V0.0.5 itself needs no migration", "V0.0.5", 1, "V0.1.0", false, "V0.1.0", 1 },
            { "V0.1.2 over V0.1.1 turns start-at-login and auto-login on", "V0.1.1", 1, "V0.1.2", false,
                "V0.1.2", 1 | kAutoRun | kAutoLogin | kMark },
            { "V0.1.3 over V0.1.2 clears the mark only", "V0.1.2", 1 | kMark, "V0.1.3", false, "V0.1.3", 1 },
            { "the same version changes nothing", "V0.1.3", 1 | kMark, "V0.1.3", false, "V0.1.3", 1 | kMark },
            { "a newer stored version changes nothing", "V0.2.0", 1 | kMark, "V0.1.3", false, "V0.2.0",
                1 | kMark },
        };
        for (const VersionCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Each row starts without the file left by the row before; the first row needs it to
            // be absent.
            QFile::remove(settingsPath());
            if (c.stored) {
                KOVBasicSetting setting(settingsPath());
                setting.setVersion(QString::fromLatin1(c.stored));
                setting.setOptions(c.options);
                ASSERT_TRUE(setting.archive());
            }
            // The list belongs to the fixture and not to the shell. Without this, the migration of
            // the second row would still be found in the third, which expects none.
            calls.clear();
            makeShell();
            // Set after makeShell(), which creates a new fake each time, and before checkUpdate(),
            // which needs it.
            services->version = QString::fromLatin1(c.application);
            shell->checkUpdate();
            EXPECT_EQ(!callsStartingWith(QStringLiteral("migrateDatabase")).empty(), c.migrates);
            // Built anew from the path, so the values checked are the stored ones.
            const KOVBasicSetting after(settingsPath());
            EXPECT_EQ(after.version(), QString::fromLatin1(c.versionAfter));
            EXPECT_EQ(after.options(), c.optionsAfter);

            // Start at login follows the option, whatever it was.
            shell->checkStartupAtBoot();
            // The newest entry is the one to look at, since "migrateDatabase" may stand before it.
            // Only the row that ends with kAutoRun expects "on", which shows that an option turned
            // on by the upgrade takes effect in the same start.
            EXPECT_EQ(calls.back(),
                (c.optionsAfter & kAutoRun) ? QStringLiteral("startupAtBoot on")
                                            : QStringLiteral("startupAtBoot off"));
        }
    }

    TEST_F(ShellTest, StartUpRunsItsStepsInOrderThenTheLoginPanel)
    {
        makeShell();
        shell->applicationDidFinishLaunching();
        const std::vector<QString> expected = { "ignoreBrokenPipe", "migrateDatabase", "startupAtBoot off",
            "beginActivity", "redirectConsoleLog", "initMediaEngine", "startAlarmLinkage" };
        // Compares the whole list, so a step that is added to start-up must be added here too. The
        // migration is in it because a first start has no stored version.
        EXPECT_EQ(calls, expected);
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(panel()->op(), KOVOperatorLogin);
        EXPECT_EQ(panel()->window()->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(panel()->window()->isVisible());
        // The main window must not exist before the login has succeeded.
        EXPECT_EQ(shell->mainWindow(), nullptr);

        ASSERT_TRUE(submit(QStringLiteral("admin"), QString()));
        ASSERT_TRUE(kovtest::waitUntil([&] { return shell->mainWindow() != nullptr; }));
        EXPECT_TRUE(shell->mainWindow()->isVisible());
        EXPECT_EQ(shell->curTag(), 1);
        EXPECT_EQ(logRows(), QStringList { QStringLiteral("admin: 1") });
        // The timers' first ticks come with the window; the search is off by default.
        EXPECT_EQ(callsStartingWith(QStringLiteral("scanRecordingPlans")).size(), 1u);
        // No options were stored by this test, so the automatic search has not been turned on.
        EXPECT_TRUE(callsStartingWith(QStringLiteral("searchDevices")).empty());
        EXPECT_EQ(shell->mainWindow()->windowTitle(), QStringLiteral("KOV Video Client - admin"));
    }

    TEST_F(ShellTest, ACancelledStartUpPanelEndsWithStatusZeroWithoutWindowOrArchive)
    {
        registerFakeTab(1);
        makeShell();
        shell->applicationDidFinishLaunching();
        ASSERT_NE(panel(), nullptr);
        // Closing the window takes the place of a cancel button.
        panel()->window()->close();
        ASSERT_TRUE(kovtest::waitUntil(
            [&] { return !callsStartingWith(QStringLiteral("quitApplication")).empty(); }));
        // Equality with a list of one entry also shows that quitting was asked for just once.
        EXPECT_EQ(callsStartingWith(QStringLiteral("quitApplication")),
            std::vector<QString> { "quitApplication 0" });
        EXPECT_EQ(panel(), nullptr);
        // The fake only recorded the request to quit, so the shut-down is run by hand before
        // looking at what it left.
        shell->applicationWillTerminate();
        EXPECT_EQ(shell->mainWindow(), nullptr);
        EXPECT_FALSE(shell->currentUser().has_value());
        // Tab 1 has a fake ready, so an empty list means that it was neither made nor archived.
        EXPECT_TRUE(tabs.calls.empty());
        EXPECT_TRUE(logRows().isEmpty());
    }

} // namespace
} // namespace shelltest
