// The recorder's automatic maintenance pane over a simulated recorder: what it shows of
// a reply, what Save sends, and the failures.

#include "tests/settings/RecorderPaneFixture.h"

#include "settings/recorder/NVRAutoMaintenanceViewController.h"

using namespace settingstest;

namespace {

// Steers the simulated recorder's raw XML replies and checks how they end up in the four pop-ups,
// day, hour, minute and second, and what Save sends from them. The pop-up indexes are themselves
// the values exchanged, and the day decides whether the other three can be used. A save depends on
// the latest read having succeeded, so the saving tests fetch first. Replies stay steered until
// they are replaced or cleared.
class RecorderMaintenancePanes : public RecorderPaneFixture {
protected:
    NVRAutoMaintenanceViewController* openMaintenance()
    {
        return openPane<NVRAutoMaintenanceViewController>("NVRAutoMaintenanceViewController");
    }
};

// A reply and the pop-up indexes expected once it has been read. The flag applies to the three
// time pop-ups together.
struct MaintenanceCase {
    const char* name;
    std::string raw;
    int day, hour, minute, second;
    bool timeEnabled;
};

TEST_F(RecorderMaintenancePanes, ShowsTheReplyWithinThePopupItems)
{
    auto* pane = openMaintenance();
    EXPECT_EQ(pane->dateButton()->count(), NVRAutoMaintenanceViewController::kDays);
    // Day indexes begin with the two special choices, 0 for never and 1 for every day; the
    // weekdays come after them.
    EXPECT_EQ(pane->dateButton()->itemText(4), text("NVRAutoMaintenance_Time_Tuesday"));
    // Each case follows the one before: a value outside the items keeps what was shown.
    const MaintenanceCase cases[] = {
        { "never, whatever the hour",
            "<r><result>0</result><date>0</date><hour>5</hour><minute>7</minute></r>", 0, 0, 0, 0, false },
        { "Tuesday at 23",
            "<r><result>0</result><date>4</date><hour>23</hour><minute>15</minute>"
            "<second>30</second></r>",
            4, 23, 15, 30, true },
        { "day 9 and hour 24 are not items",
            "<r><date>9</date><hour>24</hour><minute>59</minute><second>-1</second></r>", 4, 23, 59, 30,
            true },
        { "every day at 3:00:00", "<r><date>1</date><hour>3</hour></r>", 1, 3, 0, 0, true },
    };
    // One pane goes through all cases, so what is shown carries over. After 4, 23:15:30 the third
    // reply leaves day 4, hour 23 and second 30 alone and takes only minute 59. The last reply has
    // no minute or second, and a missing value counts as 0 instead of keeping 59 and 30. The last
    // two replies also lack a "result", which a read accepts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyRaw(NVR_CFG_AUTO_MAINTENANCE, ConfigAccess::Read, c.raw);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(pane->dateButton()->currentIndex(), c.day);
        EXPECT_EQ(pane->hhButton()->currentIndex(), c.hour);
        EXPECT_EQ(pane->mmButton()->currentIndex(), c.minute);
        EXPECT_EQ(pane->ssButton()->currentIndex(), c.second);
        // Only the day never turns the time pop-ups off.
        for (QComboBox* popup : { pane->hhButton(), pane->mmButton(), pane->ssButton() })
            EXPECT_EQ(popup->isEnabled(), c.timeEnabled);
        savePicture(pane, QStringLiteral("nvr-maintenance-") + QString::fromLatin1(c.name).replace(' ', '-'));
    }
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(RecorderMaintenancePanes, SavesTheFourIndexesAndReadsThemBack)
{
    auto* pane = openMaintenance();
    // Without a successful read the save further down would send nothing.
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->dateButton()->currentIndex(), 0);
    EXPECT_FALSE(pane->hhButton()->isEnabled());
    // Saturday frees the time pop-ups; 22:45:10 is saved and read back.
    pane->dateButton()->setCurrentIndex(8);
    // Setting the index from code does not emit the signal of a user's choice, so the action that
    // follows such a choice is called by hand.
    pane->dateAction();
    EXPECT_TRUE(pane->hhButton()->isEnabled());
    pane->hhButton()->setCurrentIndex(22);
    pane->mmButton()->setCurrentIndex(45);
    pane->ssButton()->setCurrentIndex(10);
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(value(NVR_CFG_AUTO_MAINTENANCE, "date"), "8");
    EXPECT_EQ(value(NVR_CFG_AUTO_MAINTENANCE, "hour"), "22");
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->ssButton()->currentIndex(), 10);

    // Never is saved with the time pop-ups' indexes as they stand; the pop-ups are then off.
    pane->dateButton()->setCurrentIndex(0);
    pane->dateAction();
    ASSERT_TRUE(saved(pane));
    // The list mixes reads with writes and holds the earlier save too, so it is searched from the
    // back for the latest write of this code.
    const auto& writes = simulated(kRecorder).configRequests();
    const auto last = std::find_if(writes.rbegin(), writes.rend(),
        [](const auto& r) { return r.write && r.code == NVR_CFG_AUTO_MAINTENANCE; });
    ASSERT_NE(last, writes.rend());
    // The record goes out whole, with nothing left off or appended.
    EXPECT_EQ(last->input.size(), sizeof(NvrAutoMaintenance));
    const auto written = sent<NvrAutoMaintenance>(NVR_CFG_AUTO_MAINTENANCE).back();
    // The old time 22:45:10 travels along with day 0, although reading a reply with day 0 shows
    // zeros in its place.
    EXPECT_EQ((std::vector<int32_t> { written.date, written.hour, written.minute, written.second }),
        (std::vector<int32_t> { 0, 22, 45, 10 }));
    EXPECT_FALSE(pane->hhButton()->isEnabled());
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(RecorderMaintenancePanes, FailedReadKeepsThePopupsAndRefusesSave)
{
    auto* pane = openMaintenance();
    // Starts from values other than 0, so that pop-ups left alone differ from pop-ups that were
    // reset.
    replyRaw(NVR_CFG_AUTO_MAINTENANCE, ConfigAccess::Read, "<r><date>5</date><hour>6</hour></r>");
    ASSERT_TRUE(fetched(pane));
    // Not XML, a refusal, or the gateway failing: the alert, Thursday at 6 stays, nothing is written.
    for (const char* raw : { "date=0", "<r><result>-1</result><date>0</date></r>", "" }) {
        SCOPED_TRACE(raw);
        // Otherwise the refusal steered in one turn could still answer in the next.
        simulated(kRecorder).clearConfigSteering();
        // The first two replies arrive and are rejected for their content; in the remaining turn
        // the request itself fails.
        if (*raw)
            replyRaw(NVR_CFG_AUTO_MAINTENANCE, ConfigAccess::Read, raw);
        else
            simulated(kRecorder).failConfig(
                NVR_CFG_AUTO_MAINTENANCE, ConfigAccess::Read, NET_RET_SYSTEM_BUSY);
        dialogs->shown.clear();
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        // The refusal carries day 0, which must be ignored because its result is checked before
        // its values are used.
        EXPECT_EQ(pane->dateButton()->currentIndex(), 5);
        EXPECT_EQ(pane->hhButton()->currentIndex(), 6);
        ASSERT_TRUE(saved(pane));
        // The earlier good read does not count any more. The number covers the whole test, in
        // which no save may get through.
        EXPECT_EQ(countOf(NVR_CFG_AUTO_MAINTENANCE, true), 0);
    }
}

TEST_F(RecorderMaintenancePanes, RefusedSaveAlertsAndKeepsTheChoice)
{
    auto* pane = openMaintenance();
    ASSERT_TRUE(fetched(pane));
    // Differs from the day shown after the read, so a pane that fell back to the recorder's value
    // would be noticed.
    pane->dateButton()->setCurrentIndex(2);
    pane->dateAction();
    // A "result" other than 0, or none, is a refusal even though the gateway answered.
    for (const char* raw : { "<r><result>-1</result></r>", "<r></r>" }) {
        SCOPED_TRACE(raw);
        replyRaw(NVR_CFG_AUTO_MAINTENANCE, ConfigAccess::Write, raw);
        dialogs->shown.clear();
        // True means that the save has ended, not that it succeeded; the alert carries the
        // outcome.
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
        EXPECT_EQ(pane->dateButton()->currentIndex(), 2);
        // Nothing is read again after the refusal, so the user can press Save once more without
        // repeating the choice.
        EXPECT_TRUE(pane->hhButton()->isEnabled());
    }
}

} // namespace
