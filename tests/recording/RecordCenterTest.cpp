// Recording control: each kind's start, pending cancel and stop; the plan scan
// at span edges with a moved clock; the frame path; connection, reload, removal
// and shutdown; loop recording's choice of files and the disk-full notice.

#include "tests/recording/RecordCenterFixture.h"
#include "tests/recording/RecordFileFixture.h"

#include "core/model/DatabaseOperation.h"

#include <QFile>
#include <QFileInfo>

#include <thread>

using namespace rectest;

namespace {

// Drives a RecordCenter with a fake stream source, a movable clock and a settable disk usage, so
// that a test decides when and how a start is answered. Switching a kind on leaves it pending
// until answerNext() or answerAll() replies; a successful answer carries one stream reference, and
// giving it back shows up in streams.stops. Database and settings changes reach the centre through
// posted notifications, so tests write the change first and post afterwards. The second fixture,
// LoopRecordingTest, puts files of chosen names and sizes on disk and checks which ones survive
// loop recording and when the disk-full notice appears.
class RecordCenterTest : public RecordingFixture {
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        camera = addDevice(QStringLiteral("Door"), 1);
        ch = channelId(camera, 0);
    }

    // Switches the kind on and answers the start.
    void record(int channelId, unsigned kind)
    {
        centre().switchRecordingState(true, channelId, kind);
        // answerNext() returns false when no start is waiting, which ends the helper here. It
        // replies to the next pending start, so call record() only while no other start is
        // pending.
        ASSERT_TRUE(streams.answerNext(true));
        ASSERT_EQ(centre().queryStateWithChannelId(channelId, kind), 1);
    }
    // Each bit of the plan stands for one half hour of the given weekday, where 1 is Monday.
    void armRecordingPlan(int channelId, int weekday, std::int64_t bits)
    {
        ASSERT_TRUE(db().updateScheduledData(bits, channelId, weekday, QStringLiteral("t_rec_plan")));
    }

    std::shared_ptr<CDevice> camera;
    // The channel's database id, which the centre's methods take. The stream source is addressed
    // by device id and channel index instead, and that index is 0 for this camera.
    int ch = -1;
    StateNotices stateNotices;
};

TEST_F(RecordCenterTest, ManualStartRequestsTheStreamOnceAndRecordsAfterTheAnswer)
{
    centre().switchRecordingState(true, ch, RecordTypeManual);
    // A repeated switch-on while the first is pending must not ask for a second stream, or one
    // reference would be left over at the stop.
    centre().switchRecordingState(true, ch, RecordTypeManual);
    EXPECT_EQ(streams.startCount, 1);
    // The state is 0 for off, 1 for recording and 2 for a start that still waits for its answer.
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeManual), 2);
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeAll), 0); // pending is never told for all kinds
    // Observers hear of the recording itself, not of the request: one notice after the answer and
    // a second after the stop.
    EXPECT_EQ(stateNotices.countFor(ch), 0);

    ASSERT_TRUE(streams.answerNext(true));
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeManual), 1);
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeAll), 1);
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeScheduled), 0);
    EXPECT_EQ(stateNotices.countFor(ch), 1);
    EXPECT_EQ(streams.pending.size(), 0u);

    centre().switchRecordingState(false, ch, RecordTypeManual);
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeManual), 0);
    ASSERT_EQ(streams.stopCount(), 1u);
    EXPECT_EQ(streams.stops[0].deviceId, camera->uniqueId);
    EXPECT_EQ(streams.stops[0].channel, 0);
    EXPECT_EQ(stateNotices.countFor(ch), 2);
}

TEST_F(RecordCenterTest, SwitchingOffAPendingStartCancelsIt)
{
    struct Case {
        bool answer;
        std::size_t expectedStops; // a successful answer's reference is given back
    };
    for (const Case c : { Case { true, 1 }, Case { false, 0 } }) {
        SCOPED_TRACE(c.answer);
        // The previous round ends with a real stop, which would otherwise be counted in this one.
        streams.stops.clear();
        centre().switchRecordingState(true, ch, RecordTypeManual);
        centre().switchRecordingState(false, ch, RecordTypeManual);
        // The cancel is only noted. The kind stays pending until the answer arrives, because only
        // then is it known whether there is a reference to give back.
        EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeManual), 2);
        ASSERT_TRUE(streams.answerNext(c.answer));
        // A successful answer has opened the stream, so the cancelled start returns it with one
        // stop. A failed answer opened nothing, and a stop would then take away a reference that
        // was never held.
        EXPECT_EQ(streams.stopCount(), c.expectedStops);
        EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeManual), 0);
        EXPECT_FALSE(centre().recorderForChannel(ch)->isRecording(RecordTypeAll));
        // The cancel is used up: the next start records.
        record(ch, RecordTypeManual);
        centre().switchRecordingState(false, ch, RecordTypeManual);
    }
}

