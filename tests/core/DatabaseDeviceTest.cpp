// Devices, channels and their rows: storing a device with everything it needs in
// one go, reads and their tree relations, awkward texts, cascades, emptying
// tables without orphans, and the refusals.

#include "tests/core/DatabaseTestSupport.h"

using dbtest::DatabaseTest;
using dbtest::RawDatabase;

// One insertDeviceWithChannels-style store has to leave a complete set of rows, since updates
// elsewhere do not create the plan or link rows they miss. The test counts the rows, then compares
// what a read returns with the ids held by the stored object.
TEST_F(DatabaseTest, StoringADeviceWritesItsChannelsPlansAndLinksTogether)
{
    auto recorder = addDevice(QStringLiteral("yard"), 4);
    ASSERT_GT(recorder->uniqueId, 0);
    ASSERT_EQ(recorder->children.size(), 4);
    EXPECT_EQ(count("t_channel"), 4);
    // One row per channel and weekday: 4 x 7 = 28.
    EXPECT_EQ(count("t_rec_plan"), 28);
    EXPECT_EQ(count("t_alarm_plan"), 28);
    EXPECT_EQ(count("t_alarm_link"), 4);
    // 281474976710655 is 2^48 - 1, all 48 bits of a day set. A new channel therefore starts with a
    // full recording plan and, as the next line shows, an empty alarm plan.
    EXPECT_EQ(raw().number("select count(*) from t_rec_plan where data = 281474976710655"), 28);
    EXPECT_EQ(raw().number("select count(*) from t_alarm_plan where data = 0"), 28);
    EXPECT_EQ(raw().number("select count(*) from t_alarm_link where alarm_type = 0 and is_record = 0 and "
                           "is_play_sound = 0 and is_snap = 0 and is_show_video = 0"),
        4);

    // The returned list holds the four rows of this read, while the same four are also appended to
    // recorder->children.
    const auto channels = db().fetchChannelsWithDevice(recorder);
    ASSERT_EQ(channels.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(channels[i]->logicId, i);
        // Logic ids count from 0 but the names from 1, so channel 0 is "yard_CH1".
        EXPECT_EQ(channels[i]->name, QStringLiteral("yard_CH%1").arg(i + 1));
        EXPECT_EQ(channels[i]->patrolGroupId, -1);
        EXPECT_EQ(channels[i]->device.lock(), recorder);
        EXPECT_EQ(channels[i]->uniqueId, recorder->children[i]->uniqueId);
        EXPECT_EQ(channelId(recorder, i), channels[i]->uniqueId);
    }
    // Reads append to the children they are given, without emptying them first.
    EXPECT_EQ(recorder->children.size(), 8);
    // The children list now has an entry at index 4, yet no channel has logic id 4, so the helper
    // must answer -1.
    EXPECT_EQ(channelId(recorder, 4), -1);

    auto camera = addDevice(QStringLiteral("door"), 1);
    // A device with a single channel passes its own name on without a "_CH1" suffix.
    EXPECT_EQ(db().fetchChannelsWithDevice(camera).value(0)->name, QStringLiteral("door"));
    EXPECT_EQ(db().fetchEntityCount(QStringLiteral("t_channel")), 5);
}

