// Alarm linkage: alarms inside armed half-hours give the sound, the snapshot
// notice and alarm recording as the channel's link bits say; alarm ends switch
// alarm recording off; one device's alarms are handled in arrival order.

#include "tests/recording/RecordCenterFixture.h"

#include "libplay/alarm/AlarmSound.h"
#include "libplay/alarm/KOVAlarmController.h"

#include <QFile>

using namespace rectest;

namespace {

// Runs a controller over the fixture's record centre, database and hand-set clock, with a counter
// in place of the audio output. A test sets the time and the link bits, posts an alarm and
// compares what the reactions left behind: `plays`, `snaps` and the stream requests. Notifications
// name a device and a channel index, while plans, links, snapshot notices and record states use
// the database id in `ch`.
class AlarmControllerTest : public RecordingFixture {
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        camera = addDevice(QStringLiteral("Door"), 1);
        ch = channelId(camera, 0);
        // Mondays 09:00 to 10:00 armed.
        ASSERT_TRUE(db().updateScheduledData(halfHours(18, 20), ch, 1, QStringLiteral("t_alarm_plan")));
        KOVAlarmController::Environment environment;
        environment.recordCenter = &centre();
        environment.database = &db();
        environment.now = clock.function();
        environment.loadRing = [this] {
            ++ringLoads;
            return AlarmSound::load(
                AlarmSound::resourcePath(),
                [this](const QString&) {
                    ++plays;
                    return true;
                },
                [this] { return soundTime; });
        };
        controller = std::make_unique<KOVAlarmController>(environment);
    }
    void TearDown() override
    {
        // The controller was given plain pointers to the centre and the database, which the base
        // class takes down next. Its sound also uses `plays` and `soundTime`, members declared
        // after it and so destroyed before it.
        controller.reset();
        RecordingFixture::TearDown();
    }

    void at(int hour, int minute)
    {
        // 2 March 2026 is a Monday, the weekday the plan is armed for, so the time of day alone
        // decides whether an alarm falls into the span.
        clock.set(QDateTime(QDate(2026, 3, 2), QTime(hour, minute), Qt::LocalTime));
    }
    void link(std::uint64_t bits) { ASSERT_TRUE(db().updateAlarmLink(bits, 0, ch)); }
    // An alarm notification as the gateway posts it; waits until it was handled.
    void alarm(bool state, int channelIndex = 0)
    {
        post(kAlarmStateDidChangeNotification,
            { { QString::fromLatin1(kDeviceIdKey), camera->uniqueId },
                { QString::fromLatin1(kChannelIdKey), channelIndex },
                { QString::fromLatin1(kAlarmStateKey), state } });
        // The empty block returns after the work queued before it, so the results can be checked
        // at once. This relies on the queue running its blocks one after another.
        controller->queue().sync([] {});
    }

    std::shared_ptr<CDevice> camera;
    int ch = -1;
    std::unique_ptr<KOVAlarmController> controller;
    std::atomic<int> plays { 0 };
    std::atomic<int> ringLoads { 0 };
    // The sound's own clock, apart from `clock`: a test moves it to let a sound end without
    // waiting.
    std::chrono::steady_clock::time_point soundTime {};
    std::vector<int> snaps;
    NotificationObserver snapObserver { QString::fromLatin1(kKovAlarmSnapNotification), nullptr,
        [this](const Notification& n) {
            snaps.push_back(n.userInfo.value(QString::fromLatin1(kAlarmChannelIdKey)).toInt());
        } };
};

TEST_F(AlarmControllerTest, AlarmStartsReactAsTheLinkBitsSayInsideArmedSpans)
{
    struct Case {
        const char* name;
        int hour, minute;
        std::uint64_t bits;
        int plays, snaps, recordRequests;
    };
    // halfHours(18, 20) sets bits 18 and 19, 09:00 to 09:30 and 09:30 to 10:00. 10:00 itself
    // belongs to half-hour 20, which is not armed, yet must react as the end of the span. 0x7
    // joins recording, sound (0x2) and snapshot (0x4).
    const Case cases[] = {
        { "all reactions at 09:15", 9, 15, 0x7, 1, 1, 1 },
        { "span end included at 10:00", 10, 0, 0x7, 1, 1, 1 },
        { "outside the span at 10:15", 10, 15, 0x7, 0, 0, 0 },
        { "sound only", 9, 15, 0x2, 1, 0, 0 },
        { "snapshot only", 9, 15, 0x4, 0, 1, 0 },
        { "show video alone does nothing", 9, 15, 0x8, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plays = 0;
        snaps.clear();
        streams.startCount = 0;
        soundTime += std::chrono::hours(1); // the previous sound has ended
        at(c.hour, c.minute);
        link(c.bits);
        alarm(true);
        EXPECT_EQ(plays.load(), c.plays);
        EXPECT_EQ(int(snaps.size()), c.snaps);
        if (!snaps.empty()) {
            EXPECT_EQ(snaps.front(), ch);
        }
        EXPECT_EQ(streams.startCount, c.recordRequests);
        // The alarm end and the failed answers leave no recording and no pending start behind for
        // the next case.
        alarm(false);
        streams.answerAll(false);
    }
}

TEST_F(AlarmControllerTest, ASoundStillPlayingIsNotRestarted)
{
    link(AlarmLinkSound);
    at(9, 15);
    alarm(true);
    alarm(true);
    EXPECT_EQ(plays.load(), 1);
    ASSERT_TRUE(controller->ring());
    // Moving on by exactly the duration is enough: the sound counts as ended at that moment, not
    // after it.
    soundTime += controller->ring()->duration();
    alarm(true);
    EXPECT_EQ(plays.load(), 2);
}

TEST_F(AlarmControllerTest, AlarmEndSwitchesAlarmRecordingOffOutsideTheSpan)
{
    link(AlarmLinkRecord);
    at(9, 55);
    alarm(true);
    ASSERT_TRUE(streams.answerNext(true));
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeAlarm), 1);
    // The plan ends at 10:00, so an alarm end at 10:05 must work regardless of it; otherwise the
    // recording begun at 09:55 would go on.
    at(10, 5);
    alarm(false);
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeAlarm), 0);
    EXPECT_EQ(streams.stopCount(), 1u);
}

