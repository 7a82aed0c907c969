// Groups and polling groups, weekly plans, alarm linkage, users, user groups,
// the operation log, and many threads at once.

#include "tests/core/DatabaseTestSupport.h"

#include <QDateTime>

#include <atomic>
#include <thread>
#include <vector>

using dbtest::DatabaseTest;

namespace {
// Bits 0 to 47 set, one day of a plan. The 1 must be 64 bits wide before the shift, because
// shifting a 32-bit int by 48 is undefined.
constexpr int64_t kFullDay = (int64_t(1) << 48) - 1;
const QString kRecPlan = QStringLiteral("t_rec_plan");
const QString kAlarmPlan = QStringLiteral("t_alarm_plan");
}

// Cancelling a group deletes its row but none of its members. Device groups and polling groups are
// tested in turn, since devices refer to the first kind and channels to the second.
TEST_F(DatabaseTest, DissolvingAGroupReleasesItsMembers)
{
    auto camera = addDevice(QStringLiteral("cam"), 1);
    auto hall = std::make_shared<Group>(-1, QStringLiteral("hall"), GroupTypeDevice, QString());
    hall->uniqueId = db().insertGroup(*hall);
    camera->group = hall;
    ASSERT_TRUE(db().updateDevice(*camera));
    ASSERT_TRUE(db().cancelGroup(*hall));
    EXPECT_EQ(count("t_group"), 0);
    // Asking with a null group lists the devices that have none, so the camera was released rather
    // than deleted.
    EXPECT_EQ(db().fetchDevicesWithGroup(nullptr).size(), 1);

    // A polling group: the channels that named it are released, its entries go with it.
    auto tour = std::make_shared<Group>(-1, QStringLiteral("tour"), GroupTypePolling, QString());
    ASSERT_GT(
        db().savePollingGroup(tour, { std::make_shared<Poll>(-1, nullptr, channelId(camera, 0), 5, 0) }), 0);
    // There is no condition, as the camera's channel is the only one stored. The id was filled in
    // by savePollingGroup just above.
    ASSERT_TRUE(raw().exec("update t_channel set group_id = " + std::to_string(tour->uniqueId)));
    ASSERT_TRUE(db().cancelGroup(*tour));
    EXPECT_EQ(count("t_group"), 0);
    EXPECT_EQ(count("t_poll"), 0);
    // -1 is the value for a channel without a group, the same as for a newly stored one.
    EXPECT_EQ(db().fetchChannelsWithDevice(camera).value(0)->patrolGroupId, -1);
    EXPECT_EQ(count("t_device"), 1);

    EXPECT_FALSE(db().updateGroup(*tour)); // its row is gone
}

