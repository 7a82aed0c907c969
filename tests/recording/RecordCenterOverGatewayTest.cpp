// Recording control over the real gateway, device library and a simulated camera
// in this process: a manual recording becomes a recording file of the camera's
// H.264 stream, and the camera's alarm starts alarm recording through the alarm
// linkage.

#include "tests/recording/RecordCenterFixture.h"
#include "tests/sdk/SimulatorFixture.h"

#include "libplay/alarm/AlarmSound.h"
#include "libplay/alarm/KOVAlarmController.h"
#include "libplay/recording/DispatchCenterStreamSource.h"

#include "gateway/DeviceNode.h"
#include "gateway/DispatchCenter.h"
#include "gateway/GatewayClock.h"
#include "gateway/TarvexApi.h"

using namespace rectest;

namespace {

class RecordCenterOverGatewayTest : public kovtest::SimulatorFixture {
protected:
    void SetUp() override
    {
        // The simulator has to be up first, because the camera's port is read from it below.
        SimulatorFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(db().openAtPath(m_folder.path() + QStringLiteral("/kov.db")));
        KOVRecordSetting settings(settingsPath());
        settings.setRecordingPathName(m_folder.path() + QStringLiteral("/rec"));
        // Written out before the centre is built, since the centre is handed only the path of this
        // file.
        settings.archive();
        // The id -1 marks a device not yet stored. The lines after the insert read uniqueId from
        // this same object, so they depend on the insert having set it.
        camera = std::make_shared<CDevice>(-1, QStringLiteral("Cam"), DeviceTypeIPC,
            QStringLiteral("127.0.0.1"), device(kPtzCamera).port(), QStringLiteral("admin"), QString(), 554,
            QStringLiteral("001201000001"), QString(), 0, 1, nullptr);
        ASSERT_GT(db().insertDeviceWithChannels(camera), 0);
        ch = db().fetchChannelIdWithDeviceId(camera->uniqueId, 0);
        // An empty recording plan keeps scheduled recording from adding files, which the expected
        // counts of one and two rely on. The full-day alarm plan on all seven days lets the alarm
        // through whenever the test runs.
        for (int day = 0; day < 7; ++day) {
            db().updateScheduledData(0, ch, day, QStringLiteral("t_rec_plan"));
            db().updateScheduledData(ScheduledTask::kFullDay, ch, day, QStringLiteral("t_alarm_plan"));
        }
        // Without this link a raised alarm would not lead to a recording start.
        ASSERT_TRUE(db().updateAlarmLink(AlarmLinkRecord, 0, ch));

        gateway = std::make_unique<DispatchCenter>(TarvexApi::real(), GatewayClock::system());
        streams = std::make_unique<DispatchCenterStreamSource>(*gateway);
        centre = std::make_unique<RecordCenter>(quietEnvironment(streams.get(), &db(), settingsPath()));
    }
    void TearDown() override
    {
        // The centre holds a pointer to the stream source, which holds a reference to the gateway,
        // so each user goes before what it uses. The database is disconnected only after the
        // centre is gone.
        centre.reset();
        streams.reset();
        gateway.reset();
        db().disconnect();
        SimulatorFixture::TearDown();
    }

    static KOVDatabase& db() { return KOVDatabase::sharedKOVDatabase(); }
    QString settingsPath() const { return m_folder.path() + QStringLiteral("/kov.ini"); }
    QString root() const { return RecordFilePaths::rootFolder(m_folder.path() + QStringLiteral("/rec")); }
    // Waits until the work already queued for the device has run, by putting an empty block behind
    // it. A device the gateway has no node for has nothing to wait for.
    void drainDevice()
    {
        if (const auto node = gateway->findNode(camera->uniqueId))
            node->queue().sync([] {});
    }
    // The camera's stream runs and frames reach the centre.
    void waitForFrames(FrameCount& count, int frames)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_TRUE(kovtest::eventually([&] { return count.frames.load() >= frames; }));
    }