TEST_F(RecordCenterTest, SwitchingOnAgainWhilePendingWithdrawsTheCancel)
{
    // An alarm that ends and starts again while its stream is being opened.
    centre().switchRecordingState(true, ch, RecordTypeAlarm);
    centre().switchRecordingState(false, ch, RecordTypeAlarm);
    centre().switchRecordingState(true, ch, RecordTypeAlarm);
    // The request already under way serves the renewed start, so no second one is sent.
    EXPECT_EQ(streams.startCount, 1);
    ASSERT_TRUE(streams.answerNext(true));
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeAlarm), 1);
    // Had the cancel still been in force, the answer would have been given back at once and this
    // count would be 1.
    EXPECT_EQ(streams.stopCount(), 0u);
    centre().switchRecordingState(false, ch, RecordTypeAlarm);
    EXPECT_EQ(streams.stopCount(), 1u);
}

TEST_F(RecordCenterTest, StartsTheGatewayRefusesOrCannotTakeLeaveNothingPending)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int channelId;
    };
    // Four channels, so index 3 is the last valid one until the second case lowers the count.
    const auto recorder = addDevice(QStringLiteral("NVR"), 4);
    const int nvrChannel = channelId(recorder, 3);
    const Case cases[] = {
        { "refused by the gateway", [this] { streams.refuseAtOnce = true; }, ch },
        { "index beyond the device's channels",
            [&] {
                // The first case left refusal on. It has to be off here, or the start would fail
                // for that reason and not for the index.
                streams.refuseAtOnce = false;
                auto device
                    = db().fetchDeviceWithEntity(QStringLiteral("id"), QString::number(recorder->uniqueId));
                ASSERT_TRUE(device);
                // With a count of 2 the valid indexes are 0 and 1, so the channel with index 3
                // lies outside.
                device->channelCount = 2;
                ASSERT_TRUE(db().updateDevice(*device));
                // The centre works from the channel information it has loaded, so the changed
                // count takes effect with this call.
                centre().loadChannelInfo();
            },
            nvrChannel },
        { "negative id", [] {}, -1 },
        { "unknown channel", [] {}, 9999 },
    };
    // The cases run in order and share the fake source and the database; what one prepares stays
    // in force for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        centre().switchRecordingState(true, c.channelId, RecordTypeAlarm);
        EXPECT_EQ(streams.pendingCount(), 0u);
        EXPECT_EQ(centre().queryStateWithChannelId(c.channelId, RecordTypeAlarm), 0);
    }
    // The source counts accepted starts only, so even the start it refused leaves the total at 0.
    EXPECT_EQ(streams.startCount, 0);
}

TEST_F(RecordCenterTest, PlanScanFollowsTheArmedHalfHoursWithTheirEndsIncluded)
{
    // Half hour 20 begins 20 * 30 = 600 minutes after midnight, at 10:00, and half hour 22 at 660
    // minutes, 11:00.
    armRecordingPlan(ch, 1, RecordingFixture::halfHours(20, 22)); // Monday 10:00 to 11:00
    centre();
    struct Step {
        QTime time;
        int expected; // queryStateWithChannelId for the scheduled kind
    };
    // The steps lie five seconds either side of the span and exactly on its end: 11:00:00 still
    // records, 11:00:05 does not.
    const Step steps[] = {
        { QTime(9, 59, 55), 0 },
        { QTime(10, 0, 5), 1 },
        { QTime(10, 30, 0), 1 },
        { QTime(11, 0, 0), 1 },
        { QTime(11, 0, 5), 0 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time.toString().toStdString());
        // 2 March 2026 is a Monday, the weekday armed above.
        clock.set(QDateTime(QDate(2026, 3, 2), s.time, Qt::LocalTime));
        centre().runPlanScan();
        // Only the scan at 10:00:05 leaves a start waiting; in the other steps there is nothing to
        // answer.
        streams.answerAll(true);
        EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeScheduled), s.expected);
    }
    // Five scans give one start at 10:00:05 and one stop at 11:00:05.
    EXPECT_EQ(streams.startCount, 1); // repeated scans change nothing
    EXPECT_EQ(streams.stopCount(), 1u);
}

