// The image pane over the simulated camera: the read, the live writes a real drag, key,
// wheel, button and popup send (once each, never for a programmatic update), the
// camera's notices, a failing read, failing and slow writes.

#include "tests/settings/ImagePaneFixture.h"

#include "settings/camera/ColorAdjustmentViewController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <set>

namespace settingstest {
namespace {

    // Drives the image pane with real Qt events over a simulated camera and compares what the
    // controls show, which writes reached the camera, and what record it then holds. A test stores
    // records, opens the pane, lets it read, and acts on its controls. Writes run beside the main
    // queue, so a test first awaits liveWritesDone and then the camera's notice, seen in imgParam,
    // before it takes the next step. The list of writes grows through a test, so later
    // expectations repeat the earlier values.
    class ImagePaneTest : public ImagePaneFixture {
    protected:
        // Leaves the read to the caller, so a test can steer a failure or note the untouched
        // controls first. With the request list emptied here, requests() later holds just what the
        // pane asked for.
        ColorAdjustmentViewController* openImagePane(size_t index = kModel4500)
        {
            auto* pane = openPane<ColorAdjustmentViewController>(
                QStringLiteral("ColorAdjustmentViewController"), index);
            EXPECT_TRUE(widgettest::showActive(pane));
            simulated(index).clearConfigRequests(); // the login's reads
            return pane;
        }
        // A camera with brightness 40 and the other records given; the pane has read them.
        ColorAdjustmentViewController* readPane()
        {
            // Five different values, so a slider bound to the wrong field of the record shows up.
            // Brightness is the last field, and the drag and key tests count on from its 40.
            setRecord(NET_CFG_IMAGE_PARAM, ImageParam { 11, 22, 33, 44, 40 });
            // Mirror on and flip off: different values, so the two buttons cannot be swapped
            // unnoticed.
            setRecord(NET_CFG_MIRROR_FLIP, MirrorFlipConfig { 1, 0 });
            setRecord(NET_CFG_POWER_FREQUENCY, PowerFrequency { 1 });
            ColorAdjustmentViewController* pane = openImagePane();
            EXPECT_TRUE(fetched(pane));
            return pane;
        }
        // The centre of the slider's handle when it stands at `value`.
        static QPoint handleAt(QSlider* slider, int value)
        {
            // The style is asked for the geometry because groove margins and handle size depend on
            // it. The option is filled by hand since it must describe the slider at the asked
            // value, not at the one it has now.
            QStyleOptionSlider opt;
            opt.initFrom(slider);
            opt.orientation = slider->orientation();
            opt.minimum = slider->minimum();
            opt.maximum = slider->maximum();
            opt.sliderPosition = value;
            opt.sliderValue = value;
            opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
            return slider->style()
                ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider)
                .center();
        }
        // sendEvent delivers at once, so the slider has already stepped and asked for its write
        // when this returns.
        static void key(QWidget* widget, int k)
        {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
            QApplication::sendEvent(widget, &release);
        }
        // One "value/label" pair for each slider tag, so a label out of step with its slider fails
        // the comparison too. Index 1 is brightness.
        static QStringList shown(ColorAdjustmentViewController* pane)
        {
            QStringList values;
            for (int tag = 0; tag < 5; ++tag)
                values << QStringLiteral("%1/%2")
                              .arg(pane->slider(tag)->value())
                              .arg(pane->valueLabel(tag)->text());
            return values;
        }
    };

    TEST_F(ImagePaneTest, ReadShowsTheRecordsByName)
    {
        ColorAdjustmentViewController* pane = readPane();
        EXPECT_EQ(pane->description(), text("ColorAdjustment_Title"));
        // No option bits, unlike the schedule pane with its Refresh and Save: changes here go out
        // live.
        EXPECT_EQ(pane->option(), 0u);
        // Hue, brightness, contrast, saturation, sharpness from hue, saturation, contrast, sharpness,
        // brightness.
        EXPECT_EQ(shown(pane), (QStringList { "11/11", "40/40", "33/33", "22/22", "44/44" }));
        EXPECT_TRUE(pane->mirrorBtn()->isChecked());
        EXPECT_FALSE(pane->flipBtn()->isChecked());
        EXPECT_EQ(pane->powerFrequencyBtn()->currentData().toInt(), 1);
        // The order counts: 46 is the power frequency, second of the three, so when it fails in a
        // later test 42 is never asked for.
        EXPECT_EQ(requests(kModel4500), (QStringList { "read 27", "read 46", "read 42" }));
        // Filling the sliders, buttons and popup from the records must not look like an operator's
        // change.
        EXPECT_TRUE(writtenCodes(kModel4500).empty());
        EXPECT_TRUE(dialogs->shown.empty());
        savePicture(pane, QStringLiteral("ColorAdjustmentViewController"));
    }

