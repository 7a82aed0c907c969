// The motion detection pane and its two fixed variants over simulated cameras: the
// record, editor and controls each model range uses, the linkage bits, the trigger codes,
// the PC-alarm word's other bits, values no item stands for, the read and write failures,
// and the hand-over through the real area editors.

#include "tests/settings/CameraPaneFixture.h"

#include "settings/camera/AmbaMotionDetectViewController.h"
#include "settings/camera/HsMotionDetectViewController.h"
#include "settings/camera/MotionDetectViewController.h"
#include "settings/camera/editors/AmbaDetectionAreaEditWindowController.h"
#include "settings/camera/editors/AreaEditView.h"
#include "settings/camera/editors/HsDetectionAreaEditWindowController.h"

namespace settingstest {
namespace {

    // Drives the motion detection panes against simulated cameras and checks both ends: what the
    // controls show and what the camera was asked for or now stores. A test opens a pane by class
    // name, sets records on the camera, fetches, changes controls and saves, then compares the log
    // of record codes and the stored values. The pane holds the last good read between fetch and
    // save, so values without a control travel through it unchanged. An area editor changes that
    // held record, which reaches the camera at the next save.
    const char* kMotionSet = R"({ "devices": [
        { "kind": "camera", "name": "M0", "model": 0, "address": "127.0.0.1", "mac": "0012CC000401" },
        { "kind": "camera", "name": "M4000", "model": 4000, "address": "127.0.0.1", "mac": "0012CC000402" },
        { "kind": "camera", "name": "M4001", "model": 4001, "address": "127.0.0.1", "mac": "0012CC000403" },
        { "kind": "camera", "name": "M6000", "model": 6000, "address": "127.0.0.1", "mac": "0012CC000404" },
        { "kind": "camera", "name": "M6001", "model": 6001, "address": "127.0.0.1", "mac": "0012CC000405" },
        { "kind": "camera", "name": "M6200", "model": 6200, "address": "127.0.0.1", "mac": "0012CC000406" },
        { "kind": "camera", "name": "M6203", "model": 6203, "address": "127.0.0.1", "mac": "0012CC000407" }
    ] })";
    // These are positions in the device list above, not model numbers, so reordering or inserting
    // an entry there means changing them and the camera column of the case tables.
    constexpr size_t kModel0 = 0;
    constexpr size_t kGridCamera = 1; // model 4000
    constexpr size_t kRectangleCamera = 2; // model 4001

    using Pane = MotionDetectViewController;
    using Log = std::vector<std::string>;

    class MotionDetectViewControllerTest : public CameraPaneFixture {
    protected:
        std::string deviceSet() const override { return kMotionSet; }

        // The pane is created from the class name, while P only sets the pointer type handed back.
        // That lets the fixed variants be opened by name and still be driven through the base
        // class.
        template <typename P = Pane>
        P* openMotionPane(size_t camera, const char* className = "MotionDetectViewController")
        {
            P* pane = openPane<P>(QString::fromLatin1(className), camera);
            // Requests logged while the pane was being opened are dropped, so a later log holds
            // just what the test itself caused.
            simulated(camera).clearConfigRequests();
            return pane;
        }
        // The motion codes the camera answered, in order, "r" or "w" before each.
        Log requests(size_t camera)
        {
            // Other codes are left out, so an expected log covers these three alone. The text
            // carries the numeric code: a read of NET_CFG_MOTION_DETECT gives "r79", a write of
            // NET_CFG_PC_ALARM_FLAGS gives "w81".
            Log log;
            for (const auto& r : simulated(camera).configRequests()) {
                if (r.code == NET_CFG_MOTION_DETECT || r.code == NET_CFG_MOTION_DETECT1
                    || r.code == NET_CFG_PC_ALARM_FLAGS)
                    log.push_back((r.write ? "w" : "r") + std::to_string(r.code));
            }
            return log;
        }
        // Taken from the camera's stored record and not from the pane, so it shows what a save
        // really delivered.
        std::int32_t word(size_t camera) { return record<std::int32_t>(NET_CFG_PC_ALARM_FLAGS, camera); }
        // isHidden() asks about the widget's own state, whereas isVisible() would also need
        // visible ancestors. Child widgets start out hidden until their parent is shown, so the
        // pane has to be shown before this is asked.
        static bool shown(QWidget* widget) { return !widget->isHidden(); }
    };

    // Walks one camera per row through fetch, save and the edit button. Neighbouring models mark
    // where the choice flips: 4000 uses record 79 with the grid editor and 4001 uses record 80
    // with the rectangle editor, then 6001 goes back to 79. Models 6200 and 6203 also use 79 but
    // leave out code 81, and their PC sound control is hidden to match.
    TEST_F(MotionDetectViewControllerTest, EachModelUsesItsRecordEditorAndControls)
    {
        const Log grid = { "r79", "r81" }, gridSave = { "w79", "w81" };
        const Log zones = { "r80", "r81" }, zonesSave = { "w80", "w81" };
        const struct {
            size_t camera;
            int model;
            Log reads, writes;
            const char* editor; // none for model 0
            bool zone1, pcSound;
        } cases[] = {
            { kModel0, 0, {}, {}, nullptr, true, true },
            { 1, 4000, grid, gridSave, "HsDetectionAreaEditWindowController", true, true },
            { 2, 4001, zones, zonesSave, "AmbaDetectionAreaEditWindowController", false, true },
            { 3, 6000, zones, zonesSave, "AmbaDetectionAreaEditWindowController", false, true },
            { 4, 6001, grid, gridSave, "HsDetectionAreaEditWindowController", true, true },
            { 5, 6200, { "r79" }, { "w79" }, "HsDetectionAreaEditWindowController", true, false },
            { 6, 6203, { "r79" }, { "w79" }, "HsDetectionAreaEditWindowController", true, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.model);
            // Alerts pile up across rows, so without this the one raised for model 0 would fail
            // the empty check of the next model.
            dialogs->shown.clear();
            Pane* pane = openMotionPane(c.camera);
            pane->show();
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(requests(c.camera), c.reads);
            EXPECT_EQ(shown(pane->zone1()), c.zone1);
            EXPECT_EQ(shown(pane->audioAlarmBtn()), c.pcSound);
            EXPECT_FALSE(shown(pane->recordTimeBtn()->parentWidget()));
            EXPECT_TRUE(shown(pane->snapIntervalBtn()->parentWidget()));
            if (c.model == 0)
                EXPECT_EQ(alerts(),
                    QStringList { alertText(
                        "KOV_Failed_Get_Settings", "MotionDetect_NoipcORnosupportprivacymasking") });
            else
                EXPECT_TRUE(dialogs->shown.empty());
            // The reads are dropped here so that the next comparison sees the writes alone. For
            // model 0 that log must stay empty: its save finishes without sending a motion code.
            simulated(c.camera).clearConfigRequests();
            ASSERT_TRUE(saved(pane));
            EXPECT_EQ(requests(c.camera), c.writes);

            pane->editDetectionAreaBtn()->click();
            DetectionAreasEditWindowController* editor = pane->detectionAreasEditWindowController();
            if (!c.editor) {
                EXPECT_EQ(editor, nullptr);
                // Model 0 opens no editor, and the checks below would dereference the null
                // pointer.
                continue;
            }
            ASSERT_NE(editor, nullptr);
            EXPECT_STREQ(editor->metaObject()->className(), c.editor);
            editor->cancelButton()->click();
            // The pane must let go of a cancelled editor at once, since a later press opens a new
            // one only when none is held.
            EXPECT_EQ(pane->detectionAreasEditWindowController(), nullptr);
        }
    }

    // Follows one record from camera to controls and back through two saves. Values that no
    // control can show must survive, while an unknown linkage bit is dropped because linkage is
    // rebuilt from the checkboxes.
    TEST_F(MotionDetectViewControllerTest, LinkageTriggerWordAndValuesWithoutAnItem)
    {
        Pane* pane = openMotionPane(kGridCamera);
        MotionDetectConfig config = record<MotionDetectConfig>(NET_CFG_MOTION_DETECT, kGridCamera);
        config.isEnable = 1;
        // The five boxes cover 0x8F, the four low bits and 0x80. Adding 0x20 gives 0xAF, one bit
        // more than the boxes can express.
        config.linkage = 0x8F | 0x20;
        config.triggerInterval = 3;
        config.sensitivity = 9; // no item
        config.isMovAlarmEnable = 1;
        config.areas[2] = 0x7FF; // a bit above the ten cells
        setRecord(NET_CFG_MOTION_DETECT, config, kGridCamera);
        // 6 is binary 110: bit 0, which the audio checkbox stands for, is clear, and two other
        // bits are set that the pane must carry along.
        setRecord(NET_CFG_PC_ALARM_FLAGS, std::int32_t(6), kGridCamera);
        ASSERT_TRUE(fetched(pane));
        EXPECT_TRUE(pane->enableBtn()->isChecked());
        for (int tag = 0; tag < 5; ++tag)
            EXPECT_TRUE(pane->linkageBox(tag)->isChecked()) << tag;
        // The stored trigger value is a code and not seconds: 3 is shown as "8s", and "15s" is
        // stored as 10 further down.
        EXPECT_EQ(pane->motionTriggerIntervalBtn()->currentText(), QStringLiteral("8s"));
        // An unknown sensitivity leaves the list with no selection. The save must then keep the 9
        // that was read instead of deriving a value from index -1.
        EXPECT_EQ(pane->motionSensitivityBtn()->currentIndex(), -1);
        EXPECT_FALSE(pane->audioAlarmBtn()->isChecked());
        savePicture(pane, QStringLiteral("MotionDetectViewController"));

        // 0x20 has no checkbox and goes as 0; the others as read; "15s" is code 10.
        pane->motionTriggerIntervalBtn()->setCurrentIndex(
            pane->motionTriggerIntervalBtn()->findText(QStringLiteral("15s")));
        pane->audioAlarmBtn()->setChecked(true);
        ASSERT_TRUE(saved(pane));
        auto written = record<MotionDetectConfig>(NET_CFG_MOTION_DETECT, kGridCamera);
        EXPECT_EQ(written.linkage, 0x8F);
        EXPECT_EQ(written.triggerInterval, 10);
        EXPECT_EQ(written.sensitivity, 9);
        EXPECT_EQ(written.isMovAlarmEnable, 1);
        EXPECT_EQ(written.areas[2], 0x7FF);
        // Ticking the box sets bit 0 and leaves the rest, so 6 becomes 7. Unticking it below
        // clears that bit alone and gives 6 again.
        EXPECT_EQ(word(kGridCamera), 7);
        pane->audioAlarmBtn()->setChecked(false);
        // Box 4 stands for 0x80 and not for 0x10, so clearing it turns 0x8F into 0x0F.
        pane->linkageBox(4)->setChecked(false);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(word(kGridCamera), 6);
        EXPECT_EQ(record<MotionDetectConfig>(NET_CFG_MOTION_DETECT, kGridCamera).linkage, 0x0F);
        EXPECT_TRUE(dialogs->shown.empty());
    }

    // Two codes make up one read or save, and a failure in either direction must leave no
    // half-applied state. The first part fails the second read, the last part fails the first
    // write.
    TEST_F(MotionDetectViewControllerTest, ReadAndWriteFailures)
    {
        Pane* pane = openMotionPane(kGridCamera);
        ASSERT_TRUE(fetched(pane));
        // This is a copy, so it stays as the reference while later fetches may alter the pane's
        // own record.
        const MotionDetectConfig before = pane->hsMotionDetectConfig();
        const bool enabled = pane->enableBtn()->isChecked();
        // 79 succeeds, 81 fails: an alert, nothing stored, and Save refused.
        MotionDetectConfig changed = before;
        // The camera's record now differs from what the pane holds. If the pane took over 79
        // before learning that 81 failed, the checkbox and the byte comparison below would show
        // it.
        changed.isEnable = !enabled;
        setRecord(NET_CFG_MOTION_DETECT, changed, kGridCamera);
        simulated(kGridCamera).failConfig(NET_CFG_PC_ALARM_FLAGS, ConfigAccess::Read, NET_RET_FAILED);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        EXPECT_EQ(pane->enableBtn()->isChecked(), enabled);
        EXPECT_EQ(std::memcmp(&pane->hsMotionDetectConfig(), &before, sizeof before), 0);
        simulated(kGridCamera).clearConfigRequests();
        // A true result here means the save call ran its course, not that something was written.
        // The empty log on the next line is what proves the refusal.
        ASSERT_TRUE(saved(pane));
        EXPECT_TRUE(requests(kGridCamera).empty());

        // 79 fails on Save: 81 is not sent.
        simulated(kGridCamera).clearConfigSteering();
        // A complete read is needed first, because after the failed one the pane would refuse the
        // save and no write would be attempted.
        ASSERT_TRUE(fetched(pane));
        simulated(kGridCamera).failConfig(NET_CFG_MOTION_DETECT, ConfigAccess::Write, NET_RET_FAILED);
        simulated(kGridCamera).clearConfigRequests();
        dialogs->shown.clear();
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(requests(kGridCamera), Log { "w79" });
        EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") });
        // The failed save must also release the host's busy state.
        EXPECT_FALSE(host.busy);
    }

    // Covers the editor's whole life: one at a time, cancel discards, done hands over to the pane,
    // save sends to the camera, and closing the pane takes an open editor with it.
    TEST_F(MotionDetectViewControllerTest, EditorHandOverCancelKeepsDoneTakes)
    {
        Pane* pane = openMotionPane(kGridCamera);
        ASSERT_TRUE(fetched(pane));
        pane->show();
        const MotionDetectConfig before = pane->hsMotionDetectConfig();
        const auto toggleCell = [](HsDetectionAreaEditWindowController* editor) {
            AreaEditView* view = editor->areaEditView();
            // With ten columns each cell is a tenth of the width, so 5 percent lands in the middle
            // of the first one.
            const QPointF at(view->width() * 0.05, view->height() * 0.05); // row 0, column 0
            widgettest::press(view, at);
            widgettest::release(view, at);
        };

        pane->editDetectionAreaBtn()->click();
        auto* editor
            = qobject_cast<HsDetectionAreaEditWindowController*>(pane->detectionAreasEditWindowController());
        ASSERT_NE(editor, nullptr);
        pane->editDetectionAreaBtn()->click(); // a second press opens nothing
        EXPECT_EQ(pane->detectionAreasEditWindowController(), editor);
        // Comparing the pointer alone would miss a stray second editor, so the window's children
        // are counted as well.
        EXPECT_EQ(pane->window()->findChildren<HsDetectionAreaEditWindowController*>().size(), 1);
        toggleCell(editor);
        editor->cancelButton()->click();
        EXPECT_EQ(std::memcmp(&pane->hsMotionDetectConfig(), &before, sizeof before), 0);

        pane->editDetectionAreaBtn()->click();
        editor
            = qobject_cast<HsDetectionAreaEditWindowController*>(pane->detectionAreasEditWindowController());
        ASSERT_NE(editor, nullptr);
        toggleCell(editor);
        editor->doneButton()->click();
        EXPECT_EQ(pane->detectionAreasEditWindowController(), nullptr);
        // Row 0, column 0 is bit 0 of areas[0], and the exclusive or holds whether the cell began
        // on or off: 0x3FF would become 0x3FE, and 0 would become 1.
        EXPECT_EQ(pane->hsMotionDetectConfig().areas[0], before.areas[0] ^ 1);
        ASSERT_TRUE(saved(pane));
        EXPECT_EQ(
            record<MotionDetectConfig>(NET_CFG_MOTION_DETECT, kGridCamera).areas[0], before.areas[0] ^ 1);

        // An editor open when the pane goes is closed and released.
        pane->editDetectionAreaBtn()->click();
        // QPointer turns null when its object is destroyed, so it can be tested after the pane is
        // gone, where a plain pointer would dangle.
        QPointer<DetectionAreasEditWindowController> open = pane->detectionAreasEditWindowController();
        ASSERT_TRUE(open);
        panes.clear();
        flushDeletes();
        EXPECT_FALSE(open);
    }

    // Each variant is paired with a camera whose model suits its record. Unlike the general pane's
    // checkbox test, nothing is changed between read and save, so the word must come back whole.
    TEST_F(MotionDetectViewControllerTest, FixedVariantsReadTheirRecordAndKeepTheWord)
    {
        const struct {
            const char* className;
            size_t camera;
            Log reads, writes;
            const char* editor;
        } cases[] = {
            { "HsMotionDetectViewController", kGridCamera, { "r79", "r81" }, { "w79", "w81" },
                "HsDetectionAreaEditWindowController" },
            { "AmbaMotionDetectViewController", kRectangleCamera, { "r80", "r81" }, { "w80", "w81" },
                "AmbaDetectionAreaEditWindowController" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.className);
            Pane* pane = openMotionPane(c.camera, c.className);
            pane->show();
            setRecord(NET_CFG_PC_ALARM_FLAGS, std::int32_t(3), c.camera);
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(requests(c.camera), c.reads);
            // The getter returns the full word, 3, and not just 0 or 1 for its lowest bit.
            EXPECT_EQ(pane->isEnablePCAudioAlarm(), 3);
            // Zeroing the camera's copy after the read makes the later check meaningful: a 3 found
            // there can only have come from the pane's save.
            setRecord(NET_CFG_PC_ALARM_FLAGS, std::int32_t(0), c.camera);
            simulated(c.camera).clearConfigRequests();
            ASSERT_TRUE(saved(pane));
            EXPECT_EQ(requests(c.camera), c.writes);
            EXPECT_EQ(word(c.camera), 3) << "written back as read";
            pane->editDetectionAreaBtn()->click();
            ASSERT_NE(pane->detectionAreasEditWindowController(), nullptr);
            EXPECT_STREQ(pane->detectionAreasEditWindowController()->metaObject()->className(), c.editor);
            pane->detectionAreasEditWindowController()->cancelButton()->click();
            // A failing first code stops the read.
            simulated(c.camera).failConfig(
                c.reads[0] == "r79" ? NET_CFG_MOTION_DETECT : NET_CFG_MOTION_DETECT1, ConfigAccess::Read,
                NET_RET_FAILED);
            simulated(c.camera).clearConfigRequests();
            dialogs->shown.clear();
            ASSERT_TRUE(fetched(pane));
            EXPECT_EQ(requests(c.camera), Log { c.reads[0] });
            EXPECT_EQ(alerts(), QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") });
        }
    }

} // namespace
} // namespace settingstest