// Storing a device is one transaction: when a late row fails, the earlier rows must go too, and
// the object in memory must look as if it had never been stored. The trigger belongs to the
// database schema, so it also fires for inserts made through db().
TEST_F(DatabaseTest, ADeviceThatCannotBeStoredCompletelyLeavesNothingBehind)
{
    // A second connection makes the link of the third channel fail, half way through the device.
    ASSERT_TRUE(raw().exec("create trigger refuse_third_link before insert on t_alarm_link when "
                           "(select logic_id from t_channel where id = new.channel_id) = 2 "
                           "begin select raise(abort, 'refused'); end"));
    // With eight channels, the failure at logic id 2 comes after the device row and two complete
    // channels, so there is something to roll back and something left undone.
    auto recorder = std::make_shared<CDevice>(-1, QStringLiteral("nvr"), DeviceTypeNVR,
        QStringLiteral("10.0.0.9"), 80, QStringLiteral("admin"), QStringLiteral("pw"), 80,
        QStringLiteral("MAC"), QString(), 0, 8, nullptr);
    EXPECT_EQ(db().insertDeviceWithChannels(recorder), -1);
    // A leftover id or child would name rows that the rollback removed, and a second attempt would
    // start from wrong data.
    EXPECT_EQ(recorder->uniqueId, -1);
    EXPECT_TRUE(recorder->children.isEmpty());
    for (const char* table : { "t_device", "t_channel", "t_rec_plan", "t_alarm_plan", "t_alarm_link" })
        EXPECT_EQ(count(table), 0) << table;

    // Nor is a device with an impossible channel count stored.
    ASSERT_TRUE(raw().exec("drop trigger refuse_third_link"));
    // The trigger is gone by now, so a refusal can only come from the count. Too many and negative
    // are both tried.
    recorder->channelCount = 100000;
    EXPECT_EQ(db().insertDeviceWithChannels(recorder), -1);
    recorder->channelCount = -1;
    EXPECT_EQ(db().insertDeviceWithChannels(recorder), -1);
    EXPECT_EQ(count("t_device"), 0);
}

// The texts hold quotes, an SQL fragment, LIKE wildcards, a backslash and non-Latin characters.
// Each one goes through device, user group, user and log, so a value pasted into a statement or
// converted to a narrow encoding would show up in one of them.
TEST_F(DatabaseTest, AwkwardTextsAreStoredAndReadBackUnchanged)
{
    const QString texts[] = {
        QStringLiteral("O'Brien's camera"),
        QStringLiteral("x'); delete from t_user; --"),
        QStringLiteral("50% \"quoted\" _under_ \\slash"),
        QStringLiteral("大门 摄像机"),
        QStringLiteral("Камера №2 ☂"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The "mac-" prefix gives every device its own lookup key and also sets up the "mac-%"
        // check further down, which would match if the comparison used wildcards.
        CDevice device(-1, text, DeviceTypeIPC, text, 8080, text, text, 554, QStringLiteral("mac-") + text,
            text, 0, 1, nullptr);
        const int id = db().insertDevice(device);
        ASSERT_GT(id, 0);
        auto stored
            = db().fetchDeviceWithEntity(QStringLiteral("mac_address"), QStringLiteral("mac-") + text);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->uniqueId, id);
        EXPECT_EQ(stored->name, text);
        EXPECT_EQ(stored->ip, text);
        EXPECT_EQ(stored->userName, text);
        // Callers get the password in plain text; only the stored column differs, as the raw read
        // below shows.
        EXPECT_EQ(stored->userPsw, text);
        EXPECT_EQ(stored->serialNumber, text);
        EXPECT_EQ(stored->port, 8080);
        EXPECT_EQ(stored->rtspPort, 554);
        EXPECT_FALSE(stored->isOnline());
        // The device password is sealed at rest.
        EXPECT_FALSE(
            raw().text("select user_psw from t_device where id = " + std::to_string(id)).contains(text));

        stored->name = text + text;
        ASSERT_TRUE(db().updateDevice(*stored));
        // The lookup goes through the serial number this time, which the update left as it was
        // while the name doubled.
        EXPECT_EQ(db().fetchDeviceWithEntity(QStringLiteral("serial_number"), text)->name, text + text);

        // LIKE-style characters are compared as they are.
        EXPECT_FALSE(db().fetchDeviceWithEntity(QStringLiteral("mac_address"), QStringLiteral("mac-%")));
        // Checked before the insert, so that a text such as the SQL fragment cannot match one of
        // the groups already present.
        EXPECT_TRUE(db().fetchUserGroupIdWithName(text) == -1);
        const int groupId = db().insertUserGroup(text, text, text, 1);
        ASSERT_GT(groupId, 0);
        EXPECT_EQ(db().fetchUserGroupWithUniqueId(groupId)->remark, text);
        ASSERT_GT(db().insertUser(KOVUser(-1, text, text, text, groupId)), 0);
        // Name and password must both survive for this login to succeed.
        EXPECT_TRUE(db().fetchUserWithUserNamePassword(text, text));
        ASSERT_GT(db().insertLog(text, text, text), 0);
    }
    EXPECT_EQ(count("t_device"), 5);
    // Five users from the loop and the one account the database starts with.
    EXPECT_EQ(count("t_user"), 6);
    // The bounds are wide enough for any current clock, so all five entries written by the loop
    // are expected.
    const auto logs = db().fetchLogsFromDate(
        QStringLiteral("2000-01-01 00:00:00"), QStringLiteral("2999-12-31 23:59:59"));
    ASSERT_EQ(logs.size(), 5);
    // Index 1 is the text with the delete statement; entries come back in the order they were
    // written.
    EXPECT_EQ(logs[1].opt, texts[1]);
    EXPECT_EQ(logs[1].event, texts[1]);
}