    // Follows brightness from 40 through a drag to 60, a key step to 61 and a wheel step. After
    // each one the write is awaited, then the notice, so that a late notice cannot set the slider
    // back in the middle of the next step.
    TEST_F(ImagePaneTest, ADragSendsOnceAtReleaseAndEveryStepSendsOnce)
    {
        ColorAdjustmentViewController* pane = readPane();
        QSlider* slider = pane->brightnessSlider();
        ASSERT_EQ(slider->value(), 40);

        // Press, moves through 41..60, release: the label shows every value, one write.
        widgettest::press(slider, handleAt(slider, 40));
        std::set<int> labels;
        for (int v = 41; v <= 60; ++v) {
            widgettest::move(slider, handleAt(slider, v), true);
            labels.insert(pane->brightnessTF()->text().toInt());
            EXPECT_EQ(pane->brightnessTF()->text(), QString::number(slider->value()));
        }
        // 41 to 60 are 20 values. A smaller set would mean that a move landed on a neighbour's
        // value or that the label missed one.
        EXPECT_EQ(labels.size(), 20u);
        EXPECT_TRUE(writtenValues(NET_CFG_BRIGHTNESS).empty()) << "nothing is sent while dragging";
        widgettest::release(slider, handleAt(slider, 60));
        ASSERT_TRUE(liveWritesDone());
        EXPECT_EQ(writtenValues(NET_CFG_BRIGHTNESS), (std::vector<int32_t> { 60 }));
        // The write carries one int32 under its own code, yet the camera's full image record must
        // reflect it as well.
        EXPECT_EQ(record<ImageParam>(NET_CFG_IMAGE_PARAM).brightness, 60);

        // The camera's notice of the write comes back to the slider and writes nothing.
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->imgParam().brightness == 60; }));

        // A key step and a wheel step each send the value they reach, once.
        slider->setFocus();
        key(slider, Qt::Key_Right);
        ASSERT_TRUE(liveWritesDone());
        EXPECT_EQ(writtenValues(NET_CFG_BRIGHTNESS), (std::vector<int32_t> { 60, 61 }));
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->imgParam().brightness == 61; }));
        widgettest::wheel(slider, handleAt(slider, 61));
        // How far one wheel notch goes depends on the slider and the platform settings, so the
        // value reached is taken from the slider; the test asks only that it moved.
        const int wheeled = slider->value();
        EXPECT_NE(wheeled, 61);
        ASSERT_TRUE(liveWritesDone());
        EXPECT_EQ(writtenValues(NET_CFG_BRIGHTNESS), (std::vector<int32_t> { 60, 61, wheeled }));
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->imgParam().brightness == wheeled; }));
        flushMainQueue();
        // The three writes are 60, 61 and the wheeled value. The queue is flushed first, so that a
        // notice answered with a write of its own would be counted here as a fourth.
        EXPECT_EQ(writtenCodes(kModel4500).size(), 3u);

        // Mirror, flip and the popup send what the operator chose.
        pane->flipBtn()->click();
        // Qt emits activated only when the user picks an entry, so the signal is raised by hand to
        // stand for that choice.
        pane->powerFrequencyBtn()->activated(0);
        ASSERT_TRUE(liveWritesDone());
        EXPECT_EQ(writtenValues(NET_CFG_FLIP), (std::vector<int32_t> { 1 }));
        EXPECT_EQ(writtenValues(NET_CFG_POWER_FREQUENCY), (std::vector<int32_t> { 0 }));
    }

    // The pane does not guess the defaults: the click sends a single write, and the sliders move
    // when the camera reports its new record.
    TEST_F(ImagePaneTest, TheDefaultsButtonSendsAndTheSlidersFollowOnlyTheNotice)
    {
        ColorAdjustmentViewController* pane = readPane();
        pane->defaultsBtn()->click();
        // Nothing moved by the click itself.
        EXPECT_EQ(shown(pane)[1], "40/40");
        ASSERT_TRUE(liveWritesDone());
        EXPECT_EQ(writtenValues(NET_CFG_IMAGE_DEFAULT), (std::vector<int32_t> { 1 }));
        // Brightness reaching 50 shows that the notice has arrived. All five sliders are filled
        // from that one record, so they can be compared right after it.
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->brightnessSlider()->value() == 50; }));
        EXPECT_EQ(shown(pane), (QStringList { "50/50", "50/50", "50/50", "50/50", "50/50" }));

        // Notices of mirror and flip {0, 3} and of the power frequency change the controls and write nothing.
        sendEvent(NET_EVENT_MIRROR_FLIP, MirrorFlipConfig { 0, 3 });
        sendEvent(NET_EVENT_POWER_FREQUENCY, PowerFrequency { 0 });
        // The read left flip off and the frequency at 1, so both conditions together prove that
        // both notices came in. Flip 3 ticks the button just as 1 would.
        ASSERT_TRUE(kovtest::waitUntil([&] {
            return pane->flipBtn()->isChecked() && pane->powerFrequencyBtn()->currentData().toInt() == 0;
        }));
        EXPECT_FALSE(pane->mirrorBtn()->isChecked());
        flushMainQueue();
        EXPECT_EQ(writtenCodes(kModel4500), (std::vector<int> { NET_CFG_IMAGE_DEFAULT }));
    }

    // Each notice to be ignored carries values other than those shown, so taking one by mistake
    // would change a control. The held slider is then tested with the same record, addressed
    // properly.
    TEST_F(ImagePaneTest, NoticesOfOtherDevicesShortPayloadsAndAHeldSliderAreLeftAlone)
    {
        ColorAdjustmentViewController* pane = readPane();
        const int id = pane->device()->uniqueId;
        const ImageParam dark { 1, 2, 3, 4, 5 };
        postNotice(GatewayNotifications::kImageParamDidChange, id + 1, GatewayNotifications::kImageParam,
            bytesOf(dark));
        // Cut to 16 bytes, the record lacks its end. The device id is right here, so the length
        // alone must rule it out.
        postNotice(GatewayNotifications::kImageParamDidChange, id, GatewayNotifications::kImageParam,
            bytesOf(dark).left(16));
        postNotice(GatewayNotifications::kMirrorFlipDidChange, id, GatewayNotifications::kMirrorFlip,
            bytesOf(MirrorFlipConfig { 0, 1 }).left(4));
        postNotice(GatewayNotifications::kPowerFrequencyDidChange, id + 1, GatewayNotifications::kPwrFreq,
            bytesOf(PowerFrequency { 0 }));
        // The notices come from another thread and may wait on the main queue. Without the flush
        // the comparison could pass before the pane had seen them.
        flushMainQueue();
        EXPECT_EQ(shown(pane), (QStringList { "11/11", "40/40", "33/33", "22/22", "44/44" }));
        EXPECT_TRUE(pane->mirrorBtn()->isChecked());
        EXPECT_EQ(pane->powerFrequencyBtn()->currentData().toInt(), 1);

        // While the operator holds brightness, a notice moves the others only.
        QSlider* slider = pane->brightnessSlider();
        widgettest::press(slider, handleAt(slider, 40));
        ASSERT_TRUE(slider->isSliderDown());
        postNotice(
            GatewayNotifications::kImageParamDidChange, id, GatewayNotifications::kImageParam, bytesOf(dark));
        flushMainQueue();
        EXPECT_EQ(shown(pane), (QStringList { "1/1", "40/40", "3/3", "2/2", "4/4" }));
        // The pane's copy of the record follows the camera even for the held slider: it says 5
        // while the slider still shows 40.
        EXPECT_EQ(pane->imgParam().brightness, 5);
        // Its release sends what it shows.
        widgettest::release(slider, handleAt(slider, 40));
        ASSERT_TRUE(liveWritesDone());
        // The handle was let go where it was pressed, but 40 is still sent, because the last
        // notice said 5 and camera and slider would otherwise disagree.
        EXPECT_EQ(writtenValues(NET_CFG_BRIGHTNESS), (std::vector<int32_t> { 40 }));
    }

    // The pane reads all its records before it touches a control, so a failure in the middle
    // leaves no half-updated mix.
    TEST_F(ImagePaneTest, AFailingReadStopsThereAndChangesNoControl)
    {
        setRecord(NET_CFG_IMAGE_PARAM, ImageParam { 11, 22, 33, 44, 40 });
        simulated(kModel4500).failConfig(NET_CFG_POWER_FREQUENCY, ConfigAccess::Read, -1);
        ColorAdjustmentViewController* pane = openImagePane();
        // Taken before the read: the sliders' starting values, not the 11 to 44 stored in the
        // camera.
        const QStringList before = shown(pane);
        ASSERT_TRUE(fetched(pane));
        EXPECT_EQ(requests(kModel4500), (QStringList { "read 27", "read 46 failed" }));
        EXPECT_EQ(shown(pane), before);
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Get_Settings", "KOV_TimeOut") }));
        // The busy state must end on the failure path too.
        EXPECT_FALSE(host.busy);
    }

    TEST_F(ImagePaneTest, FailedWritesRestoreTheControlsWithOneAlertAndSlowOnesNeverBlock)
    {
        ColorAdjustmentViewController* pane = readPane();
        QSlider* slider = pane->brightnessSlider();

        // A slow write: the main queue keeps running meanwhile.
        simulated(kModel4500)
            .delayConfig(NET_CFG_BRIGHTNESS, ConfigAccess::Write, std::chrono::milliseconds(1500));
        slider->setFocus();
        key(slider, Qt::Key_Right);
        // The key has moved the slider from 40 to 41 and its write is now held up for 1.5 seconds.
        ASSERT_EQ(pane->liveWritesPending(), 1);
        bool fired = false;
        // The timer needs a running main event loop. Had the write blocked it, the timer could
        // fire only after the write, and the pending count would no longer be 1.
        QTimer::singleShot(1, [&] { fired = true; });
        ASSERT_TRUE(kovtest::waitUntil([&] { return fired; }));
        EXPECT_EQ(pane->liveWritesPending(), 1) << "the timer fired while the write still ran";
        ASSERT_TRUE(liveWritesDone());
        // Lifts the delay, so the failing writes below are answered without it.
        simulated(kModel4500).clearConfigSteering();

        // Two failing writes in a row, and a failing mirror: the controls go back to the
        // stored records, one alert.
        ASSERT_TRUE(kovtest::waitUntil([&] { return pane->imgParam().brightness == 41; }));
        // By now the pane's record holds 41, which is the value a failed write has to restore.
        // Steering the failure any earlier could leave 40 there.
        simulated(kModel4500).failConfig(NET_CFG_BRIGHTNESS, ConfigAccess::Write, -1);
        simulated(kModel4500).failConfig(NET_CFG_MIRROR, ConfigAccess::Write, -1);
        key(slider, Qt::Key_Right);
        key(slider, Qt::Key_Right);
        pane->mirrorBtn()->click();
        // The controls run ahead of the camera: two steps from 41 make 43, and mirror, read as on,
        // is off until the failures come back.
        EXPECT_EQ(slider->value(), 43);
        EXPECT_FALSE(pane->mirrorBtn()->isChecked());
        ASSERT_TRUE(liveWritesDone());
        EXPECT_EQ(shown(pane)[1], "41/41");
        EXPECT_TRUE(pane->mirrorBtn()->isChecked());
        // Three writes failed, two of brightness and one of mirror, but the operator is told once.
        EXPECT_EQ(alerts(), (QStringList { alertText("KOV_Failed_Set_Settings", "KOV_TimeOut") }));
        EXPECT_EQ(record<ImageParam>(NET_CFG_IMAGE_PARAM).brightness, 41);
    }

    TEST_F(ImagePaneTest, APaneClosedWithWritesQueuedLetsThemRunAndHearsNoMore)
    {
        ColorAdjustmentViewController* pane = readPane();
        // The delay keeps the brightness write busy long enough for the hue write to queue behind
        // it and for the pane to be destroyed before either has ended.
        simulated(kModel4500)
            .delayConfig(NET_CFG_BRIGHTNESS, ConfigAccess::Write, std::chrono::milliseconds(300));
        simulated(kModel4500).failConfig(NET_CFG_HUE, ConfigAccess::Write, -1);
        QSlider* brightness = pane->brightnessSlider();
        brightness->setFocus();
        key(brightness, Qt::Key_Right);
        pane->slider(ColorAdjustmentViewController::kHue)->setFocus();
        key(pane->slider(ColorAdjustmentViewController::kHue), Qt::Key_Right);
        // The sheet goes while both writes wait on the pane's queue.
        panes.clear();
        // Carries out the deferred deletion now, so the pane is really gone while its writes still
        // run.
        flushDeletes();
        ASSERT_TRUE(liveWritesDone());
        // Gives the results of both writes the chance to reach the main queue, where a callback
        // into the deleted pane would surface.
        flushMainQueue();
        EXPECT_EQ(writtenValues(NET_CFG_BRIGHTNESS), (std::vector<int32_t> { 41 }));
        EXPECT_EQ(record<ImageParam>(NET_CFG_IMAGE_PARAM).brightness, 41);
        // The failed write of a pane that went shows nothing.
        EXPECT_TRUE(dialogs->shown.empty());
    }

} // namespace
} // namespace settingstest
