// The recorder's scheduled recording pane over a simulated recorder: the plan a reply
// gives, the channel in front of both requests, the recorder's fixed failure texts, and
// a plan saved and read back.

#include "tests/settings/RecorderChannelPaneFixture.h"

#include "devsim/model/FlatXml.h"
#include "settings/recorder/NVRScheduleRecordViewController.h"

#include <array>

using namespace settingstest;

namespace {

// Drives the pane against a simulated recorder and compares what its controls show with what the
// recorder received and stored. A test opens the pane, picks a channel, which triggers a read,
// then edits the controls and saves. Steered replies, the request log and the list of shown
// dialogs build up during a test, so later steps clear them before asserting an exact list or
// count.
class NVRScheduleRecordPane : public RecorderChannelPaneFixture {
protected:
    NVRScheduleRecordViewController* openSchedule()
    {
        auto* pane = openChannelPane<NVRScheduleRecordViewController>("NVRScheduleRecordViewController");
        pane->show();
        return pane;
    }
    static std::array<int64_t, TVX_SCHEDULE_DAYS> plan(NVRScheduleRecordViewController* pane)
    {
        std::array<int64_t, TVX_SCHEDULE_DAYS> days {};
        pane->timePickerView()->getSchedule(days.data(), TVX_SCHEDULE_DAYS);
        return days;
    }
    // These texts are fixed in the controller rather than looked up by key, and the trailing
    // separator stands for an alert whose second part is empty.
    static QString fixed(const char* text) { return QString::fromUtf8(text) + QStringLiteral(" / "); }
};

TEST_F(NVRScheduleRecordPane, APlanSavedOnChannel2ReachesItAndReadsBack)
{
    auto* pane = openSchedule();
    EXPECT_EQ(pane->description(), text("ScheduleRecord_Title"));
    EXPECT_TRUE(pane->streamBtn()->isHidden());
    ASSERT_TRUE(fetched(pane));
    ASSERT_TRUE(choose(pane, kDock));
    EXPECT_EQ(readInputs(NVR_CFG_SCHEDULE_RECORD).back(), kDock);
    EXPECT_TRUE(pane->scheduleRecordBtn()->isChecked());

    // Mondays 08:00 to 12:00 only, recording off.
    std::array<int64_t, TVX_SCHEDULE_DAYS> days {};
    // A day is a mask of half hours with bit 0 at midnight: 8 set bits shifted by 16 cover bits 16
    // to 23, which is 08:00 to 12:00, or 16711680. A whole day is 48 bits, the 281474976710655
    // expected for the untouched channel below.
    days[0] = ((int64_t(1) << 8) - 1) << 16;
    pane->timePickerView()->setSchedule(days.data());
    pane->scheduleRecordBtn()->setChecked(false);
    savePicture(pane, QStringLiteral("nvr-schedule-channel-2-monday-mornings"));
    ASSERT_TRUE(saved(pane));
    const NvrScheduleRecordSet written = sent<NvrScheduleRecordSet>(NVR_CFG_SCHEDULE_RECORD).back();
    EXPECT_EQ(written.channel, kDock);
    EXPECT_EQ(written.reserved, 0);
    EXPECT_EQ(written.config.isEnable, 0);
    EXPECT_EQ(written.config.schedules[0], days[0]);
    EXPECT_EQ(written.config.schedules[1], 0);
    EXPECT_EQ(value(NVR_CFG_SCHEDULE_RECORD, "schedule0", kDock), std::to_string(days[0]));
    EXPECT_EQ(value(NVR_CFG_SCHEDULE_RECORD, "schedule0", kGate), "281474976710655")
        << "no other channel written";

    // The controls are set to the opposite of what was saved, so the checks below pass only if the
    // read really restores both the switch and the plan.
    pane->scheduleRecordBtn()->setChecked(true);
    pane->timePickerView()->setSchedule(std::array<int64_t, TVX_SCHEDULE_DAYS> {}.data());
    ASSERT_TRUE(fetched(pane));
    EXPECT_FALSE(pane->scheduleRecordBtn()->isChecked());
    EXPECT_EQ(plan(pane), days);
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

TEST_F(NVRScheduleRecordPane, RepliesWithoutAnEntryAndFailures)
{
    auto* pane = openSchedule();
    ASSERT_TRUE(choose(pane, kGate));
    // No "schedule3": day mask 3 reads 0.
    replyRaw(NVR_CFG_SCHEDULE_RECORD, ConfigAccess::Read,
        kov::devsim::FlatXml::text({ { "isEnable", "1" }, { "schedule0", "7" },
            { "schedule2", "281474976710655" }, { "schedule4", "1" } }));
    ASSERT_TRUE(fetched(pane));
    EXPECT_TRUE(alerts().isEmpty()) << "a read without \"result\" passes";
    // Days 1, 5 and 6 have no entry either and read 0 as well; a gap doesn't shift later entries,
    // so schedule4 stays at index 4.
    EXPECT_EQ(plan(pane), (std::array<int64_t, TVX_SCHEDULE_DAYS> { 7, 0, 281474976710655LL, 0, 1, 0, 0 }));

    // A set reply without "result" fails.
    replyRaw(
        NVR_CFG_SCHEDULE_RECORD, ConfigAccess::Write, kov::devsim::FlatXml::text({ { "isEnable", "1" } }));
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(alerts(), QStringList { fixed(NVRScheduleRecordViewController::kSaveFailed) });

    // A refused read of another channel: back on the channel shown; Save waits for a read.
    simulated(kRecorder).clearConfigSteering();
    dialogs->shown.clear();
    replyResult(NVR_CFG_SCHEDULE_RECORD, ConfigAccess::Read, "-1");
    ASSERT_TRUE(choose(pane, kLane));
    EXPECT_EQ(alerts(), QStringList { fixed(NVRScheduleRecordViewController::kReadFailed) });
    EXPECT_EQ(channelShown(pane), kGate);
    EXPECT_EQ(plan(pane)[0], 7) << "the controls keep channel 1's plan";
    dialogs->shown.clear();
    simulated(kRecorder).clearConfigRequests();
    // saved() holds even though nothing is sent, so the count of writes and the alert carry the
    // check.
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(countOf(NVR_CFG_SCHEDULE_RECORD, true), 0);
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") });
}

} // namespace