// Covers the three ways of reading devices and how each one fills in the group. Device "b" is the
// only one put into a group, so "a" and "c" serve as the counterexamples throughout.
TEST_F(DatabaseTest, DeviceReadsByColumnByTypeAndByGroup)
{
    auto group = std::make_shared<Group>(-1, QStringLiteral("hall"), GroupTypeDevice, QStringLiteral("r"));
    // insertGroup takes a const-style value and returns the id; it has to be copied into the
    // object by hand, or the device update below would store the group id -1.
    group->uniqueId = db().insertGroup(*group);
    auto first = addDevice(QStringLiteral("a"), 1);
    auto second = addDevice(QStringLiteral("b"), 2);
    auto third = addDevice(QStringLiteral("c"), 1);
    second->group = group;
    // Setting the group changes only the object; the update writes the group id to the row.
    ASSERT_TRUE(db().updateDevice(*second));

    // Unknown or hostile column names, and empty values, find nothing.
    for (const char* column : { "mac_address = mac_address or 1 = 1 --", "no_such_column", "", "user_psw" })
        EXPECT_FALSE(db().fetchDeviceWithEntity(QString::fromLatin1(column), QStringLiteral("a"))) << column;
    // The column is a valid one here, so the missing value alone must lead to no result.
    EXPECT_FALSE(db().fetchDeviceWithEntity(QStringLiteral("mac_address"), QString()));

    // The device comes with its group, which lives as long as the device does.
    auto found = db().fetchDeviceWithEntity(QStringLiteral("mac_address"), QStringLiteral("b"));
    ASSERT_TRUE(found);
    // The device refers to its group weakly, so a successful lock shows that something other than
    // this test keeps the group alive.
    auto foundGroup = found->group.lock();
    ASSERT_TRUE(foundGroup);
    EXPECT_EQ(foundGroup->uniqueId, group->uniqueId);
    EXPECT_EQ(foundGroup->name, QStringLiteral("hall"));
    EXPECT_EQ(foundGroup->remark, QStringLiteral("r"));
    EXPECT_FALSE(
        db().fetchDeviceWithEntity(QStringLiteral("mac_address"), QStringLiteral("a"))->group.lock());

    // The device with two channels counts as a recorder (NVR), the two with one channel each as
    // cameras (IPC).
    EXPECT_EQ(db().fetchDevicesWithType(DeviceTypeNVR).size(), 1);
    EXPECT_EQ(db().fetchDevicesWithType(DeviceTypeIPC).size(), 2);

    // A null group asks for the devices without any group, not for all devices.
    const auto ungrouped = db().fetchDevicesWithGroup(nullptr);
    ASSERT_EQ(ungrouped.size(), 2);
    EXPECT_EQ(ungrouped[0]->uniqueId, first->uniqueId);
    EXPECT_EQ(ungrouped[1]->uniqueId, third->uniqueId);
    EXPECT_FALSE(ungrouped[0]->group.lock());
    const auto grouped = db().fetchDevicesWithGroup(group);
    ASSERT_EQ(grouped.size(), 1);
    // The device is bound to the very object passed in, not to a copy with the same id, and is
    // appended to that object's children.
    EXPECT_EQ(grouped[0]->group.lock(), group);
    ASSERT_EQ(group->children.size(), 1);
    EXPECT_EQ(group->children[0], grouped[0]);

    // A group row deleted behind the device's back: the device has no group.
    ASSERT_TRUE(raw().exec("delete from t_group"));
    found = db().fetchDeviceWithEntity(QStringLiteral("mac_address"), QStringLiteral("b"));
    ASSERT_TRUE(found);
    // The device itself must still be found: a missing group may not make the read drop the row.
    EXPECT_FALSE(found->group.lock());

    // Disabled rows are not devices.
    ASSERT_TRUE(raw().exec("update t_device set isenable = 0 where device_name = 'c'"));
    // "a" and "b" remain; the row of "c" still exists but is hidden from both the list and the
    // lookup.
    EXPECT_EQ(db().fetchDevices().size(), 2);
    EXPECT_FALSE(db().fetchDeviceWithEntity(QStringLiteral("mac_address"), QStringLiteral("c")));
}