TEST_F(RecordCenterTest, AWeekdayChangeReloadsThePlansBeforeTheScanDecides)
{
    armRecordingPlan(ch, 1, ScheduledTask::kFullDay); // Monday only
    clock.set(QDateTime(QDate(2026, 3, 2), QTime(23, 59, 50), Qt::LocalTime));
    centre().runPlanScan();
    streams.answerAll(true);
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeScheduled), 1);
    // Midnight is the hard case: Monday's full-day plan covers this time of day as well, so a scan
    // that still used it would go on recording.
    clock.set(QDateTime(QDate(2026, 3, 3), QTime(0, 0, 0), Qt::LocalTime)); // Tuesday
    centre().runPlanScan();
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeScheduled), 0);
}

TEST_F(RecordCenterTest, ScanQueuedOnItsQueueAnswersThere)
{
    armRecordingPlan(ch, 1, ScheduledTask::kFullDay);
    centre().scanTasks();
    // scanTasks() only queues the scan. An empty block run with sync() on the same queue returns
    // once the scan before it is done.
    centre().scanQueue().sync([] {});
    // Pending, not recording, since the test has not answered the start that the scan made.
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeScheduled), 2);
}

TEST_F(RecordCenterTest, FramesOfTheRecordedStreamReachTheRecorderWhileRecordingIsEnabled)
{
    struct Case {
        const char* name;
        // A device with a serial number is recorded from its sub stream, number 1, and one without
        // from its main stream, number 0.
        QString serial;
        int enable;
        int recordedStream;
        int expectedBlocks;
    };
    const Case cases[] = {
        { "serial number: sub stream", QStringLiteral("SN123"), 1, 1, 3 },
        { "no serial number: main stream", QString(), 1, 0, 2 },
        { "recording disabled", QStringLiteral("SN123"), 0, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's centre, so that the next call of centre() builds one that
        // reads this case's settings.
        m_centre.reset();
        // Files left from the case before would add to the block count.
        QDir(recordingFolder()).removeRecursively();
        auto device = addDevice(QString::fromLatin1(c.name), 1, c.serial);
        const int id = channelId(device, 0);
        KOVRecordSetting rs = settings();
        rs.setEnable(c.enable);
        // Has to be saved before record() asks for the new centre.
        rs.archive();
        record(id, RecordTypeManual);
        EXPECT_EQ(streams.lastStreamType, c.recordedStream); // requested even while disabled
        // Two main video frames, then two sub video frames and one sub audio frame. Recording the
        // sub stream therefore gives 2 + 1 = 3 blocks, recording the main stream 2.
        streams.feed(frame(100, 'M'), kVideo, id, 0);
        streams.feed(frame(100, 'M'), kVideo, id, 0);
        streams.feed(frame(100, 'S'), kVideo, id, 1);
        streams.feed(frame(100, 'S'), kVideo, id, 1);
        streams.feed(frame(100, 'S'), kAudio, id, 1);
        centre().switchRecordingState(false, id, RecordTypeManual);
        const QStringList files = filesEndingWith(root(), QStringLiteral(".kov"));
        int blocks = 0;
        for (const QString& f : files) {
            for (const auto& b : readBlocks(f)) {
                ++blocks;
                // The frames are filled with M or S by stream, so the first byte shows that no
                // frame of the other stream slipped in.
                EXPECT_EQ(b.payload.front(), c.recordedStream == 1 ? 'S' : 'M');
            }
        }
        EXPECT_EQ(blocks, c.expectedBlocks);
    }
}

TEST_F(RecordCenterTest, EveryKindOfAChannelSharesTheStreamItOpened)
{
    record(ch, RecordTypeManual); // no serial number: main stream
    // With a serial number the device would now be recorded from its sub stream. The row is
    // updated and the notification posted so that the centre learns of it while the manual
    // recording still runs on the main stream.
    camera->serialNumber = QStringLiteral("SN9");
    ASSERT_TRUE(db().updateDevice(*camera));
    post(kDatabaseChangedNotification,
        { { QString::fromLatin1(kDatabaseOperationKey), int(DatabaseOperationDeviceUpdated) },
            { QString::fromLatin1(kDatabaseDeviceKey), QVariant::fromValue(camera) } });
    centre().switchRecordingState(true, ch, RecordTypeAlarm);
    // The alarm joins the main stream that is already open, although the device would now choose
    // the sub stream.
    EXPECT_EQ(streams.lastStreamType, 0);
    streams.answerAll(true);
    centre().switchRecordingState(false, ch, RecordTypeManual);
    centre().switchRecordingState(false, ch, RecordTypeAlarm);
    ASSERT_EQ(streams.stopCount(), 2u);
    // Each stop must name the stream type its start used. With the present type, 1, the reference
    // on the main stream would never be given back.
    EXPECT_EQ(streams.stops[0].streamType, 0);
    EXPECT_EQ(streams.stops[1].streamType, 0);
    // Idle again: the next start takes the device's present stream.
    centre().switchRecordingState(true, ch, RecordTypeManual);
    EXPECT_EQ(streams.lastStreamType, 1);
}

TEST_F(RecordCenterTest, LostConnectionAndReloadStopEveryKindAndGiveTheStreamsBack)
{
    struct Case {
        const char* notification;
        // A connection notice names a channel and its state, while a reload names only the device
        // and so concerns its channels as a whole.
        bool withChannel;
    };
    for (const Case c :
        { Case { kConnectionStateDidChangeNotification, true }, Case { kDeviceReloadNotification, false } }) {
        SCOPED_TRACE(c.notification);
        streams.stops.clear();
        stateNotices.clear();
        record(ch, RecordTypeManual);
        record(ch, RecordTypeAlarm);
        // Drops the notices of the two starts, so the count below covers the stop alone.
        stateNotices.clear();
        QVariantMap info { { QString::fromLatin1(kDeviceIdKey), camera->uniqueId } };
        if (c.withChannel) {
            // This is the channel's index within the device, not the database id held in ch.
            info.insert(QString::fromLatin1(kChannelIdKey), 0);
            // A connected state changes nothing.
            info.insert(QString::fromLatin1(kConnectionStateKey), 1);
            post(c.notification, info);
            EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeAll), 1);
            info.insert(QString::fromLatin1(kConnectionStateKey), 0);
        }
        post(c.notification, info);
        EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeAll), 0);
        // Two kinds were recording, and each held its own reference.
        EXPECT_EQ(streams.stopCount(), 2u);
        // The channel is reported once although two of its kinds stopped.
        EXPECT_EQ(stateNotices.countFor(ch), 1);
    }
}

