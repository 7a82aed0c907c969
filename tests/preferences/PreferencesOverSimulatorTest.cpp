// What the plan scenes save, acted on by the real alarm linkage and recording
// control over the gateway, the device library and a simulated camera in this process.

#include "tests/preferences/PreferenceFixture.h"

#include "admin/SystemSetting/PreferencePanel/AlarmSettingViewController.h"
#include "admin/SystemSetting/PreferencePanel/RecordScheduleViewController.h"
#include "core/TimePickerView/TimePickerView.h"
#include "core/model/RecordTypeMask.h"
#include "gateway/DeviceNode.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayClock.h"
#include "gateway/TarvexApi.h"
#include "libplay/alarm/AlarmSound.h"
#include "libplay/alarm/KOVAlarmController.h"
#include "libplay/recording/DispatchCenterStreamSource.h"
#include "libplay/recording/RecordCenter.h"
#include "libplay/recording/file/RecordFilePaths.h"
#include "platform/dispatch/DispatchQueue.h"
#include "tests/recording/RecordCenterFixture.h"
#include "tests/sdk/SimulatorFixture.h"

#include <future>

namespace preftest {
namespace {

    // This fixture joins the real gateway, stream source, record centre and alarm controller to a
    // simulated camera, so a plan saved in a scene can be followed to the device and the disk.
    // SetUp stores the recording folder and the camera first, then builds gateway, streams and
    // centre, each used by the next. The tests press saveScheduled in a scene, then raise an alarm
    // or run a plan scan and watch the result.
    class PreferencesOverSimulatorTest : public PreferenceTestOn<kovtest::SimulatorFixture> {
    protected:
        void SetUp() override
        {
            PreferenceTestOn::SetUp();
            // A fatal failure in the base SetUp only returns from that function, so it has to be
            // checked here before settingsPath() and db() are used.
            if (HasFatalFailure())
                return;
            // The folder is archived before the record centre is given the same settings path
            // further down.
            KOVRecordSetting setting(settingsPath());
            setting.setRecordingPathName(recordingFolder());
            ASSERT_TRUE(setting.archive());
            // The id starts at -1. After the insert, uniqueId is used to look up the channel and
            // the gateway node, so the insert has to come first.
            camera = std::make_shared<CDevice>(-1, QStringLiteral("Cam"), DeviceTypeIPC,
                QStringLiteral("127.0.0.1"), device(kPtzCamera).port(), QStringLiteral("admin"), QString(),
                554, QStringLiteral("001201000001"), QString(), 0, 1, nullptr);
            ASSERT_GT(db().insertDeviceWithChannels(camera), 0);
            ch = db().fetchChannelIdWithDeviceId(camera->uniqueId, 0);

            gateway = std::make_unique<DispatchCenter>(TarvexApi::real(), GatewayClock::system());
            streams = std::make_unique<DispatchCenterStreamSource>(*gateway);
            centre = std::make_unique<RecordCenter>(
                rectest::quietEnvironment(streams.get(), &db(), settingsPath()));
        }
        void TearDown() override
        {
            // Taken down in the reverse of the build order, because each object holds a pointer or
            // reference to one built before it. The null checks matter because googletest runs
            // TearDown even when SetUp stopped half way.
            alarms.reset();
            if (centre)
                centre->shutdown();
            centre.reset();
            streams.reset();
            if (gateway)
                gateway->cleanUp();
            gateway.reset();
            PreferenceTestOn::TearDown();
        }

        static QString recordingFolder()
        {
            return kovtest::homeDir() + QStringLiteral("/Videos/over-simulator");
        }
        // Waits for what the camera's queue has to do.
        void drainDevice()
        {
            // An empty task run with sync returns once the tasks queued ahead of it are done. With
            // no node for the camera there is nothing to wait for.
            if (const auto node = gateway->findNode(camera->uniqueId))
                node->queue().sync([] {});
        }

        std::shared_ptr<CDevice> camera;
        int ch = -1;
        std::unique_ptr<DispatchCenter> gateway;
        std::unique_ptr<DispatchCenterStreamSource> streams;
        std::unique_ptr<RecordCenter> centre;
        std::unique_ptr<KOVAlarmController> alarms;
    };