// Two devices share one polling group, which shows that the cascade reaches entries in a group
// that itself stays, and that it stops at the rows of the other device.
TEST_F(DatabaseTest, DeletingADeviceTakesEveryRowOfItsChannelsAlong)
{
    auto keep = addDevice(QStringLiteral("keep"), 1);
    auto gone = addDevice(QStringLiteral("gone"), 2);
    auto polling = std::make_shared<Group>(-1, QStringLiteral("tour"), GroupTypePolling, QString());
    QList<std::shared_ptr<Poll>> polls;
    for (int i = 0; i < 2; ++i)
        polls.append(std::make_shared<Poll>(-1, nullptr, channelId(gone, i), 5, i));
    // The group pointer of each entry is null here because savePollingGroup binds the entries to
    // the group it stores. The last two arguments are the waiting time and the sequence number.
    polls.append(std::make_shared<Poll>(-1, nullptr, channelId(keep, 0), 5, 2));
    ASSERT_GT(db().savePollingGroup(polling, polls), 0);

    ASSERT_TRUE(db().deleteDevice(*gone));
    EXPECT_EQ(count("t_device"), 1);
    EXPECT_EQ(count("t_channel"), 1);
    // One channel is left, with seven weekdays in each plan table.
    EXPECT_EQ(count("t_rec_plan"), 7);
    EXPECT_EQ(count("t_alarm_plan"), 7);
    EXPECT_EQ(count("t_alarm_link"), 1);
    // Two of the three entries named channels of the deleted device.
    EXPECT_EQ(count("t_poll"), 1);
    EXPECT_TRUE(db().fetchScheduledTasksWithWeekday(3, QStringLiteral("t_rec_plan")).size() == 1);
    // The polling group survives the loss of two entries; only its entries depend on the device.
    EXPECT_EQ(count("t_group"), 1);
}