TEST_F(RecordCenterTest, ARemovedDeviceGivesItsStreamsBackAndLateAnswersStartNothing)
{
    const auto other = addDevice(QStringLiteral("Yard"), 1);
    const int otherCh = channelId(other, 0);
    record(otherCh, RecordTypeManual);
    record(ch, RecordTypeManual);
    // Leaves a request whose answer will arrive after the device has gone.
    centre().switchRecordingState(true, ch, RecordTypeAlarm); // still pending at the removal
    ASSERT_TRUE(db().deleteDevice(*camera));
    // The row is already deleted, so the notification carries the device object itself.
    post(kDatabaseChangedNotification,
        { { QString::fromLatin1(kDatabaseOperationKey), int(DatabaseOperationDeviceRemoved) },
            { QString::fromLatin1(kDatabaseDeviceKey), QVariant::fromValue(camera) } });
    // Only the manual recording's reference goes back now; the alarm's start has no answer yet and
    // therefore nothing to return.
    EXPECT_EQ(streams.stopCount(), 1u);
    EXPECT_FALSE(centre().channelIds().contains(ch));
    EXPECT_EQ(centre().queryStateWithChannelId(otherCh, RecordTypeManual), 1);

    // A success for a channel the centre no longer knows has still opened a stream. It must be
    // given back under the removed device's id, and no recording may start.
    ASSERT_TRUE(streams.answerNext(true));
    EXPECT_EQ(streams.stopCount(), 2u);
    EXPECT_EQ(streams.stops.back().deviceId, camera->uniqueId);
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeAll), 0);
}

