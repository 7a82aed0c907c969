// The recorder's channel panes inside the real settings sheet, made by class name from
// the compiled-in "NVR_Cfg" list: channel 2 chosen in a pane's channel pop-up is read,
// and the sheet's Save reaches that channel only.

#include "tests/settings/RecorderChannelPaneFixture.h"
#include "tests/settings/SheetFixture.h"

#include "settings/recorder/NVRMotionDetectViewController.h"
#include "settings/recorder/NVROSDViewController.h"
#include "settings/recorder/NVRPTZSpeedViewController.h"
#include "settings/recorder/NVRScheduleRecordViewController.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <functional>
#include <set>

using namespace settingstest;

namespace {

// Runs four recorder panes in one settings sheet and checks that work on channel 2 stays on that
// channel. For each pane a shared helper selects it, picks the channel, applies a change and
// presses the sheet's Save, then looks up which channels appear in the recorder's request log. The
// test afterwards compares stored values, including those of another channel that must be
// untouched.
class NVRChannelPanesSheet : public SheetFixture<RecorderChannelPaneFixture> {
protected:
    // The channels the recorder was asked for with `code` in one direction, the channel
    // read at `offset` of each input.
    std::set<int32_t> channelsOf(int code, bool write, size_t offset = 0)
    {
        // A set folds repeated requests together, so comparing it with a single channel fails both
        // when nothing was sent and when another channel was addressed too.
        std::set<int32_t> channels;
        for (const auto& r : simulated(kRecorder).configRequests()) {
            // Inputs too short to hold four bytes at the offset are skipped, which keeps the copy
            // below inside the buffer.
            if (r.code != code || r.write != write || r.input.size() < offset + 4)
                continue;
            int32_t channel = 0;
            // Copying the bytes avoids reading an int32_t through a pointer that may not be
            // aligned for it.
            std::memcpy(&channel, r.input.data() + offset, sizeof channel);
            channels.insert(channel);
        }
        return channels;
    }

    // Selects the pane, chooses channel 2, changes it and presses the sheet's Save.
    template <typename Pane>
    void savesChannel2Only(const char* className, std::initializer_list<int> codes,
        const std::function<void(Pane*)>& change, size_t writeOffset = 0)
    {
        SCOPED_TRACE(className);
        auto* pane = selectPane<Pane>(className);
        // A failed ASSERT leaves this helper only, so the calling test goes on to its value checks
        // and the next pane.
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(sheet->saveBtn()->isVisible());
        ASSERT_FALSE(pane->chnBtn()->isHidden());
        // Reads made while the pane was being selected are dropped, so the read check sees just
        // those that follow the channel choice.
        simulated(kRecorder).clearConfigRequests();
        ASSERT_TRUE(choose(pane, kDock));
        for (int code : codes)
            EXPECT_EQ(channelsOf(code, false), std::set<int32_t> { kDock }) << "read " << code;
        change(pane);
        savePicture(sheet.get(), QStringLiteral("nvr-sheet-%1-channel-2").arg(QLatin1String(className)));
        // Reads and writes share one log, but the direction filter keeps the earlier reads out of
        // the write check.
        sheet->saveBtn()->click();
        ASSERT_TRUE(waitIdle());
        for (int code : codes)
            EXPECT_EQ(channelsOf(code, true, writeOffset), std::set<int32_t> { kDock }) << "write " << code;
        EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
    }
};

TEST_F(NVRChannelPanesSheet, Channel2ChosenInEachPaneIsReadAndSavedAlone)
{
    openSheet(openChannelRecorder());
    savesChannel2Only<NVRMotionDetectViewController>("NVRMotionDetectViewController",
        { NVR_CFG_MOTION_DETECT1 }, [](auto* pane) { pane->enableBtn()->setChecked(true); });
    // The two channels are looked up under different codes and field names here: channel 2 in the
    // DETECT1 record, the other in the plain one.
    EXPECT_EQ(value(NVR_CFG_MOTION_DETECT1, "enable", kDock), "1");
    EXPECT_EQ(value(NVR_CFG_MOTION_DETECT, "isEnable", kPorch), "0");

    // Set before the pane is selected, so that its read of channel 2 already finds the mask
    // enabled. Both codes are then expected in the read and in the save.
    setValue(NVR_CFG_OSD_MASK, "isEnableOsdMask", "1", kDock);
    savesChannel2Only<NVROSDViewController>("NVROSDViewController", { NVR_CFG_OSD, NVR_CFG_OSD_MASK },
        [](auto* pane) { pane->chnNameTF()->setText(QStringLiteral("Dock east")); });
    EXPECT_EQ(value(NVR_CFG_OSD, "name", kDock), "Dock east");
    EXPECT_EQ(value(NVR_CFG_OSD, "name", kPorch), "Porch");

    // The speed write carries its channel inside NvrPtzSpeedSet, so its offset is passed along,
    // while the read still has the channel at the start of its input. Index 4 is stored as 4.
    savesChannel2Only<NVRPTZSpeedViewController>(
        "NVRPTZSpeedViewController", { NVR_CFG_PTZ_SPEED },
        [](auto* pane) { pane->speedBtn()->setCurrentIndex(4); }, offsetof(NvrPtzSpeedSet, channel));
    EXPECT_EQ(value(NVR_CFG_PTZ_SPEED, "ptzSpeed", kDock), "4");
    EXPECT_EQ(value(NVR_CFG_PTZ_SPEED, "ptzSpeed", kPorch), "2");

    // The change here switches recording off, so the other channel's "1" shows that the save did
    // not spread.
    savesChannel2Only<NVRScheduleRecordViewController>("NVRScheduleRecordViewController",
        { NVR_CFG_SCHEDULE_RECORD }, [](auto* pane) { pane->scheduleRecordBtn()->setChecked(false); });
    EXPECT_EQ(value(NVR_CFG_SCHEDULE_RECORD, "isEnable", kDock), "0");
    EXPECT_EQ(value(NVR_CFG_SCHEDULE_RECORD, "isEnable", kPorch), "1");
}

} // namespace
