// The recorder's motion detection pane over a simulated recorder whose channels hold
// cameras of the grid and rectangle models: the record by the channel camera's model,
// what a reply shows and Save sends, the channel pop-up's way back after a failed read,
// and areas drawn in the real editor.

#include "tests/settings/RecorderChannelPaneFixture.h"

#include "devsim/model/FlatXml.h"
#include "settings/camera/editors/AmbaDetectionAreaEditWindowController.h"
#include "settings/camera/editors/PrivacyCoverEditView.h"
#include "settings/recorder/NVRMotionDetectViewController.h"

#include <QLabel>

using namespace settingstest;

namespace {

// Each test opens the pane through this class and talks to the simulated recorder through the base
// fixture. Steered replies, the request log and the alert list persist within a test until they
// are cleared, so the tests clear them before any check that compares a whole list.
class NVRMotionDetectPane : public RecorderChannelPaneFixture {
protected:
    // The pane has to be shown here, because Qt reports a child widget as visible only when its
    // ancestors are visible too. Without show() the expectations built on shown() would see false
    // for every control.
    NVRMotionDetectViewController* openMotion()
    {
        auto* pane = openChannelPane<NVRMotionDetectViewController>("NVRMotionDetectViewController");
        pane->show();
        return pane;
    }
    // A null widget counts as not shown. isVisible() also covers a control whose own flag is
    // visible but whose row is hidden, which isHidden() on the control would miss.
    static bool shown(QWidget* w) { return w && w->isVisible(); }
    // The channel inputs of the reads of `code`.
    std::vector<int32_t> channelsRead(int code) { return readInputs(code); }
};

// Each choice of a channel must cause exactly one read, with the code that fits the camera's
// model, and the save that follows must use the same code.
TEST_F(NVRMotionDetectPane, ReadsAndSavesTheRecordTheChannelCameraKeeps)
{
    // The rectangle column decides the code, the record type and whether zone1 is hidden. The
    // buzzer column is independent of it: kPorch and kGate share a code, yet only kGate shows the
    // buzzer.
    const struct {
        int channel;
        int code;
        bool rectangle;
        bool buzzer; // "IPC Buzzer" shown
    } cases[] = {
        { kDock, NVR_CFG_MOTION_DETECT1, true, true },
        { kPorch, NVR_CFG_MOTION_DETECT, false, false },
        { kGate, NVR_CFG_MOTION_DETECT, false, true },
    };
    auto* pane = openMotion();
    ASSERT_TRUE(fetched(pane));
    EXPECT_EQ(pane->audioAlarmBtn()->text(), text("IPC Buzzer"));
    // The recorder's alarm actions: bit 0 untitled, FTP not looked up.
    const QStringList titles { "", text("Send E-mail"), "FTP", text("Record"), text("Buzzer") };
    // The tag of a box is its bit number in the linkage mask, so tag 1 stands for the value 2 and
    // tag 3 for the value 8.
    for (int tag = 0; tag < titles.size(); ++tag)
        EXPECT_EQ(pane->linkageBox(tag)->text(), titles[tag]) << tag;
    // The parent widgets are checked because each holds the whole row of its button.
    EXPECT_TRUE(shown(pane->recordTimeBtn()->parentWidget()));
    EXPECT_FALSE(shown(pane->snapIntervalBtn()->parentWidget()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        // Clearing the log before the choice lets the check below compare the full list, so an
        // extra read of the other record would fail it.
        simulated(kRecorder).clearConfigRequests();
        ASSERT_TRUE(choose(pane, c.channel));
        EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
        EXPECT_EQ(requests(kRecorder), QStringList { QStringLiteral("read %1").arg(c.code) });
        EXPECT_EQ(channelsRead(c.code), std::vector<int32_t> { c.channel });
        EXPECT_EQ(shown(pane->zone1()), !c.rectangle);
        EXPECT_EQ(shown(pane->audioAlarmBtn()), c.buzzer);
        EXPECT_EQ(channelShown(pane), c.channel);
        savePicture(pane, QStringLiteral("nvr-motion-channel-%1").arg(c.channel));
        ASSERT_TRUE(saved(pane));
        // Only the last entry is compared, since the log still holds the read made by the choice.
        EXPECT_EQ(requests(kRecorder).last(), QStringLiteral("write %1").arg(c.code));
        // The two codes carry different structs, so the bytes sent must be taken apart with the
        // type that belongs to the code.
        if (c.rectangle)
            EXPECT_EQ(sent<NvrMotionDetectConfig1>(c.code).back().channel, c.channel);
        else
            EXPECT_EQ(sent<NvrMotionDetectConfig>(c.code).back().channel, c.channel);
    }
}

// The first half steers a reply with values missing, the second lets the recorder keep what was
// saved and reads it back.
TEST_F(NVRMotionDetectPane, RepliesShownAndSavedBack)
{
    auto* pane = openMotion();
    ASSERT_TRUE(choose(pane, kGate));

    // Without the recorder's two values the read succeeds; both are saved back as 0.
    replyRaw(NVR_CFG_MOTION_DETECT, ConfigAccess::Read,
        kov::devsim::FlatXml::text(
            { { "result", "0" }, { "isEnable", "1" }, { "linkage", "138" }, { "sensitivity", "4" },
                { "triggerInterval", "3" }, { "schedule2", "281474976710655" }, { "area4", "1023" } }));
    // The index in a key selects the array slot: schedule2 fills schedules[2] and area4 fills
    // areas[4].
    ASSERT_TRUE(fetched(pane));
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_FALSE(pane->audioAlarmBtn()->isChecked());
    // An index of -1 is a combo box with nothing selected. Save must cope with that and send 0.
    EXPECT_EQ(pane->recordTimeBtn()->currentIndex(), -1);
    EXPECT_TRUE(pane->enableBtn()->isChecked());
    // The value is 2^48 - 1, which a 32-bit parse could not hold.
    EXPECT_EQ(pane->hsMotionDetectConfig().schedules[2], 281474976710655LL) << "a 64-bit day mask";
    EXPECT_EQ(pane->hsMotionDetectConfig().areas[4], 1023);
    ASSERT_TRUE(saved(pane));
    NvrMotionDetectConfig written = sent<NvrMotionDetectConfig>(NVR_CFG_MOTION_DETECT).back();
    EXPECT_EQ(written.ipcalarmsound, 0);
    EXPECT_EQ(written.recordTime, 0);
    // Linkage 138 = bits 1, 3 and 7: bit 7 is a camera-only action, written as 0.
    EXPECT_EQ(written.config.linkage, 0x0A);
    EXPECT_EQ(written.config.sensitivity, 4);
    EXPECT_EQ(written.config.triggerInterval, 3);
    // The reply had no snap interval, so 0 goes out.
    EXPECT_EQ(written.config.snapInterval, 0);
    EXPECT_EQ(written.config.areas[4], 1023);
    EXPECT_EQ(written.reserved, 0);

    // The buzzer on and 45 seconds: 1 and 45, kept by the recorder and read back.
    simulated(kRecorder).clearConfigSteering();
    // With the steering cleared, this read gets the recorder's stored values. Under the earlier
    // canned reply the values saved below could never come back.
    ASSERT_TRUE(fetched(pane));
    pane->audioAlarmBtn()->setChecked(true);
    // The entry is looked up by its data, the number of seconds, so the test does not depend on
    // its label.
    pane->recordTimeBtn()->setCurrentIndex(pane->recordTimeBtn()->findData(45));
    pane->enableBtn()->setChecked(true);
    ASSERT_TRUE(saved(pane));
    written = sent<NvrMotionDetectConfig>(NVR_CFG_MOTION_DETECT).back();
    EXPECT_EQ(written.ipcalarmsound, 1);
    EXPECT_EQ(written.recordTime, 45);
    // The struct above shows what was sent. These lines look into the recorder's own store for the
    // channel, which shows what it kept.
    EXPECT_EQ(value(NVR_CFG_MOTION_DETECT, "ipcalarmsound", kGate), "1");
    EXPECT_EQ(value(NVR_CFG_MOTION_DETECT, "recordTime", kGate), "45");
    EXPECT_EQ(value(NVR_CFG_MOTION_DETECT, "isEnable", kGate), "1");
    // Both controls are turned away from the stored values first, so only a read that really fills
    // them can make the checks below pass.
    pane->audioAlarmBtn()->setChecked(false);
    pane->enableBtn()->setChecked(false);
    ASSERT_TRUE(fetched(pane));
    EXPECT_TRUE(pane->audioAlarmBtn()->isChecked());
    EXPECT_TRUE(pane->enableBtn()->isChecked());
    EXPECT_EQ(pane->recordTimeBtn()->currentData().toInt(), 45);
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

// The failed reads use the rectangle record of kDock while the pane shows the grid record of
// kGate, so a pane that switched too early would show the wrong kind of area.
TEST_F(NVRMotionDetectPane, FailedReadsAlertAndGoBackToTheChannelShown)
{
    // Exactly one of raw and result is set in each row. The loop dereferences result whenever raw
    // is empty, so a new row must keep to this.
    const struct {
        const char* name;
        std::optional<std::string> raw;
        std::optional<std::string> result;
    } cases[] = {
        { "no result", kov::devsim::FlatXml::text({ { "isEnable", "1" } }), std::nullopt },
        { "refused", std::nullopt, "-1" },
        { "not XML", std::string("isEnable=1"), std::nullopt },
    };
    auto* pane = openMotion();
    // A successful read comes first, which gives the pane a channel to go back to.
    ASSERT_TRUE(choose(pane, kGate));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts pile up over the passes, so the list is emptied for each to expect exactly one.
        dialogs->shown.clear();
        simulated(kRecorder).clearConfigSteering();
        if (c.raw)
            replyRaw(NVR_CFG_MOTION_DETECT1, ConfigAccess::Read, *c.raw);
        else
            replyResult(NVR_CFG_MOTION_DETECT1, ConfigAccess::Read, *c.result);
        ASSERT_TRUE(choose(pane, kDock));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        EXPECT_EQ(channelShown(pane), kGate) << "back on the channel the controls hold";
        EXPECT_TRUE(shown(pane->zone1())) << "still the grid of channel 1's camera";
    }
    // Save is refused until a read succeeds; the channel's record reaches nobody.
    simulated(kRecorder).clearConfigRequests();
    dialogs->shown.clear();
    // saved() returns true here although the save is refused, so a true result does not mean that
    // the recorder took anything. The alerts and the log give the verdict.
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_Failed_Get_Settings") });
    EXPECT_TRUE(requests(kRecorder).isEmpty());

    // A channel without a camera: the pane's own alert, no request, and back again;
    // Save then writes the channel shown.
    ASSERT_TRUE(fetched(pane));
    // The refresh just before succeeds although the steering is still in place, because only the
    // rectangle code is steered and kGate uses the grid code.
    dialogs->shown.clear();
    ASSERT_TRUE(choose(pane, kEmpty));
    EXPECT_EQ(alerts(),
        QStringList { alertText("KOV_Failed_Get_Settings", "MotionDetect_NoipcORnosupportprivacymasking") });
    EXPECT_EQ(channelShown(pane), kGate);
    // The log was last cleared before the refused save, so this single entry also shows that
    // neither that save nor the choice of kEmpty sent anything.
    EXPECT_EQ(requests(kRecorder), QStringList { "read 23" }) << "the refresh of channel 1 only";
    ASSERT_TRUE(saved(pane));
    EXPECT_EQ(sent<NvrMotionDetectConfig>(NVR_CFG_MOTION_DETECT).back().channel, kGate);
    // The attempts at kDock leave nothing behind: the save goes out as the grid record of kGate
    // alone.
    EXPECT_EQ(countOf(NVR_CFG_MOTION_DETECT1, true), 0);
}

// The area passes from the editor to the pane when Done is clicked, and from the pane to the
// recorder at Save. The test compares the last two steps number by number.
TEST_F(NVRMotionDetectPane, ZonesDrawnInTheEditorOverChannel2ReachTheRecorder)
{
    auto* pane = openMotion();
    ASSERT_TRUE(choose(pane, kDock));
    pane->editDetectionAreaBtn()->click();
    auto* editor
        = qobject_cast<AmbaDetectionAreaEditWindowController*>(pane->detectionAreasEditWindowController());
    // The cast gives null if the pane made another kind of editor for this channel, and the test
    // stops here before using it.
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(kovtest::waitUntil([&] { return editor->isVisible(); }));
    PrivacyCoverEditView* view = editor->privacyCoverEditView();
    // The first zone (the whole picture) goes; a new one is drawn in the top-left quarter.
    const QPointF centre(view->width() / 2.0, view->height() / 2.0);
    // The click selects the zone under it, and the delete button then acts on that selection. Any
    // point would hit a zone that covers the whole picture.
    widgettest::click(view, centre);
    editor->deleteButton()->click();
    // The points are fractions of the view's size, so the drag covers 40% of the width and 50% of
    // the height whatever size the window has.
    const QPointF from(view->width() * 0.2, view->height() * 0.2);
    const QPointF to(view->width() * 0.6, view->height() * 0.7);
    widgettest::drag(view, from, to);
    widgettest::saveArtifact(editor->grab().toImage(), QStringLiteral("nvr-motion-zone-editor-channel-2"));
    editor->doneButton()->click();
    // The config is taken after Done and before Save, as the reference for the stored values.
    const MotionDetectConfig1 drawn = pane->ambaMotionDetectConfig();
    ASSERT_EQ(drawn.valid[0], 1);
    // These bounds keep the comparison below from passing on the old zone, which is 10000 wide.
    // The exact numbers depend on the view's geometry, so only limits are checked.
    ASSERT_GT(drawn.x[0], 0) << "no longer the whole picture";
    ASSERT_GT(drawn.width[0], 0);
    ASSERT_LT(drawn.width[0], 10000);
    ASSERT_TRUE(saved(pane));
    // The recorder keeps its values as text. std::stoi throws when the text holds no number, so a
    // missing key fails the test too.
    const auto stored = [&](const char* key) { return std::stoi(value(NVR_CFG_MOTION_DETECT1, key, kDock)); };
    EXPECT_EQ(stored("x0"), drawn.x[0]);
    EXPECT_EQ(stored("y0"), drawn.y[0]);
    EXPECT_EQ(stored("width0"), drawn.width[0]);
    EXPECT_EQ(stored("height0"), drawn.height[0]);
    EXPECT_EQ(stored("valid0"), 1);
    EXPECT_EQ(value(NVR_CFG_MOTION_DETECT1, "width0", kLane), "10000") << "no other channel written";
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(", ").toStdString();
}

} // namespace