// Deleting the parents reaches the children through foreign keys, but rows whose parent never
// existed cannot be reached that way. SQLite sets foreign key enforcement per connection, so
// switching it off on the raw connection lets the orphans in without changing how db() deletes.
TEST_F(DatabaseTest, EmptyingTheDeviceTablesLeavesNoOrphans)
{
    addDevice(QStringLiteral("one"), 2);
    addDevice(QStringLiteral("two"), 1);
    auto polling = std::make_shared<Group>(-1, QStringLiteral("tour"), GroupTypePolling, QString());
    // The entry names channel 1, the first id in a fresh database; the two devices stored above
    // make sure that it exists.
    ASSERT_GT(db().savePollingGroup(polling, { std::make_shared<Poll>(-1, nullptr, 1, 5, 0) }), 0);
    ASSERT_GT(db().insertGroup(Group(-1, QStringLiteral("hall"), GroupTypeDevice, QString())), 0);
    ASSERT_GT(db().insertLog(QStringLiteral("admin"), QStringLiteral("1"), QString()), 0);
    // Rows an older version left without their parents (written with the deletion rules off).
    ASSERT_TRUE(
        raw().exec("pragma foreign_keys = off; "
                   "insert into t_channel (logic_id, device_id, channel_name) values (0, 999, 'orphan'); "
                   "insert into t_rec_plan (channel_id, data, week) values (999, 1, 0); "
                   "insert into t_alarm_link (channel_id, alarm_type) values (999, 0); "
                   "insert into t_poll (group_id, channel_id) values (999, 999);"));

    // The live view removes everything by emptying the groups, then the devices.
    ASSERT_TRUE(db().deleteAllFromEntity(QStringLiteral("t_group")));
    // The order matches the comment above: groups with their entries first, then devices with
    // channels, plans and links. Relying on the cascade alone would leave the planted rows for
    // channel and device 999.
    ASSERT_TRUE(db().deleteAllFromEntity(QStringLiteral("t_device")));
    for (const char* table :
        { "t_device", "t_channel", "t_group", "t_poll", "t_alarm_link", "t_alarm_plan", "t_rec_plan" })
        EXPECT_EQ(count(table), 0) << table;
    // Accounts, user groups and the log are no part of the device tree, so the three groups, the
    // one user and the one log entry stay.
    EXPECT_EQ(count("t_user_group"), 3);
    EXPECT_EQ(count("t_user"), 1);
    EXPECT_EQ(count("t_log"), 1);

    // The one-call form does the same.
    addDevice(QStringLiteral("three"), 3);
    // The tables are filled again first, so the single call below has rows to remove rather than
    // passing on empty tables.
    ASSERT_GT(db().insertGroup(Group(-1, QStringLiteral("hall"), GroupTypeDevice, QString())), 0);
    ASSERT_TRUE(db().removeAllDevicesAndGroups());
    for (const char* table :
        { "t_device", "t_channel", "t_group", "t_poll", "t_alarm_link", "t_alarm_plan", "t_rec_plan" })
        EXPECT_EQ(count(table), 0) << table;

    // A table name cannot be bound as a statement parameter, so it has to equal a known name in
    // full; the row count after it shows that the second statement did not run.
    EXPECT_FALSE(db().deleteAllFromEntity(QStringLiteral("t_device; drop table t_user")));
    EXPECT_EQ(count("t_user"), 1);
}

// An id must not be handed out twice. A plain SQLite rowid table can start again from 1 once it is
// empty, and anything still holding the old id would then point at an unrelated device.
TEST_F(DatabaseTest, IdsKeepGrowingAndNamesOutsideTheSchemaAreRefused)
{
    auto first = addDevice(QStringLiteral("first"), 1);
    ASSERT_TRUE(db().deleteDevice(*first));
    auto second = addDevice(QStringLiteral("second"), 1);
    EXPECT_GT(second->uniqueId, first->uniqueId);
    EXPECT_EQ(db().fetchLatestIdFromTable(QStringLiteral("t_device")), second->uniqueId);
    // The first device's object still holds its channel ids after its rows are deleted, so old and
    // new can be compared.
    EXPECT_GT(channelId(second, 0), first->children[0]->uniqueId);
    // An empty table and a refused name differ in the count: 0 here, -1 in the loop below. The
    // latest id is -1 for both.
    EXPECT_EQ(db().fetchLatestIdFromTable(QStringLiteral("t_poll")), -1);
    EXPECT_EQ(db().fetchEntityCount(QStringLiteral("t_poll")), 0);
    // "T_DEVICE" would work in SQLite, which ignores case in table names, so the refusal comes
    // from an exact comparison made beforehand. "sqlite_master" exists as well but is not one of
    // the application's tables.
    for (const char* name : { "sqlite_master", "t_device where 1", "T_DEVICE", "" }) {
        EXPECT_EQ(db().fetchLatestIdFromTable(QString::fromLatin1(name)), -1) << name;
        EXPECT_EQ(db().fetchEntityCount(QString::fromLatin1(name)), -1) << name;
        EXPECT_FALSE(db().deleteAllFromEntity(QString::fromLatin1(name))) << name;
    }
}

