// The status bar's texts, the processor load, what an application-modal window
// pauses, and the automatic search's start rules.

#include "tests/shell/ShellFixture.h"

#include "core/model/BasicSettingOptions.h"
#include "core/shell/ProcessorUsage.h"

#include <QLabel>
#include <QProgressBar>

namespace shelltest {
namespace {

    // Checks how the processor load is worked out from tick counters, and what the shell's
    // periodic actions do with it, with the disk share and with the device search. The first two
    // tests need no window: one feeds samples to the calculation, the other a scripted reader to
    // the sampler. The rest start a shell over fake services and call its timer actions by hand,
    // so they need not wait for an interval. Samples have to be set before the login where the
    // first reading matters, since that tick comes with the window.
    TEST(ProcessorUsageTest, LoadIsTheMeanShareOfTheProcessorsSinceThePreviousSample)
    {
        using Sample = std::vector<ProcessorTicks>;
        // In these cases the first, second and fourth counters come out as time in use and the
        // third as idle. For two processors that went from zero to { 100, 0, 0, 0 } and { 0, 0,
        // 100, 0 }, the shares are 100 and 0, the mean 50. A difference of no ticks gives 0
        // instead of a division by zero. Where a counter went back, 50 to 10 counts as 0 in use
        // against 100 idle, so 0 percent.
        const struct {
            const char* name;
            Sample previous;
            Sample now;
            double expected;
        } cases[] = {
            { "since boot", {}, { { 30, 10, 50, 10 } }, 50.0 },
            { "one busy and one idle processor", { { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
                { { 100, 0, 0, 0 }, { 0, 0, 100, 0 } }, 50.0 },
            { "every processor busy", { { 10, 10, 10, 0 }, { 5, 5, 5, 5 } },
                { { 60, 60, 10, 0 }, { 55, 5, 5, 50 } }, 100.0 },
            { "nothing counted since the previous sample", { { 7, 7, 7, 7 } }, { { 7, 7, 7, 7 } }, 0.0 },
            { "a processor came or went: since boot", { { 0, 0, 0, 0 } },
                { { 25, 0, 75, 0 }, { 75, 0, 25, 0 } }, 50.0 },
            { "a counter that went back counts no time", { { 50, 0, 50, 0 } }, { { 10, 0, 150, 0 } }, 0.0 },
            { "no processors", {}, {}, 0.0 },
        };
        for (const auto& c : cases)
            EXPECT_DOUBLE_EQ(ProcessorUsage::usageBetween(c.previous, c.now), c.expected) << c.name;
    }

    TEST(ProcessorUsageTest, KeepsThePreviousSampleAcrossAFailedRead)
    {
        std::deque<std::optional<std::vector<ProcessorTicks>>> reads
            = { std::vector<ProcessorTicks> { { 10, 0, 10, 0 } }, std::nullopt,
                  std::vector<ProcessorTicks> { { 20, 0, 30, 0 } } };
        // Each call takes one scripted read, so sample() may be called three times and no more.
        ProcessorUsage usage([&] {
            auto read = reads.front();
            reads.pop_front();
            return read;
        });
        EXPECT_DOUBLE_EQ(*usage.sample(), 50.0);
        // Had the failed read dropped the first sample, the next one would be counted since boot:
        // 20 of 50, 40 percent instead of 33.3.
        EXPECT_FALSE(usage.sample().has_value());
        // 10 in use of 30 since the first sample.
        EXPECT_NEAR(*usage.sample(), 100.0 / 3.0, 1e-4);
    }

    class TimersTest : public ShellTest {
    protected:
        QString cpuText() const { return shell->mainWindow()->cpuUsageValue()->text(); }
        QString diskText() const { return shell->mainWindow()->diskUsageValue()->text(); }
    };

    TEST_F(TimersTest, TheStatusBarShowsLoadAndDiskAsPercentages)
    {
        makeShell();
        services->samples = { { { 10, 10, 80, 0 } }, { { 35, 10, 155, 0 } } };
        services->disk = 87.456;
        startAndLogIn();
        // The first tick came with the window: since boot.
        EXPECT_EQ(cpuText(), QStringLiteral("20.00%"));
        EXPECT_EQ(diskText(), QStringLiteral("87.46%"));
        // The text rounds, while the bar counts in tenths of a percent and cuts off: 87.456 gives
        // 87.46% and 874.
        EXPECT_EQ(shell->mainWindow()->diskUsageProgressBar()->value(), 874);
        shell->updateResUsageAction();
        // Between the two samples: 25 in use and 75 idle.
        EXPECT_EQ(cpuText(), QStringLiteral("25.00%"));
        EXPECT_EQ(shell->mainWindow()->cpuUsageProgressBar()->value(), 250);
        widgettest::saveArtifact(shell->mainWindow()->grab().toImage(), QStringLiteral("shell-main-window"));
    }

    TEST_F(TimersTest, AnUnreadableLoadIsLoggedOnceAndShowsNoValue)
    {
        makeShell();
        startAndLogIn();
        services->samples.clear();
        testing::internal::CaptureStderr();
        shell->updateResUsageAction();
        shell->updateResUsageAction();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "Error!\n");
        EXPECT_EQ(cpuText(), QStringLiteral("—"));
        EXPECT_EQ(shell->mainWindow()->cpuUsageProgressBar()->value(), 0);
        EXPECT_EQ(diskText(), QStringLiteral("42.50%"));
        // The application goes on.
        EXPECT_TRUE(callsStartingWith(QStringLiteral("quitApplication")).empty());
        EXPECT_FALSE(shell->isTerminating());
        // Since boot this would be 40 of 140, 28.57%; the 50.00% below is counted from the sample
        // at login, across both failed ticks.
        services->samples = { { { 20, 20, 100, 0 } } };
        shell->updateResUsageAction();
        EXPECT_EQ(cpuText(), QStringLiteral("50.00%"));
    }

    TEST_F(TimersTest, AnApplicationModalWindowPausesTheDisplayAndTheSearchButNotTheScan)
    {
        setOptions(1 | BasicSettingOptionAutoSearch);
        makeShell();
        startAndLogIn();
        ASSERT_TRUE(services->pendingEnded);
        services->pendingEnded(); // the first search is over
        ASSERT_TRUE(kovtest::waitUntil([&] { return !shell->isSearchRunning(); }));
        services->samples = { { { 100, 10, 90, 0 } } };
        calls.clear();

        const auto tickAll = [&] {
            shell->updateResUsageAction();
            shell->scheduledRecordScan();
            shell->autoSearchAction();
        };
        {
            QDialog modal;
            modal.setWindowModality(Qt::ApplicationModal);
            // Uses show() and not exec(), which would hold the test in the dialog's own loop.
            modal.show();
            tickAll();
            EXPECT_EQ(cpuText(), QStringLiteral("20.00%")); // unchanged
            EXPECT_EQ(calls, std::vector<QString> { "scanRecordingPlans" });
        }
        calls.clear();
        {
            // A sheet on the main window stops no timer.
            QDialog sheet(shell->mainWindow());
            sheet.setWindowModality(Qt::WindowModal);
            sheet.show();
            tickAll();
            // Counted from the sample at login, so the paused tick took none; since boot it would
            // be 110 of 200, 55%.
            EXPECT_EQ(cpuText(), QStringLiteral("90.00%"));
            EXPECT_EQ(calls, (std::vector<QString> { "scanRecordingPlans", "searchDevices" }));
        }
    }

    TEST_F(TimersTest, TheSearchRunsWhenTheOptionIsOnAndOneAtATime)
    {
        makeShell();
        startAndLogIn();
        EXPECT_TRUE(callsStartingWith(QStringLiteral("searchDevices")).empty());
        // Turned on in the preferences: the next tick searches, without a restart.
        setOptions(1 | BasicSettingOptionAutoSearch);
        shell->autoSearchAction();
        EXPECT_TRUE(shell->isSearchRunning());
        // Comes while the search still runs and starts no second one.
        shell->autoSearchAction();
        EXPECT_EQ(callsStartingWith(QStringLiteral("searchDevices")).size(), 1u);
        // A search that found nothing (the device library answers no devices then) is over too.
        services->pendingEnded();
        ASSERT_TRUE(kovtest::waitUntil([&] { return !shell->isSearchRunning(); }));
        shell->autoSearchAction();
        EXPECT_EQ(callsStartingWith(QStringLiteral("searchDevices")).size(), 2u);
    }

} // namespace
} // namespace shelltest