TEST_F(AlarmControllerTest, StartAndEndOfOneAlarmAreHandledInArrivalOrder)
{
    link(AlarmLinkRecord);
    at(9, 15);
    // Both arrive before either is handled: the end finds the start pending and cancels it.
    controller->queue().async([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    for (bool state : { true, false })
        post(kAlarmStateDidChangeNotification,
            { { QString::fromLatin1(kDeviceIdKey), camera->uniqueId },
                { QString::fromLatin1(kChannelIdKey), 0 }, { QString::fromLatin1(kAlarmStateKey), state } });
    controller->queue().sync([] {});
    // The stream was requested before the end arrived, and this answer grants it late. Recording
    // must stay off and the granted stream must be handed back, hence one stop.
    ASSERT_TRUE(streams.answerNext(true));
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeAlarm), 0);
    EXPECT_EQ(streams.stopCount(), 1u);
}

TEST_F(AlarmControllerTest, AlarmsOfChannelsWithoutARowOrALinkCauseNothing)
{
    link(0x7);
    at(9, 15);
    alarm(true, 5); // the camera has no channel 5
    const auto recorder = addDevice(QStringLiteral("NVR"), 2);
    // An armed plan without link bits: the plan by itself must set nothing off.
    ASSERT_TRUE(db().updateScheduledData(
        halfHours(18, 20), channelId(recorder, 1), 1, QStringLiteral("t_alarm_plan")));
    post(kAlarmStateDidChangeNotification,
        { { QString::fromLatin1(kDeviceIdKey), recorder->uniqueId },
            { QString::fromLatin1(kChannelIdKey), 1 },
            { QString::fromLatin1(kAlarmStateKey), true } }); // linked to nothing
    controller->queue().sync([] {});
    EXPECT_EQ(plays.load(), 0);
    EXPECT_TRUE(snaps.empty());
    EXPECT_EQ(streams.startCount, 0);
}

TEST_F(AlarmControllerTest, TheAlarmSoundComesFromTheResourceAndIsRetriedWhenMissing)
{
    const auto sound = AlarmSound::load(AlarmSound::resourcePath());
    ASSERT_TRUE(sound);
    EXPECT_GT(sound->duration().count(), 100);
    EXPECT_LT(sound->duration().count(), 5000);

    EXPECT_FALSE(AlarmSound::load(m_folder.path() + QStringLiteral("/missing.wav")));
    const QString notWav = m_folder.path() + QStringLiteral("/bad.wav");
    QFile file(notWav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The 20 bytes are RIFF, a size, WAVE, data and a size, four each. Both sizes claim 0x7FFFFFFF
    // bytes, but the file ends here and has no format chunk.
    file.write("RIFF\xff\xff\xff\x7fWAVEdata\xff\xff\xff\x7f", 20);
    file.close();
    EXPECT_FALSE(AlarmSound::load(notWav));

    KOVAlarmController::Environment environment;
    environment.recordCenter = &centre();
    environment.database = &db();
    int loads = 0;
    // The first load fails, later ones succeed. A null result is not kept, so the second ring()
    // loads again; the sound is kept, so the third does not: two loads for three calls.
    environment.loadRing = [&] {
        ++loads;
        return loads < 2 ? nullptr
                         : AlarmSound::load(AlarmSound::resourcePath(), [](const QString&) { return true; });
    };
    KOVAlarmController other(environment);
    EXPECT_EQ(other.ring(), nullptr);
    EXPECT_NE(other.ring(), nullptr);
    EXPECT_NE(other.ring(), nullptr);
    EXPECT_EQ(loads, 2);
}

} // namespace