    // Declared before the other members, so it is destroyed after them and the folder is removed
    // last.
    QTemporaryDir m_folder;
    std::shared_ptr<CDevice> camera;
    int ch = -1;
    std::unique_ptr<DispatchCenter> gateway;
    std::unique_ptr<DispatchCenterStreamSource> streams;
    std::unique_ptr<RecordCenter> centre;
};

TEST_F(RecordCenterOverGatewayTest, ManualRecordingOfASimulatedCameraGivesAFileOfItsStream)
{
    gateway->testOnlineUseDevice(camera.get());
    drainDevice();
    FrameCount count(ch);
    streams->addObserver(&count);
    centre->switchRecordingState(true, ch, RecordTypeManual, &DispatchQueue::global());
    ASSERT_TRUE(
        kovtest::eventually([&] { return centre->queryStateWithChannelId(ch, RecordTypeManual) == 1; }));
    // Stopping sooner could leave a recording with no video to check.
    waitForFrames(count, 10);
    centre->switchRecordingState(false, ch, RecordTypeManual);
    // The observer lives on the test's stack and must be taken off before it goes out of scope.
    streams->removeObserver(&count);
    EXPECT_TRUE(kovtest::eventually([&] { return device(kPtzCamera).streamCount() == 0; }));

    const QStringList files = filesEndingWith(root(), QStringLiteral(".kov"));
    ASSERT_EQ(files.size(), 1);
    const auto blocks = readBlocks(files.front());
    ASSERT_FALSE(blocks.empty());
    int video = 0;
    for (const auto& block : blocks) {
        // The start code check below applies to video payloads only.
        if (block.type != FILE_FRAME_VIDEO)
            continue;
        ++video;
        ASSERT_GE(block.payload.size(), 4);
        // The explicit length 4 is needed: without it the constructor would stop at the first zero
        // byte and give an empty array.
        EXPECT_EQ(block.payload.left(4), QByteArray("\0\0\0\1", 4)); // Annex B start code
    }
    // Keeps the loop above from passing merely because it met no video block.
    EXPECT_GT(video, 0);
}

TEST_F(RecordCenterOverGatewayTest, TheCamerasAlarmStartsAlarmRecording)
{
    KOVAlarmController::Environment environment;
    environment.recordCenter = centre.get();
    environment.database = &db();
    environment.loadRing = [] { return nullptr; };
    // A local of the test, so it is destroyed before TearDown releases the centre it points to.
    KOVAlarmController alarms(environment);

    // Events reach the gateway while a login is open: the camera streams for a manual recording.
    gateway->testOnlineUseDevice(camera.get());
    drainDevice();
    centre->switchRecordingState(true, ch, RecordTypeManual, &DispatchQueue::global());
    ASSERT_TRUE(
        kovtest::eventually([&] { return centre->queryStateWithChannelId(ch, RecordTypeManual) == 1; }));
    device(kPtzCamera).raiseAlarm(0);
    EXPECT_TRUE(
        kovtest::eventually([&] { return centre->queryStateWithChannelId(ch, RecordTypeAlarm) == 1; }));
    EXPECT_EQ(device(kPtzCamera).streamCount(), 1); // both kinds share the one stream
    // A fresh counter starts at zero after the alarm recording has begun, so these five frames are
    // ones that the alarm's file can receive too.
    FrameCount count(ch);
    streams->addObserver(&count);
    waitForFrames(count, 5);
    streams->removeObserver(&count);

    // Neither kind is switched off by hand; shutdown has to close both files, one for each kind,
    // and give the stream back.
    centre->shutdown();
    EXPECT_TRUE(kovtest::eventually([&] { return device(kPtzCamera).streamCount() == 0; }));
    const QStringList files = filesEndingWith(root(), QStringLiteral(".kov"));
    EXPECT_EQ(files.size(), 2);
    EXPECT_TRUE(filesEndingWith(root(), QStringLiteral("PlaceHolder")).isEmpty());
}

} // namespace