// A channel needs a stored device, and a change needs a row to act on. Both kinds of failure must
// reach the caller as -1 or false.
TEST_F(DatabaseTest, ChannelWritesNeedTheirDeviceAndARow)
{
    auto camera = addDevice(QStringLiteral("cam"), 1);
    Channel orphan(-1, QStringLiteral("lost"), 0, 1, 0, 0, QString(), QString(), -1, nullptr);
    EXPECT_EQ(db().insertChannel(orphan), -1);
    auto missing = std::make_shared<CDevice>();
    missing->uniqueId = 4242;
    // The channel refers to its device weakly, so the local variable has to keep the device alive
    // during the insert.
    orphan.device = missing;
    EXPECT_EQ(db().insertChannel(orphan), -1); // breaks the foreign key
    EXPECT_EQ(count("t_channel"), 1);

    // The values 7, 8, "1.5", "2" and 12 all differ, so two columns swapped in the insert or the
    // read would be noticed below.
    Channel extra(
        -1, QStringLiteral("extra"), 0, 1, 7, 8, QStringLiteral("1.5"), QStringLiteral("2"), 12, camera);
    const int extraId = db().insertChannel(extra);
    ASSERT_GT(extraId, 0);
    auto channels = db().fetchChannelsWithDevice(camera);
    // One channel came with the camera and one was added by hand; the newer one is second.
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(channels[1]->unused1, 7);
    EXPECT_EQ(channels[1]->unused2, 8);
    EXPECT_EQ(channels[1]->mapX, QStringLiteral("1.5"));
    EXPECT_EQ(channels[1]->mapY, QStringLiteral("2"));
    EXPECT_EQ(channels[1]->patrolGroupId, 12);

    EXPECT_TRUE(db().updateChannelName(QStringLiteral("porch 'east'"), extraId));
    EXPECT_EQ(db().fetchChannelsWithDevice(camera)[1]->name, QStringLiteral("porch 'east'"));
    // Changes that find no row are failures, not successes.
    EXPECT_FALSE(db().updateChannelName(QStringLiteral("x"), 9999));
    auto ghost = std::make_shared<CDevice>();
    ghost->uniqueId = 9999;
    // An SQL update that matches no row still runs without an error, so success has to depend on
    // the number of rows changed.
    EXPECT_FALSE(db().updateDevice(*ghost));
    EXPECT_EQ(count("t_device"), 1);
}