// Saving replaces the stored group and all its entries in one transaction. A success writes the
// new ids into the objects passed in, and a failure leaves both the database and those objects
// unchanged.
TEST_F(DatabaseTest, SavingAPollingGroupIsAllOrNothing)
{
    auto recorder = addDevice(QStringLiteral("nvr"), 3);
    auto tour
        = std::make_shared<Group>(-1, QStringLiteral("tour"), GroupTypePolling, QStringLiteral("night"));
    QList<std::shared_ptr<Poll>> polls;
    // Counting down stores the entries against their sequence: the first has sequence 2 and waits
    // 12 seconds, the last has sequence 0 and waits 10. The read below must turn them round.
    for (int i = 2; i >= 0; --i)
        polls.append(std::make_shared<Poll>(-1, nullptr, channelId(recorder, i), 10 + i, i));
    const int firstId = db().savePollingGroup(tour, polls);
    ASSERT_GT(firstId, 0);
    EXPECT_EQ(tour->uniqueId, firstId);
    for (const auto& poll : polls) {
        EXPECT_GT(poll->uniqueId, 0);
        // The entries were made with a null group; the save binds them to the group it was given.
        EXPECT_EQ(poll->group.lock(), tour);
    }
    // Read back in sequence order, bound to the group and appended to its children.
    auto readBack = std::make_shared<Group>(firstId, tour->name, GroupTypePolling, tour->remark);
    // A second object with the same id starts without children, so the three found afterwards come
    // from this read alone.
    const auto entries = db().fetchPollsWithGroup(readBack);
    ASSERT_EQ(entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i]->sequenceNum, i);
        EXPECT_EQ(entries[i]->waitSec, 10 + i);
        EXPECT_EQ(entries[i]->channelId, channelId(recorder, i));
        EXPECT_EQ(entries[i]->group.lock(), readBack);
    }
    EXPECT_EQ(readBack->children.size(), 3);

    // Saving again replaces the group and its entries.
    polls.removeLast();
    const int secondId = db().savePollingGroup(tour, polls);
    // The replaced group gets a new, higher id while only one group row remains, so an id
    // remembered from before the save no longer names anything.
    ASSERT_GT(secondId, firstId);
    EXPECT_EQ(count("t_group"), 1);
    // The entry removed from the list, sequence 0, is not left behind in the table.
    EXPECT_EQ(count("t_poll"), 2);

    // A save that fails part way (an entry naming no channel) keeps the stored group as it was.
    auto broken = std::make_shared<Group>(secondId, QStringLiteral("renamed"), GroupTypePolling, QString());
    QList<std::shared_ptr<Poll>> badPolls { std::make_shared<Poll>(-1, nullptr, channelId(recorder, 0), 5, 0),
        std::make_shared<Poll>(-1, nullptr, 9999, 5, 1) };
    // The first entry is valid and only the second names a missing channel, so the old group has
    // been replaced and one entry written by the time the failure comes.
    EXPECT_EQ(db().savePollingGroup(broken, badPolls), -1);
    EXPECT_EQ(broken->uniqueId, secondId);
    // The id that this entry would have had belongs to a row that was rolled back, so it must not
    // appear in the object.
    EXPECT_EQ(badPolls[0]->uniqueId, -1);
    const auto groups = db().fetchGroups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0]->uniqueId, secondId);
    // The new name "renamed" was undone together with the entries.
    EXPECT_EQ(groups[0]->name, QStringLiteral("tour"));
    EXPECT_EQ(count("t_poll"), 2);

    // Single entries: the group must be stored, and the channel must exist.
    auto unsaved = std::make_shared<Group>(-1, QStringLiteral("new"), GroupTypePolling, QString());
    // The three refusals are a group without an id, no group at all and an unknown channel. The
    // valid insert after them brings the two stored entries to three.
    EXPECT_EQ(db().insertPoll(Poll(-1, unsaved, channelId(recorder, 0), 5, 0)), -1);
    EXPECT_EQ(db().insertPoll(Poll(-1, nullptr, channelId(recorder, 0), 5, 0)), -1);
    EXPECT_EQ(db().insertPoll(Poll(-1, groups[0], 9999, 5, 0)), -1);
    EXPECT_GT(db().insertPoll(Poll(-1, groups[0], channelId(recorder, 2), 5, 9)), 0);
    EXPECT_EQ(count("t_poll"), 3);
}