TEST_F(RecordCenterTest, RemovingAllDevicesStopsEveryKindAndForgetsEveryState)
{
    const auto other = addDevice(QStringLiteral("Yard"), 2);
    // Loads the channels of the second device before recording starts on one of them.
    centre().loadChannelInfo();
    record(ch, RecordTypeScheduled);
    record(channelId(other, 1), RecordTypeAlarm);
    ASSERT_TRUE(db().removeAllDevicesAndGroups());
    // No device is attached, so the centre has to stop and forget everything it holds.
    post(kDatabaseChangedNotification,
        { { QString::fromLatin1(kDatabaseOperationKey), int(DatabaseOperationAllDevicesRemoved) } });
    EXPECT_EQ(streams.stopCount(), 2u);
    EXPECT_TRUE(centre().channelIds().isEmpty());
}

TEST_F(RecordCenterTest, NewSettingsSendTheNextFilesToTheNewFolder)
{
    record(ch, RecordTypeManual);
    KOVRecordSetting rs = settings();
    const QString moved = m_folder.path() + QStringLiteral("/moved");
    rs.setRecordingPathName(moved);
    rs.archive();
    // Saving the settings is not enough; the centre takes up the new folder on this notification.
    post(kRecordSettingDidChangeNotification);
    EXPECT_EQ(centre().recording_setting().recordingPathName(), moved);
    // Recording was switched on under the old folder, but its first frame comes after the change,
    // so its file belongs in the new one.
    streams.feed(frame(100, 'n'), kVideo, ch, 0);
    centre().switchRecordingState(false, ch, RecordTypeManual);
    EXPECT_EQ(filesEndingWith(RecordFilePaths::rootFolder(moved), QStringLiteral(".kov")).size(), 1);
    EXPECT_TRUE(filesEndingWith(root(), QStringLiteral(".kov")).isEmpty());
}

TEST_F(RecordCenterTest, ShutdownClosesEveryKindUnderItsFinalName)
{
    record(ch, RecordTypeScheduled);
    record(ch, RecordTypeManual);
    record(ch, RecordTypeAlarm);
    const int late = channelId(addDevice(QStringLiteral("Late"), 1), 0);
    centre().loadChannelInfo();
    // Left unanswered on purpose, so that shutdown meets a pending start beside the three running
    // recordings.
    centre().switchRecordingState(true, late, RecordTypeManual);
    // One frame is enough for three files, because each kind writes its own.
    streams.feed(frame(500, 'f'), kVideo, ch, 0);
    centre().shutdown();
    // Three kinds of one channel give back three references. The pending start is not among them,
    // since its stream has not been granted yet.
    EXPECT_EQ(streams.stopCount(), 3u);
    EXPECT_EQ(filesEndingWith(root(), QStringLiteral(".kov")).size(), 3);
    // A name ending in PlaceHolder belongs to a file still being written, so one left here would
    // mean a recording that was not closed.
    EXPECT_TRUE(filesEndingWith(root(), QStringLiteral("PlaceHolder")).isEmpty());
    // The start that was still pending gives its reference back.
    streams.answerAll(true);
    EXPECT_EQ(streams.stopCount(), 4u);
    // After shutdown a switch-on is ignored and sends no request.
    centre().switchRecordingState(true, ch, RecordTypeManual);
    EXPECT_EQ(streams.pendingCount(), 0u);
}

TEST_F(RecordCenterTest, ShutdownOfScheduledRecordingLeavesTheOtherKinds)
{
    record(ch, RecordTypeScheduled);
    record(ch, RecordTypeManual);
    centre().shutdownScheduledRecording();
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeScheduled), 0);
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeManual), 1);
    EXPECT_EQ(streams.stopCount(), 1u);
}

