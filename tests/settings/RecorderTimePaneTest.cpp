// The recorder's date and time pane over a simulated recorder: the GMT reply shown in
// its zone (with the summer-time offset), the 152-byte record a save sends, that a save
// of what was shown keeps the recorder's clock, and the readings that fail the fetch.

#include "tests/settings/RecorderPaneFixture.h"

#include "devsim/model/CameraSystemState.h"
#include "settings/recorder/NVRSystemTimeViewController.h"

#include <ctime>

using namespace settingstest;

namespace {

class RecorderTimePane : public RecorderPaneFixture {
protected:
    NVRSystemTimeViewController* openTime()
    {
        auto* pane = openPane<NVRSystemTimeViewController>("NVRSystemTimeViewController");
        EXPECT_TRUE(fetched(pane));
        return pane;
    }
    // The time records the recorder received, with their size.
    std::vector<std::pair<NvrSystemTimeSet, size_t>> timeWrites()
    {
        std::vector<std::pair<NvrSystemTimeSet, size_t>> records;
        for (const auto& w : simulated(kRecorder).writes()) {
            if (w.code != NVR_CFG_SYSTEM_TIME)
                continue;
            NvrSystemTimeSet set {};
            std::memcpy(&set, w.bytes.data(), std::min(sizeof set, w.bytes.size()));
            records.emplace_back(set, w.bytes.size());
        }
        return records;
    }
    // Seconds between a record's clock and the host's.
    static long long offsetFromHost(const DevSystemTime& t)
    {
        return kov::devsim::CameraSystemState::gmtSeconds(t) - int64_t(std::time(nullptr));
    }
};

TEST_F(RecorderTimePane, ShowsTheGmtReplyInItsZone)
{
    replyValues(NVR_CFG_SYSTEM_TIME, ConfigAccess::Read,
        { { "year", "2024" }, { "month", "1" }, { "day", "1" }, { "hour", "0" }, { "min", "0" },
            { "sec", "0" }, { "timeZone", "-28800" }, { "isDst", "0" }, { "timeFormat", "0" },
            { "timeSource", "0" } });
    auto* pane = openTime();
    EXPECT_EQ(pane->date()->text(), QStringLiteral("2024-1-1"));
    EXPECT_EQ(pane->hourBtn()->currentIndex(), 8);
    EXPECT_EQ(pane->minutesBtn()->currentIndex(), 0);
    EXPECT_EQ(pane->timeFormatBtn()->currentData().toInt(), 1); // "timeFormat" 0: the item of tag 1
    EXPECT_TRUE(pane->ntpBox()->isChecked()); // "timeSource" 0: NTP on
    EXPECT_FALSE(pane->syncIPCTimeBtn()->isHidden());
    savePicture(pane, QStringLiteral("nvr-time"));
    // With summer time on the offset is added: 09:00.
    replyValues(NVR_CFG_SYSTEM_TIME, ConfigAccess::Read,
        { { "year", "2024" }, { "month", "1" }, { "day", "1" }, { "hour", "0" }, { "min", "0" },
            { "sec", "0" }, { "timeZone", "-28800" }, { "isDst", "1" }, { "dst", "60" } });
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->hourBtn()->currentIndex(), 9);
    EXPECT_TRUE(pane->useDstBtn()->isChecked());
    EXPECT_TRUE(pane->dstStartMonth()->isEnabled());
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

TEST_F(RecorderTimePane, SavesTheRecordAndFetchesAfterwards)
{
    auto* pane = openTime();
    // Summer time off: the "off" rule, whatever the pop-ups show.
    pane->dstStartMonth()->setCurrentIndex(4);
    pane->syncIPCTimeBtn()->setChecked(false);
    const int reads = countOf(NVR_CFG_SYSTEM_TIME, false);
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(countOf(NVR_CFG_SYSTEM_TIME, false), reads + 1);
    auto records = timeWrites();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].second, 152u);
    const _SUMMER_TIME_& off = records[0].first.time.summerTime;
    EXPECT_EQ(std::vector<int>({ off.startMonth, off.startWeek, off.startWeekday, off.startHour, off.endMonth,
                  off.endWeek, off.endWeekday, off.endHour }),
        std::vector<int>({ 0, 0, 0, 0, 1, 0, 0, 0 }));
    EXPECT_EQ(records[0].first.syncIPCTime, 0);
    EXPECT_EQ(records[0].first.time.reserved, 0);
    EXPECT_EQ(value(NVR_CFG_SYSTEM_TIME, "syncIPCTime"), "0");
    EXPECT_FALSE(pane->syncIPCTimeBtn()->isChecked());

    // Summer time on with a rule from Sunday: weekday 7, shown again as the first item.
    pane->useDstBtn()->click();
    pane->dstStartMonth()->setCurrentIndex(2);
    pane->dstStartDay()->setCurrentIndex(0);
    pane->dstEndMonth()->setCurrentIndex(9);
    pane->ntpBox()->setChecked(false);
    ASSERT_TRUE(saved(pane));
    records = timeWrites();
    ASSERT_EQ(records.size(), 2u);
    const NvrSystemTimeSet& on = records[1].first;
    EXPECT_EQ(on.time.time.isDst, 1);
    EXPECT_EQ(on.time.summerTime.startMonth, 3);
    EXPECT_EQ(on.time.summerTime.startWeekday, 7);
    EXPECT_EQ(on.time.summerTime.endMonth, 10);
    EXPECT_EQ(on.time.time.timeSource, 0);
    EXPECT_EQ(value(NVR_CFG_SYSTEM_TIME, "sweek"), "7");
    EXPECT_TRUE(pane->useDstBtn()->isChecked());
    EXPECT_EQ(pane->dstStartDay()->currentIndex(), 0);
    EXPECT_FALSE(pane->ntpBox()->isChecked());
    // NTP on reads back on.
    pane->ntpBox()->setChecked(true);
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(timeWrites().back().first.time.time.timeSource, 1);
    EXPECT_TRUE(pane->ntpBox()->isChecked());

    // The same start and end month: refused, nothing sent.
    pane->dstEndMonth()->setCurrentIndex(2);
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(timeWrites().size(), 3u);
    EXPECT_EQ(
        alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "NVR_SYSTEM_TIME_DST_SAME_MONTH") });
}