// A plan is a 48-bit number per channel and weekday, kept in one of two tables with the same
// shape. The test follows it through reading, updating and inserting, and checks that the two
// tables and the weekdays do not affect each other.
TEST_F(DatabaseTest, PlansKeepAllFortyEightBitsPerWeekday)
{
    auto camera = addDevice(QStringLiteral("cam"), 1);
    auto channel = db().fetchChannelsWithDevice(camera).value(0);
    ASSERT_TRUE(channel);
    // Seven rows, in weekday order from 0 to 6.
    auto tasks = db().fetchScheduledTasksWithChannel(*channel, kRecPlan);
    ASSERT_EQ(tasks.size(), 7);
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(tasks[day].weekday, day);
        EXPECT_EQ(tasks[day].data, kFullDay);
        EXPECT_EQ(tasks[day].channelId, channel->uniqueId);
    }
    // Bit 47 is the highest one in use, and 0xF0000 sets bits 16 to 19. A value passed through a
    // 32-bit integer anywhere would lose the top bit.
    const int64_t pattern = (int64_t(1) << 47) | 0xF0000;
    // The update takes the data first and the channel second, while the insert further down takes
    // the channel first. Both are integers, so the compiler would not notice a mix-up.
    ASSERT_TRUE(db().updateScheduledData(pattern, channel->uniqueId, 3, kAlarmPlan));
    const auto wednesday = db().fetchScheduledTasksWithWeekday(3, kAlarmPlan);
    ASSERT_EQ(wednesday.size(), 1);
    EXPECT_EQ(wednesday[0].data, pattern);
    EXPECT_EQ(wednesday[0].weekday, 3);
    // The same weekday in the recording table still has its full day.
    EXPECT_EQ(db().fetchScheduledTasksWithWeekday(3, kRecPlan).value(0).data, kFullDay);

    // A plan row for a channel that has none, or for a weekday it lacks, is no success.
    auto other = addDevice(QStringLiteral("other"), 1);
    const int otherChannel = channelId(other, 0);
    ASSERT_TRUE(raw().exec("delete from t_rec_plan where channel_id = " + std::to_string(otherChannel)));
    // An update does not create the missing row; it reports that nothing was changed.
    EXPECT_FALSE(db().updateScheduledData(0, otherChannel, 1, kRecPlan));
    // Weekdays end at 6, so no row matches 7.
    EXPECT_FALSE(db().updateScheduledData(0, channel->uniqueId, 7, kRecPlan));
    EXPECT_EQ(db().insertScheduledTaskWithChannelId(9999, 1, 0, kRecPlan), -1);
    // The data -1 has all 64 bits set and is still accepted. This row, for weekday 0, is the one
    // counted at the end of the test.
    EXPECT_GT(db().insertScheduledTaskWithChannelId(otherChannel, -1, 0, kRecPlan), 0);

    // Only the two plan tables are plan tables.
    for (const char* table : { "t_user", "t_rec_plan; drop table t_user", "" }) {
        // Each of the four plan functions must turn the name down by itself, as each puts it into
        // a statement of its own.
        const QString name = QString::fromLatin1(table);
        EXPECT_TRUE(db().fetchScheduledTasksWithChannel(*channel, name).isEmpty()) << table;
        EXPECT_TRUE(db().fetchScheduledTasksWithWeekday(0, name).isEmpty()) << table;
        EXPECT_EQ(db().insertScheduledTaskWithChannelId(channel->uniqueId, 1, 0, name), -1) << table;
        EXPECT_FALSE(db().updateScheduledData(1, channel->uniqueId, 0, name)) << table;
    }

    // A deleted channel's rows are gone from today's plans.
    ASSERT_TRUE(db().deleteDevice(*camera));
    for (const auto& task : db().fetchScheduledTasksWithWeekday(0, kRecPlan))
        EXPECT_NE(task.channelId, channel->uniqueId);
    // What remains is the row inserted by hand for the other channel, whose original recording
    // rows were deleted above.
    EXPECT_EQ(db().fetchScheduledTasksWithWeekday(0, kRecPlan).size(), 1);
}

// The flags are one number in memory but separate columns in the table. Each column holds the
// value of its bit and not just 1, so adding the columns up gives the number again.
TEST_F(DatabaseTest, AlarmLinkageIsSpreadOverItsFlagColumns)
{
    auto camera = addDevice(QStringLiteral("cam"), 1);
    const int channel = channelId(camera, 0);
    // Record, sound and snapshot are 1, 2 and 4, together 7, and the show-video column stays 0.
    ASSERT_TRUE(db().updateAlarmLink(AlarmLinkRecord | AlarmLinkSound | AlarmLinkSnapshot, 0, channel));
    EXPECT_EQ(raw().text("select is_record || ',' || is_play_sound || ',' || is_snap || ',' || is_show_video "
                         "from t_alarm_link where channel_id = "
                  + std::to_string(channel)),
        QStringLiteral("1,2,4,0"));
    auto link = db().fetchAlarmLinkWithChannelId(channel);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->linkage, uint64_t(0x7));
    EXPECT_EQ(link->channelId, channel);
    EXPECT_EQ(link->alarmType, 0);

    // The last link of a channel wins; the show-video bit is stored but not read back.
    const int newer = db().insertAlarmLinkage(AlarmLink(-1, 0, AlarmLinkShowVideo | AlarmLinkSound, channel));
    ASSERT_GT(newer, 0);
    // The channel now has two links, the one stored with the device and this one; the higher id is
    // returned.
    EXPECT_EQ(db().fetchAlarmLinkWithChannelId(channel)->uniqueId, newer);
    EXPECT_EQ(db().fetchAlarmLinkWithChannelId(channel)->linkage, uint64_t(AlarmLinkSound));

    // No link, no alarm type of that kind, no channel: nothing read, no success, nothing stored.
    EXPECT_FALSE(db().fetchAlarmLinkWithChannelId(9999));
    // The first update fails for want of the channel, the second because the channel has no link
    // of alarm type 5.
    EXPECT_FALSE(db().updateAlarmLink(0x1, 0, 9999));
    EXPECT_FALSE(db().updateAlarmLink(0x1, 5, channel));
    EXPECT_EQ(db().insertAlarmLinkage(AlarmLink(-1, 0, 1, 9999)), -1);
    // Neither the updates nor the refused insert added a row to the two links.
    EXPECT_EQ(count("t_alarm_link"), 2);
}