    TEST_F(PreferencesOverSimulatorTest, AlarmSettingsArmACameraWhoseAlarmSoundsAndAsksForASnapshot)
    {
        std::atomic<int> plays { 0 };
        KOVAlarmController::Environment environment;
        environment.recordCenter = centre.get();
        environment.database = &db();
        // The ring is loaded from its real resource, but the play function only counts and reports
        // success, so a test can count rings without sound.
        environment.loadRing = [&plays] {
            return AlarmSound::load(AlarmSound::resourcePath(), [&plays](const QString&) {
                ++plays;
                return true;
            });
        };
        alarms = std::make_unique<KOVAlarmController>(environment);

        auto* scene = enter<AlarmSettingViewController>(QStringLiteral("AlarmSettingViewController"));
        ASSERT_NE(scene, nullptr);
        scene->alarmTPV()->setState(true); // every half hour of every day
        scene->setAlarmRing(true);
        scene->setAlarmSnap(true);
        press("saveScheduled");
        ASSERT_TRUE(dialogs->shown.empty());

        // The camera's events reach the gateway while a login is open.
        std::promise<bool> begun;
        // The answer comes on a global queue. The promise carries it back, and get() blocks the
        // test until the login has succeeded or failed.
        gateway->beginConfigDevice(
            camera.get(), DispatchQueue::global(), [&begun](bool ok) { begun.set_value(ok); });
        ASSERT_TRUE(begun.get_future().get());
        // The log has to exist before the alarm is raised, or a quick notification would be
        // missed.
        NotificationLog snaps(kKovAlarmSnapNotification);
        device(kPtzCamera).raiseAlarm(0);
        ASSERT_TRUE(kovtest::eventually([&] { return snaps.count() > 0; }));
        EXPECT_EQ(snaps.seen().front().userInfo.value(QString::fromLatin1(kAlarmChannelIdKey)).toInt(), ch);
        EXPECT_TRUE(kovtest::eventually([&] { return plays.load() == 1; }));
        // Empties the controller's queue first, so the zero below is read after the alarm was
        // handled and not before.
        alarms->queue().sync([] {});
        EXPECT_EQ(centre->queryStateWithChannelId(ch, RecordTypeAlarm), 0); // alarm recording was left off
    }

    TEST_F(PreferencesOverSimulatorTest, APlanSavedOffForNowEndsScheduledRecordingAtTheNextScan)
    {
        // A stored channel records at every half hour of a device that is online.
        gateway->testOnlineUseDevice(camera.get());
        // The online test runs on the device's queue; the scan must not start before it has
        // finished.
        drainDevice();
        centre->runPlanScan();
        ASSERT_TRUE(kovtest::eventually(
            [&] { return centre->queryStateWithChannelId(ch, RecordTypeScheduled) == 1; }));
        EXPECT_TRUE(kovtest::eventually([&] { return device(kPtzCamera).streamCount() == 1; }));
        rectest::FrameCount count(ch);
        streams->addObserver(&count);
        // Ten frames prove that media really flows, and give the recording something to write
        // before the plan is cleared.
        ASSERT_TRUE(kovtest::eventually([&] { return count.frames.load() >= 10; }));
        // The counter is a local object, so it must be unregistered before it goes out of scope.
        streams->removeObserver(&count);

        auto* scene = enter<RecordScheduleViewController>(QStringLiteral("RecordScheduleViewController"));
        ASSERT_NE(scene, nullptr);
        scene->recordTPV()->setState(false);
        press("saveScheduled");
        ASSERT_TRUE(dialogs->shown.empty());
        EXPECT_EQ(centre->queryStateWithChannelId(ch, RecordTypeScheduled), 1); // until the next scan

        centre->runPlanScan();
        EXPECT_EQ(centre->queryStateWithChannelId(ch, RecordTypeScheduled), 0);
        drainDevice();
        EXPECT_TRUE(kovtest::eventually([&] { return device(kPtzCamera).streamCount() == 0; }));
        // One file shows that the recording was written as a single piece and that the second scan
        // did not start another.
        EXPECT_EQ(
            rectest::filesEndingWith(RecordFilePaths::rootFolder(recordingFolder()), QStringLiteral(".kov"))
                .size(),
            1);
    }

} // namespace
} // namespace preftest