TEST_F(RecordCenterTest, FramesDuringSwitchesAndStopsFromStateHandlersKeepOneReferencePerKind)
{
    // Frames keep arriving on a delivery thread while kinds start and stop, and a
    // handler of the state notification switches alarm recording off from inside
    // the centre's report: nothing waits forever, and every successful start ends
    // with exactly one reference given back.
    centre();
    std::atomic<bool> feeding { true };
    // The test must not return between here and join(), because destroying a joinable thread ends
    // the program. The checks in the loop are therefore EXPECT and not ASSERT.
    std::thread delivery([&] {
        const QByteArray bytes = frame(3000, 'd');
        while (feeding.load())
            streams.feed(bytes, kVideo, ch, 0);
    });
    // The handler calls back into the centre while the centre is reporting, so a lock held across
    // the notification would hang here.
    NotificationObserver stopper(
        QString::fromLatin1(kRecordStateDidChangeNotification), nullptr, [this](const Notification& n) {
            // Acts only once the alarm kind is recording. The notice caused by its own switch-off
            // then finds state 0, and the handler does not call itself without end.
            if (n.userInfo.value(QString::fromLatin1(kRecordChannelIdKey)).toInt() == ch
                && centre().queryStateWithChannelId(ch, RecordTypeAlarm) == 1)
                centre().switchRecordingState(false, ch, RecordTypeAlarm);
        });
    int successes = 0;
    for (int round = 0; round < 30; ++round) {
        // Every fifth round, 4, 9, 14 and so on, has its starts fail: 6 of the 30.
        const bool success = round % 5 != 4;
        centre().switchRecordingState(true, ch, RecordTypeManual);
        centre().switchRecordingState(true, ch, RecordTypeAlarm);
        if (round % 3 == 0)
            centre().switchRecordingState(false, ch, RecordTypeManual); // a cancel while pending
        // Answers both starts of the round. A start cancelled while pending counts as a success
        // too, since its reference is also given back; 24 successful rounds with two starts each
        // make 48.
        while (streams.answerNext(success))
            successes += success ? 1 : 0;
        // Either the start failed or the handler has already switched the alarm off during the
        // report of its start.
        EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeAlarm), 0);
        centre().switchRecordingState(false, ch, RecordTypeManual);
    }
    feeding.store(false);
    // The feeding has to end before the files are read, so that no frame is on its way during the
    // checks.
    delivery.join();
    EXPECT_EQ(centre().queryStateWithChannelId(ch, RecordTypeAll), 0);
    EXPECT_EQ(int(streams.stopCount()), successes);
    for (const QString& f : filesEndingWith(root(), QStringLiteral(".kov")))
        EXPECT_FALSE(readBlocks(f).empty()) << f.toStdString();
    EXPECT_TRUE(filesEndingWith(root(), QStringLiteral("PlaceHolder")).isEmpty());
}

TEST_F(RecordCenterTest, LabelsOfTheKinds)
{
    // The kinds are the single bits 1, 2 and 4. A combination such as 7 = 1 + 2 + 4 is no kind of
    // its own and gets the label for unknown.
    EXPECT_EQ(RecordCenter::labelWithRecordType(1), QStringLiteral("计划录像"));
    EXPECT_EQ(RecordCenter::labelWithRecordType(2), QStringLiteral("手动录像"));
    EXPECT_EQ(RecordCenter::labelWithRecordType(4), QStringLiteral("报警录像"));
    EXPECT_EQ(RecordCenter::labelWithRecordType(7), QStringLiteral("未知录像"));
}

// Loop recording and the disk check.
class LoopRecordingTest : public RecordingFixture {
protected:
    // A closed recording of channel folder `folder`, beginning `minutes` after
    // 2026-03-01 08:00, of `size` bytes (sparse: it takes no disk space).
    QString recording(const QString& folder, int minutes, qint64 size = 1024)
    {
        const QDateTime begin
            = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::LocalTime).addSecs(60 * minutes);
        const QString dir = root() + QLatin1Char('/') + folder;
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns one.
        EXPECT_TRUE(QDir().mkpath(dir));
        // The name carries the begin and an end one minute later. With minutes = 30 the recording
        // runs from 08:30 to 08:31.
        const QString path = dir + QLatin1Char('/') + RecordFilePaths::finalName(0, begin, begin.addSecs(60));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return path;
    }
    QString plainFile(const QString& path)
    {
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }
    // Changes a copy only. A test passes it straight to the loop recording call, or archives it
    // and posts the settings notification to have the centre use it.
    KOVRecordSetting loopSettings(int deleteMiB, bool enabled = true)
    {
        KOVRecordSetting rs = settings();
        rs.setEnableLoopRecord(enabled);
        rs.setLoopRecordDeleteFileSize(deleteMiB);
        return rs;
    }
};