// Names are compared exactly, with case. A second "admin" is refused at creation, while two
// accounts named "Admin" are allowed and are told apart by their passwords.
TEST_F(DatabaseTest, UsersAndTheLoginTest)
{
    EXPECT_EQ(db().insertUser(KOVUser(-1, QStringLiteral("admin"), QStringLiteral("x"), QString(), 1)), -1);
    EXPECT_EQ(db().insertUserGroup(QStringLiteral("admin"), QString(), QString(), 0), -1);
    const int capital
        = db().insertUser(KOVUser(-1, QStringLiteral("Admin"), QStringLiteral("Pw"), QString(), 2));
    ASSERT_GT(capital, 0);
    // The same name as the account before it, with another password and group.
    const int twin
        = db().insertUser(KOVUser(-1, QStringLiteral("Admin"), QStringLiteral("other"), QString(), 3));
    ASSERT_GT(twin, capital);

    // The rows vary the case of the name and of the password separately, and try the password of
    // one account with the name of another. An empty password succeeds only where the account has
    // an empty one.
    const struct {
        const char* name;
        const char* password;
        int expectedId; // -1: refused
    } logins[] = {
        { "admin", "", 1 },
        { "admin", "x", -1 },
        { "ADMIN", "", -1 },
        { "Admin", "Pw", capital },
        { "Admin", "pw", -1 },
        { "Admin", "other", twin },
        { "Admin", "", -1 },
        { "nobody", "", -1 },
    };
    for (const auto& login : logins) {
        const auto user = db().fetchUserWithUserNamePassword(
            QString::fromLatin1(login.name), QString::fromLatin1(login.password));
        // No user is turned into -1, so refusals and ids fit in one comparison.
        EXPECT_EQ(user ? user->uniqueId : -1, login.expectedId) << login.name << "/" << login.password;
    }
    // Without a password to tell them apart, the older of the two accounts is returned.
    EXPECT_EQ(db().fetchUserWithUserName(QStringLiteral("Admin"))->uniqueId, capital);
    EXPECT_FALSE(db().fetchUserWithUserName(QStringLiteral("admin ")));

    // From here on the first of the two accounts is called "Chief", which leaves the twin as the
    // only "Admin".
    KOVUser changed(capital, QStringLiteral("Chief"), QStringLiteral("new;pw"), QStringLiteral("remark"), 3);
    ASSERT_TRUE(db().updateUser(changed));
    const auto reread = db().fetchUserWithUniqueId(capital);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->userName, QStringLiteral("Chief"));
    EXPECT_EQ(reread->password, QStringLiteral("new;pw"));
    EXPECT_EQ(reread->remark, QStringLiteral("remark"));
    EXPECT_EQ(reread->groupId, 3);
    EXPECT_EQ(db().fetchUserGroupWithUniqueId(reread->groupId)->level, UserLevelGuest);

    // A name another account holds is refused, "admin" above all; an account keeps its own name.
    for (const char* taken : { "admin", "Chief" }) {
        // The update is stricter than the insert, which let the second "Admin" in: here any name
        // held by another account is refused.
        EXPECT_FALSE(db().updateUser(KOVUser(twin, QLatin1String(taken), QStringLiteral("b2"), QString(), 1)))
            << taken;
    }
    // A refused update must not store the other fields either, so the password is still the old
    // one.
    EXPECT_EQ(db().fetchUserWithUniqueId(twin)->userName, QStringLiteral("Admin"));
    EXPECT_EQ(db().fetchUserWithUniqueId(twin)->password, QStringLiteral("other"));
    // The values equal those already stored; this still counts as success because the row was
    // found.
    EXPECT_TRUE(
        db().updateUser(KOVUser(twin, QStringLiteral("Admin"), QStringLiteral("other"), QString(), 3)));
    EXPECT_FALSE(db().updateUser(KOVUser(9999, QStringLiteral("ghost"), QString(), QString(), 1)));
    EXPECT_TRUE(db().deleteUser(*reread));
    EXPECT_FALSE(db().fetchUserWithUniqueId(capital));
    // The original admin and the twin remain.
    EXPECT_EQ(db().fetchUsers().size(), 2);
    EXPECT_FALSE(db().fetchUserGroupWithUniqueId(99));
    EXPECT_EQ(db().fetchUserGroupIdWithName(QStringLiteral("operator")), 2);
}