// The single read has to give the same nodes, order and back references as reading groups,
// devices, channels and entries one by one. The data mixes a device in a group, one without, one
// whose group id has the wrong kind of group, and a disabled one.
TEST_F(DatabaseTest, TheWholeTreeInOneReadMatchesTheNodeByNodeReads)
{
    auto hall = std::make_shared<Group>(-1, QStringLiteral("hall"), GroupTypeDevice, QString());
    // insertGroup only returns the id, whereas savePollingGroup writes it into the group, which is
    // why the tour needs no such assignment before its id is used below.
    hall->uniqueId = db().insertGroup(*hall);
    auto tour = std::make_shared<Group>(-1, QStringLiteral("tour"), GroupTypePolling, QString());
    auto inHall = addDevice(QStringLiteral("in hall"), 3);
    auto loose = addDevice(QStringLiteral("loose"), 1);
    auto namingTour = addDevice(QStringLiteral("names the tour"), 1);
    auto disabled = addDevice(QStringLiteral("disabled"), 2);
    inHall->group = hall;
    ASSERT_TRUE(db().updateDevice(*inHall));
    // The entries are passed with sequence numbers 1 and 0, so reading them back as 0 and 1 proves
    // that the sequence decides and not the order of insertion.
    ASSERT_GT(db().savePollingGroup(tour,
                  { std::make_shared<Poll>(-1, nullptr, channelId(loose, 0), 5, 1),
                      std::make_shared<Poll>(-1, nullptr, channelId(inHall, 2), 7, 0) }),
        0);
    // A device whose group id names a polling group is in no device group.
    ASSERT_TRUE(raw().exec("update t_device set group_id = " + std::to_string(tour->uniqueId)
        + " where device_name = 'names the tour'"));
    ASSERT_TRUE(raw().exec("update t_device set isenable = 0 where device_name = 'disabled'"));

    const KOVDatabase::DeviceTree tree = db().fetchDeviceTree();
    ASSERT_EQ(tree.groups.size(), 2);
    const auto& treeHall = tree.groups[0];
    const auto& treeTour = tree.groups[1];
    EXPECT_EQ(treeHall->name, QStringLiteral("hall"));
    ASSERT_EQ(treeHall->children.size(), 1);
    // Children are kept under a common base type; the cast also checks that a device group holds
    // devices.
    auto hallDevice = std::dynamic_pointer_cast<CDevice>(treeHall->children[0]);
    ASSERT_TRUE(hallDevice);
    EXPECT_EQ(hallDevice->uniqueId, inHall->uniqueId);
    // Back references must lead to the group object inside this tree, not to the one the test
    // created.
    EXPECT_EQ(hallDevice->group.lock(), treeHall);
    EXPECT_EQ(hallDevice->userPsw, QStringLiteral("pw"));
    ASSERT_EQ(hallDevice->children.size(), 3);
    // Channels are listed by logic id, each pointing back at its device in the same tree.
    for (int i = 0; i < 3; ++i) {
        auto channel = std::dynamic_pointer_cast<Channel>(hallDevice->children[i]);
        ASSERT_TRUE(channel);
        EXPECT_EQ(channel->logicId, i);
        EXPECT_EQ(channel->device.lock(), hallDevice);
    }

    ASSERT_EQ(treeTour->children.size(), 2);
    auto firstEntry = std::dynamic_pointer_cast<Poll>(treeTour->children[0]);
    ASSERT_TRUE(firstEntry);
    EXPECT_EQ(firstEntry->sequenceNum, 0);
    // The entry for the third channel in the hall has sequence number 0 and so comes first, with
    // its waiting time of 7.
    EXPECT_EQ(firstEntry->channelId, channelId(inHall, 2));
    EXPECT_EQ(firstEntry->waitSec, 7);
    EXPECT_EQ(firstEntry->group.lock(), treeTour);

    // The device naming the tour ends up here rather than getting lost, and the disabled one is in
    // neither list.
    ASSERT_EQ(tree.ungroupedDevices.size(), 2);
    EXPECT_EQ(tree.ungroupedDevices[0]->uniqueId, loose->uniqueId);
    EXPECT_EQ(tree.ungroupedDevices[1]->uniqueId, namingTour->uniqueId);
    EXPECT_EQ(tree.ungroupedDevices[0]->children.size(), 1);

    db().disconnect();
    // Reading without a connection gives an empty tree instead of an error the caller has to
    // handle.
    const KOVDatabase::DeviceTree closed = db().fetchDeviceTree();
    EXPECT_TRUE(closed.groups.isEmpty());
    EXPECT_TRUE(closed.ungroupedDevices.isEmpty());
}