TEST_F(LoopRecordingTest, DeletesOnlyTheSystemsOwnRecordingsOldestFirst)
{
    const QString oldest = recording(QStringLiteral("1_Door"), 0);
    const QString newer = recording(QStringLiteral("2_Yard"), 30);
    // The recording names here bear February dates, older than the two real recordings of March,
    // so an oldest-first pass would take them first if it counted them. Each entry fails on one
    // point: its name, its folder or its place. The last must stay at index 5, because the link
    // below points to it.
    const QString untouched[] = {
        plainFile(root() + QStringLiteral("/1_Door/notes.txt")),
        plainFile(root() + QStringLiteral("/1_Door/1__PlaceHolder")),
        plainFile(root() + QStringLiteral("/1_Door/.0__2026-02-01_08-00-00___2026-02-01_08-01-00.kov")),
        plainFile(root() + QStringLiteral("/_kept/0__2026-02-01_08-00-00___2026-02-01_08-01-00.kov")),
        // Outside our root, in the recording folder the user chose.
        plainFile(recordingFolder() + QStringLiteral("/0__2026-02-01_08-00-00___2026-02-01_08-01-00.kov")),
        plainFile(
            m_folder.path() + QStringLiteral("/elsewhere/0__2026-02-01_08-00-00___2026-02-01_08-01-00.kov")),
    };
    // Links inside the root lead to files and folders that are not ours.
    ASSERT_TRUE(QFile::link(
        untouched[5], root() + QStringLiteral("/1_Door/0__2026-02-01_09-00-00___2026-02-01_09-01-00.kov")));
    ASSERT_TRUE(
        QFile::link(m_folder.path() + QStringLiteral("/elsewhere"), root() + QStringLiteral("/3_Link")));

    const QList<RFile> listed = RecordCenter::videoFilesInPath(root());
    // Only the two real recordings are listed; neither the linked file nor the contents of the
    // linked folder may appear.
    ASSERT_EQ(listed.size(), 2);

    // The two files hold 2048 bytes together, far less than 1 MiB, so the pass runs out of
    // candidates before it reaches its goal. That puts the files it must not touch to the hardest
    // test.
    centre().excuteLoopRecordTrickWithRecordSetting(loopSettings(1)); // frees 1 MiB at least
    EXPECT_FALSE(QFile::exists(oldest));
    EXPECT_FALSE(QFile::exists(newer));
    for (const QString& path : untouched)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}

TEST_F(LoopRecordingTest, FreesTheConfiguredAmountInSixtyFourBitSizes)
{
    struct Case {
        const char* name;
        qint64 fileSize;
        int deleteMiB;
        int expectedDeleted;
    };
    // Whole files are deleted until the amount is reached: two files of 200 MiB give 400, short of
    // 500, so a third goes. In the second case one file of 3 GiB covers 2 GiB, and both numbers
    // are beyond a signed 32-bit integer.
    const Case cases[] = {
        { "500 MiB of 200 MiB files", 200ll << 20, 500, 3 },
        { "2 GiB of 3 GiB files", 3ll << 30, 2048, 1 },
        { "nothing to free", 200ll << 20, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root()).removeRecursively();
        QStringList files;
        // Prepending turns the order round, so files[0] is the oldest and the first expected to be
        // deleted.
        for (int i = 4; i >= 0; --i) // made newest first: the order comes from the names
            files.prepend(recording(QStringLiteral("1_Door"), 10 * i, c.fileSize));
        const qint64 freed = centre().excuteLoopRecordTrickWithRecordSetting(loopSettings(c.deleteMiB));
        EXPECT_EQ(freed, c.fileSize * c.expectedDeleted);
        for (int i = 0; i < files.size(); ++i)
            EXPECT_EQ(QFile::exists(files[i]), i >= c.expectedDeleted) << i;
    }
}