// The rows lie exactly on the two bounds (a and b), one second outside them (c and e), or have no
// readable date (d). Only the first two belong in the result.
TEST_F(DatabaseTest, LogRangeIncludesBothBoundsAndSkipsUnreadableDates)
{
    ASSERT_TRUE(raw().exec("insert into t_log (operator, date_time, type, event) values "
                           "('a', '2024-03-01 00:00:00', '1', ''), ('b', '2024-03-02 23:59:59', '1', ''), "
                           "('c', '2024-03-03 00:00:00', '1', ''), ('d', 'not a date', '1', ''), "
                           "('e', '2024-02-29 23:59:59', '1', '')"));
    const auto logs = db().fetchLogsFromDate(
        QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("2024-03-02 23:59:59"));
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs[0].opt, QStringLiteral("a"));
    EXPECT_EQ(logs[1].opt, QStringLiteral("b"));
    EXPECT_EQ(logs[1].date, QStringLiteral("2024-03-02 23:59:59"));
    // With the bounds reversed the range is empty; they are not swapped.
    EXPECT_TRUE(
        db().fetchLogsFromDate(QStringLiteral("2024-03-02 00:00:00"), QStringLiteral("2024-03-01 00:00:00"))
            .isEmpty());

    // The stored time has whole seconds and the clock may move on during the insert, so the window
    // is widened by one second on each side.
    const QString before
        = QDateTime::currentDateTime().addSecs(-1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const int id = db().insertLog(QStringLiteral("admin"), QStringLiteral("系统加锁"), QString());
    ASSERT_GT(id, 0);
    const QString after
        = QDateTime::currentDateTime().addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const auto recent = db().fetchLogsFromDate(before, after);
    // The entries inserted above are dated 2024 and fall outside the window.
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0].uniqueId, id);
    EXPECT_EQ(recent[0].type, QStringLiteral("系统加锁"));
    EXPECT_EQ(recent[0].event, QString());
}

// All threads use the one shared database object without any locking of their own, mixing single
// inserts, reads and the many-row device store. Lost rows, repeated ids or failed calls would show
// in the totals.
TEST_F(DatabaseTest, CallersOnManyThreadsAreServedOneAtATime)
{
    constexpr int kThreads = 6;
    constexpr int kRowsPerThread = 20;
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing it; the counter
        // is captured by reference and outlives the threads, as they are joined below.
        threads.emplace_back([t, &failures] {
            KOVDatabase& database = KOVDatabase::sharedKOVDatabase();
            for (int i = 0; i < kRowsPerThread; ++i) {
                const QString opt = QStringLiteral("t%1").arg(t);
                if (database.insertLog(opt, QStringLiteral("1"), QString()) <= 0)
                    ++failures;
                if (!database.fetchUserWithUserNamePassword(QStringLiteral("admin"), QString()))
                    ++failures;
                // Threads 0, 2 and 4 also store devices, so long transactions run against the
                // short inserts of the others.
                if (t % 2 == 0) {
                    auto device = std::make_shared<CDevice>(-1, opt, DeviceTypeIPC, QString(), 80, QString(),
                        QString(), 80, opt + QString::number(i), QString(), 0, 1, nullptr);
                    if (database.insertDeviceWithChannels(device) <= 0)
                        ++failures;
                }
            }
        });
    }
    // The totals are read only after every thread has finished.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(count("t_log"), kThreads * kRowsPerThread);
    // Counting distinct ids, 6 x 20 = 120, shows that no two threads were given the same one.
    EXPECT_EQ(raw().number("select count(distinct id) from t_log"), kThreads * kRowsPerThread);
    // 6 / 2 x 20 = 60 devices, each with one channel and seven recording rows, 420 in all. The
    // formula needs an even number of threads: with 5, three would store devices but 5 / 2 gives
    // 2.
    EXPECT_EQ(count("t_device"), kThreads / 2 * kRowsPerThread);
    EXPECT_EQ(count("t_rec_plan"), 7 * kThreads / 2 * kRowsPerThread);
}