TEST_F(RecorderTimePane, SavingWhatIsShownKeepsTheClock)
{
    auto* pane = openTime();
    // Summer time off, then on with 60 minutes (from the recorder), then off again.
    const std::vector<kov::devsim::XmlMap> settings = {
        { { "isDst", "0" } },
        { { "isDst", "1" }, { "dst", "60" } },
        { { "isDst", "0" } },
    };
    for (const auto& s : settings) {
        for (const auto& [key, v] : s)
            setValue(NVR_CFG_SYSTEM_TIME, key, v);
        ASSERT_TRUE(fetched(pane));
        ASSERT_TRUE(saved(pane));
        // The clock shown ticks a second ahead of the reading; a slow run adds a few more.
        EXPECT_LE(std::abs(offsetFromHost(timeWrites().back().first.time.time)), 5)
            << "isDst " << s.at("isDst");
    }
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

TEST_F(RecorderTimePane, ValuesNoItemCarriesAreKeptAndBadClocksFail)
{
    // A date format and a start month no item carries: the pop-ups stay, the values go back.
    setValue(NVR_CFG_SYSTEM_TIME, "isDst", "1");
    setValue(NVR_CFG_SYSTEM_TIME, "dateFormat", "7");
    setValue(NVR_CFG_SYSTEM_TIME, "smon", "13");
    auto* pane = openTime();
    EXPECT_GE(pane->dateFormatBtn()->currentIndex(), 0);
    EXPECT_GE(pane->dstStartMonth()->currentIndex(), 0);
    ASSERT_TRUE(saved(pane));
    ASSERT_FALSE(timeWrites().empty());
    EXPECT_EQ(timeWrites().back().first.time.time.dateFormat, 7);
    EXPECT_EQ(timeWrites().back().first.time.summerTime.startMonth, 13);
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();

    const struct {
        const char* name;
        kov::devsim::XmlMap reply;
    } bad[] = {
        { "month 13", { { "month", "13" } } },
        { "day 31 of February", { { "month", "2" }, { "day", "31" } } },
        { "hour 24", { { "hour", "24" } } },
        { "refused", { { "result", "-1" } } },
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        dialogs->shown.clear();
        replyValues(NVR_CFG_SYSTEM_TIME, ConfigAccess::Read, c.reply);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("NVR_SYSTEM_GET_TIME_ERROR", nullptr) });
        EXPECT_FALSE(pane->date()->text().isEmpty());
        const int writes = int(timeWrites().size());
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(int(timeWrites().size()), writes); // refused after the failed read
    }
    // A refused save: its alert, no fetch follows.
    simulated(kRecorder).clearConfigSteering();
    ASSERT_TRUE(fetched(pane));
    replyResult(NVR_CFG_SYSTEM_TIME, ConfigAccess::Write, "-1");
    const int reads = countOf(NVR_CFG_SYSTEM_TIME, false);
    dialogs->shown.clear();
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(alerts(), QStringList { alertText("NVR_SYSTEM_SAVE_TIME_ERROR", "NVR_SYSTEM_TIME_OUT") });
    EXPECT_EQ(countOf(NVR_CFG_SYSTEM_TIME, false), reads);
}

} // namespace