TEST_F(LoopRecordingTest, DiskFullNoticeIsShownAtMostEveryHalfHour)
{
    usage = 96.0;
    centre().runDiskCheck(); // loop recording off: the notice
    EXPECT_EQ(noticeCount(), 1);
    EXPECT_EQ(notices.front(), QStringLiteral("系统磁盘空间不足，录像功能将受限"));
    // One second short of the half hour of 1800 seconds; the single second added afterwards
    // completes it.
    clock.advanceSeconds(1799);
    centre().runDiskCheck();
    EXPECT_EQ(noticeCount(), 1);
    clock.advanceSeconds(1);
    centre().runDiskCheck();
    EXPECT_EQ(noticeCount(), 2);
    usage = 94.0;
    // Well past the half hour, so only the lower usage can be what holds the notice back.
    clock.advanceSeconds(4000);
    centre().runDiskCheck();
    EXPECT_EQ(noticeCount(), 2);
}

TEST_F(LoopRecordingTest, AWriteTheDiskCannotTakeRaisesTheNotice)
{
    const auto device = addDevice(QStringLiteral("Door"), 1);
    const auto recorder = centre().recorderForChannel(channelId(device, 0));
    ASSERT_NE(recorder, nullptr);
    recorder->setWakeThreshold(0);
    // Started on the recorder directly, so no stream is requested and the frames are fed by hand.
    // It has to be stopped the same way at the end.
    recorder->start(RecordTypeManual);
    const QByteArray big = frame(400 * 1024, 'b'); // two fit in a buffer
    {
        // Room for the new file's header and index, not for its first buffer.
        const recordfiletest::FileSizeLimit limit(kRecordFileDataOffset + 1000);
        ASSERT_TRUE(limit.isSet());
        for (int i = 0; i < 3; ++i) { // the third frame closes the first buffer, which is written
            recorder->inputData(big.constData(), int(big.size()), kVideo);
            // Waits for each frame to be taken from the queue, so that the failing write happens
            // while the size limit is still in force.
            ASSERT_TRUE(kovtest::waitUntil([&] { return recorder->queuedFrames() == 0; }));
        }
    }
    EXPECT_EQ(noticeCount(), 1);
    EXPECT_EQ(notices.front(), QStringLiteral("系统磁盘空间不足，录像功能将受限"));
    // A write the recorder refuses itself (the volume nearly full) is left to the disk check.
    usage = 99.0;
    // More than the half hour between notices, so the unchanged count below is not just the
    // interval at work.
    clock.advanceSeconds(3600);
    for (int i = 0; i < 2; ++i) {
        recorder->inputData(big.constData(), int(big.size()), kVideo);
        ASSERT_TRUE(kovtest::waitUntil([&] { return recorder->queuedFrames() == 0; }));
    }
    EXPECT_EQ(noticeCount(), 1);
    recorder->stop(RecordTypeManual);
}

TEST_F(LoopRecordingTest, StopsDeletingWhenDeletingDoesNotLowerTheUsage)
{
    KOVRecordSetting rs = loopSettings(1);
    rs.archive();
    post(kRecordSettingDidChangeNotification);
    // Each file of 2 MiB alone covers the 1 MiB to be freed, so one pass deletes one file.
    const QString first = recording(QStringLiteral("1_Door"), 0, 2 << 20);
    const QString second = recording(QStringLiteral("1_Door"), 10, 2 << 20);
    usage = 97.0; // whatever is deleted, the volume stays full
    centre().runDiskCheck();
    EXPECT_FALSE(QFile::exists(first));
    // The pass freed what was asked but the usage did not fall, so the user is told.
    EXPECT_EQ(noticeCount(), 1);
    centre().runDiskCheck();
    // The second check deletes nothing more: recordings would be lost without gaining any space.
    EXPECT_TRUE(QFile::exists(second));
    // Below the threshold once, loop recording works again.
    usage = 90.0;
    // This check sees the usage below the threshold and so lifts the halt; without it the next one
    // would still spare the second file.
    centre().runDiskCheck();
    usage = 97.0;
    centre().runDiskCheck();
    EXPECT_FALSE(QFile::exists(second));
}

TEST_F(LoopRecordingTest, QueuedDiskCheckRunsOffTheCallingThread)
{
    const QString file = recording(QStringLiteral("1_Door"), 0);
    // Saved and announced first, because loopRecord() takes no settings and works with those the
    // centre holds.
    loopSettings(1).archive();
    post(kRecordSettingDidChangeNotification);
    usage = 99.0;
    centre().loopRecord();
    // loopRecord() only queues the check, so the deletion is waited for and not expected at once.
    EXPECT_TRUE(kovtest::waitUntil([&] { return !QFile::exists(file); }));
}

} // namespace
