/*
 * Maps rows of t_device, t_channel, t_group and t_poll to model objects and back. Public methods
 * take m_mutex themselves and call one another while holding it, which only the recursive mutex
 * permits; the Locked helpers take no lock and need a caller that holds it. Ownership runs
 * downwards: a group's or device's children hold strong references, while a device, channel or
 * polling entry refers to its parent weakly. Writes of several rows sit in a DatabaseTransaction,
 * and model objects change only after its commit, so a failed write leaves them matching the
 * stored rows.
 */
#include "core/db/KOVDatabase.h"

#include "core/db/DatabaseSchema.h"
#include "core/db/DatabaseTransaction.h"

#include <QHash>

#include <sqlite3.h>

#include <cstring>

// The devices, channels, device and polling groups and polling entries of KOVDatabase.

namespace {

// Parameters 1 to 11 of the device insertion and update, in t_device's column order.
DatabaseStatement& bindDeviceColumns(
    DatabaseStatement& statement, const CDevice& device, const QString& password)
{
    // The password is a separate argument because device.userPsw is clear text, while parameter 4
    // must be the sealed form the caller prepared. The statement is returned so that updateDevice
    // can chain parameters 12 and 13 onto it.
    return statement.bind(1, device.ip)
        .bind(2, device.port)
        .bind(3, device.userName)
        .bind(4, password)
        .bind(5, int(device.type))
        .bind(6, device.rtspPort)
        .bind(7, device.macAddress)
        .bind(8, device.serialNumber)
        .bind(9, device.decoderType)
        .bind(10, device.channelCount)
        .bind(11, device.name);
}

// A device reports its channel count: anything above this is not a device of ours.
constexpr int kMaxChannelsPerDevice = 256;
constexpr int kDaysPerWeek = 7;

// The order of these columns is a contract with fillDevice, which reads them by position. The text
// ends without a space, so whatever is appended must start with one, as " where ..." does.
const char kDeviceColumns[]
    = "select id, device_name, type, ip, port, user_name, user_psw, rtsp_port, mac_address, "
      "serial_number, decoder_type, channel_count from t_device";

// The device columns of kDeviceColumns, from column `id` on, plus `skip` columns between id and the others.
void fillDevice(CDevice& device, const DatabaseStatement& row, const SecretBox& secrets, int skip = 0)
{
    // The id is column 0 in each query; only the other columns shift. With skip 1, as in
    // fetchDeviceTree, the name is read from column 2 and the channel count from column 12 instead
    // of 11. The group is not set here: callers that know it do so themselves.
    device.uniqueId = row.columnInt(0);
    device.name = row.columnText(skip + 1);
    device.type = static_cast<DeviceType>(row.columnInt(skip + 2));
    device.ip = row.columnText(skip + 3);
    device.port = row.columnInt(skip + 4);
    device.userName = row.columnText(skip + 5);
    // A password that does not open (damage) is never handed out: the device's login fails.
    device.userPsw = secrets.reveal(row.columnText(skip + 6), DatabaseSchema::kDevicePassword.context)
                         .value_or(QString());
    device.rtspPort = row.columnInt(skip + 7);
    device.macAddress = row.columnText(skip + 8);
    device.serialNumber = row.columnText(skip + 9);
    device.decoderType = row.columnInt(skip + 10);
    device.channelCount = row.columnInt(skip + 11);
}

// The rows that name a row of a table through a foreign key, directly or through
// another dependent: emptying the table empties these too, so that rows left
// behind by earlier versions (written without the deletion rules) go as well.
struct Dependents {
    // Compared by its characters in deleteAllLocked, so it must be spelled exactly as the schema's
    // table name.
    const char* table;
    // Listed in deletion order, rows that refer to others first: t_poll, links and plans name
    // channels, so they stand before t_channel. The lookup is not recursive, which is why t_device
    // repeats the dependents of t_channel.
    std::vector<const char*> dependents;
};
const Dependents kDependents[] = {
    { "t_device", { "t_poll", "t_alarm_link", "t_alarm_plan", "t_rec_plan", "t_channel" } },
    { "t_channel", { "t_poll", "t_alarm_link", "t_alarm_plan", "t_rec_plan" } },
    { "t_group", { "t_poll" } },
};

// A device read together with its group: the device refers to the group weakly,
// so the group is kept alive by the same allocation as long as the device is.
struct DeviceWithGroup {
    // Declared before the device, so it is destroyed after it: members go in reverse order, and
    // the group outlives the device that points to it.
    std::shared_ptr<Group> group;
    CDevice device;
};

} // namespace

// Devices.

QList<std::shared_ptr<CDevice>> KOVDatabase::fetchDevices()
{
    // The lock is held until the last row is read, so no other thread can use the connection
    // halfway through the list. The devices come back without a group and without channels;
    // disabled rows are left out.
    std::lock_guard lock(m_mutex);
    QList<std::shared_ptr<CDevice>> devices;
    if (!connected())
        return devices;
    DatabaseStatement statement
        = m_connection.prepare(std::string(kDeviceColumns) + " where isenable = 1 order by id");
    while (statement.nextRow()) {
        auto device = std::make_shared<CDevice>();
        fillDevice(*device, statement, m_secrets);
        devices.append(std::move(device));
    }
    return devices;
}

QList<std::shared_ptr<CDevice>> KOVDatabase::fetchDevicesWithType(int type)
{
    std::lock_guard lock(m_mutex);
    QList<std::shared_ptr<CDevice>> devices;
    if (!connected())
        return devices;
    DatabaseStatement statement
        = m_connection.prepare(std::string(kDeviceColumns) + " where isenable = 1 and type = ?1 order by id");
    statement.bind(1, type);
    while (statement.nextRow()) {
        auto device = std::make_shared<CDevice>();
        fillDevice(*device, statement, m_secrets);
        devices.append(std::move(device));
    }
    return devices;
}

QList<std::shared_ptr<CDevice>> KOVDatabase::fetchDevicesWithGroup(const std::shared_ptr<Group>& group)
{
    // The group's children are not emptied first, so fetching twice into the same group object
    // gives it each device twice.
    std::lock_guard lock(m_mutex);
    QList<std::shared_ptr<CDevice>> devices;
    if (!connected())
        return devices;
    DatabaseStatement statement = m_connection.prepare(
        std::string(kDeviceColumns) + " where isenable = 1 and group_id = ?1 order by id");
    // -1 is the stored mark for "in no group", the same value that updateDevice and cancelGroup
    // write, so passing no group selects exactly the devices carrying that mark.
    statement.bind(1, group ? group->uniqueId : -1);
    while (statement.nextRow()) {
        auto device = std::make_shared<CDevice>();
        fillDevice(*device, statement, m_secrets);
        if (group) {
            device->group = group;
            group->children.append(device);
        }
        devices.append(std::move(device));
    }
    return devices;
}

std::shared_ptr<CDevice> KOVDatabase::fetchDeviceWithEntity(const QString& entity, const QString& value)
{
    if (value.isEmpty())
        return nullptr;
    std::lock_guard lock(m_mutex);
    // A column name cannot be bound as a parameter, so the text joined into the SQL is the
    // schema's own string and not the caller's. The value itself is still bound.
    const char* column = DatabaseSchema::columnName("t_device", entity);
    // Stored passwords are sealed: no clear value can equal one, so they are no key to look up by.
    if (!connected() || !column || entity == QLatin1String("user_psw"))
        return nullptr;
    // The first twelve columns follow kDeviceColumns so that fillDevice can read them with no
    // skip; the group's own columns start at 13. The left join keeps a device whose group row is
    // gone. If several devices match, the lowest id wins.
    DatabaseStatement statement = m_connection.prepare(
        "select d.id, d.device_name, d.type, d.ip, d.port, d.user_name, d.user_psw, d.rtsp_port, "
        "d.mac_address, "
        "d.serial_number, d.decoder_type, d.channel_count, d.group_id, g.id, g.group_name, g.type, g.remark "
        "from t_device d left join t_group g on g.id = d.group_id where d.isenable = 1 and d."
        + std::string(column) + " = ?1 order by d.id limit 1");
    statement.bind(1, value);
    if (!statement.nextRow())
        return nullptr;
    auto holder = std::make_shared<DeviceWithGroup>();
    fillDevice(holder->device, statement, m_secrets);
    // A group_id of -1 means no group, and a null g.id means the join found no group row; in both
    // cases the device is returned without one. The device is not added to the group's children:
    // the holder owns the group, so a strong reference back would form a cycle that is never
    // freed.
    if (statement.columnInt(12) >= 0 && !statement.columnIsNull(13)) {
        holder->group = std::make_shared<Group>(statement.columnInt(13), statement.columnText(14),
            static_cast<GroupType>(statement.columnInt(15)), statement.columnText(16));
        holder->device.group = holder->group;
    }
    // This pointer addresses the device but shares the holder's reference count, so the group
    // lives as long as any copy of the pointer. Copying the CDevice itself keeps only the weak
    // reference, and the group may then vanish.
    return std::shared_ptr<CDevice>(holder, &holder->device);
}

int KOVDatabase::insertDevice(const CDevice& device)
{
    std::lock_guard lock(m_mutex);
    QString password;
    // The sealing context must be the one fillDevice uses to reveal the password. If sealing
    // fails, nothing is inserted, so clear text never reaches the table.
    if (!connected() || !sealed(device.userPsw, DatabaseSchema::kDevicePassword.context, &password))
        return -1;
    // group_id is not among the columns, so a new row gets the schema's default even if the device
    // object has a group. It takes updateDevice to store the membership.
    DatabaseStatement statement = m_connection.prepare(
        "insert into t_device (ip, port, user_name, user_psw, type, rtsp_port, mac_address, serial_number, "
        "decoder_type, channel_count, device_name) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    bindDeviceColumns(statement, device, password);
    return insertRow(statement);
}

bool KOVDatabase::updateDevice(const CDevice& device)
{
    std::lock_guard lock(m_mutex);
    QString password;
    // The password is worked out before the update because passwordToStore may need the value now
    // stored in this row, which the update overwrites.
    if (!connected()
        || !passwordToStore(device.userPsw, DatabaseSchema::kDevicePassword, device.uniqueId, &password))
        return false;
    // The group must still be alive at this point. An unset or expired reference is written as -1
    // and takes the device out of its group, so a caller changing only the name or address must
    // still supply the group.
    const std::shared_ptr<Group> group = device.group.lock();
    DatabaseStatement statement = m_connection.prepare(
        "update t_device set ip = ?1, port = ?2, user_name = ?3, user_psw = ?4, type = ?5, rtsp_port = ?6, "
        "mac_address = ?7, serial_number = ?8, decoder_type = ?9, channel_count = ?10, device_name = ?11, "
        "group_id = ?12 where id = ?13");
    bindDeviceColumns(statement, device, password)
        .bind(12, group ? group->uniqueId : -1)
        .bind(13, device.uniqueId);
    return completeUpdate(statement);
}

bool KOVDatabase::deleteDevice(const CDevice& device)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return false;
    // Only the device's own row is named here; unlike deleteAllLocked, this leaves rows that refer
    // to it to the deletion rules of the schema. An id that no row has is not a failure: the
    // statement completes and the answer is true.
    DatabaseStatement statement = m_connection.prepare("delete from t_device where id = ?1");
    statement.bind(1, device.uniqueId);
    return statement.execute();
}

bool KOVDatabase::deleteAllFromEntity(const QString& table)
{
    std::lock_guard lock(m_mutex);
    const char* name = DatabaseSchema::tableName(table);
    if (!connected() || !name)
        return false;
    return deleteAllLocked(name);
}

bool KOVDatabase::deleteAllLocked(const char* table)
{
    // Opens its own transaction even when removeAllDevicesAndGroups already has one open, so it
    // can be called alone or inside a larger operation. Each early return leaves without a commit.
    DatabaseTransaction transaction(m_connection);
    if (!transaction.isActive())
        return false;
    // At most one entry matches. A table without an entry, such as a log table, skips the inner
    // loop and is simply emptied below.
    for (const auto& entry : kDependents) {
        if (std::strcmp(entry.table, table) != 0)
            continue;
        for (const char* dependent : entry.dependents) {
            DatabaseStatement statement = m_connection.prepare(std::string("delete from ") + dependent);
            if (!statement.execute())
                return false;
        }
    }
    DatabaseStatement statement = m_connection.prepare(std::string("delete from ") + table);
    if (!statement.execute())
        return false;
    return transaction.commit();
}

int KOVDatabase::insertDeviceWithChannels(const std::shared_ptr<CDevice>& device)
{
    std::lock_guard lock(m_mutex);
    // Zero channels are allowed and store the device row alone; 256 is the largest count accepted.
    // The check comes before any write because the count drives the loop: each channel costs 16
    // rows (1 channel, 14 plan rows, 1 link), so a device with 4 channels writes 65.
    if (!connected() || !device || device->channelCount < 0 || device->channelCount > kMaxChannelsPerDevice)
        return -1;
    DatabaseTransaction transaction(m_connection);
    if (!transaction.isActive())
        return -1;
    const int deviceId = insertDevice(*device);
    if (deviceId < 0)
        return -1;
    // The new channels are gathered here and not in the device's children, so a failure at any
    // later row just drops the list and leaves the device as it was.
    QList<std::shared_ptr<Channel>> channels;
    channels.reserve(device->channelCount);
    for (int index = 0; index < device->channelCount; ++index) {
        // The index serves as the logic id, so channels count from 0. The leading -1 is a
        // placeholder id until the row exists, and the later -1 means the channel is in no polling
        // group.
        auto channel = std::make_shared<Channel>(
            -1, Channel::defaultName(*device, index), 0, index, 0, 0, QString(), QString(), -1, device);
        // insertChannel would take the parent id from device->uniqueId, which is not set until the
        // commit, so the new id is passed directly.
        const int channelId = insertChannelLocked(*channel, deviceId);
        if (channelId < 0)
            return -1;
        for (int weekday = 0; weekday < kDaysPerWeek; ++weekday) {
            if (insertScheduledTaskWithChannelId(
                    channelId, ScheduledTask::kFullDay, weekday, QStringLiteral("t_rec_plan"))
                    < 0
                || insertScheduledTaskWithChannelId(channelId, 0, weekday, QStringLiteral("t_alarm_plan"))
                    < 0)
                return -1;
        }
        if (insertAlarmLinkage(AlarmLink(-1, 0, 0, channelId)) < 0)
            return -1;
        channel->uniqueId = channelId;
        channels.append(std::move(channel));
    }
    // A commit can fail too, so the ids and children are handed to the caller's device only once
    // it has succeeded.
    if (!transaction.commit())
        return -1;
    device->uniqueId = deviceId;
    for (const auto& channel : channels)
        device->children.append(channel);
    return deviceId;
}

bool KOVDatabase::removeAllDevicesAndGroups()
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return false;
    DatabaseTransaction transaction(m_connection);
    // Each call runs its own transaction inside this one, and the outer commit completes the
    // whole. Both tables list t_poll as a dependent; the second pass simply finds it already
    // empty.
    if (!transaction.isActive() || !deleteAllLocked("t_group") || !deleteAllLocked("t_device"))
        return false;
    return transaction.commit();
}

// Runs four queries however many devices there are, and links their rows in memory by id. The
// order matters: groups must exist before devices and polling entries can be hung on them, and
// devices before their channels. The lock spans all four, so no other thread's write through this
// object falls between them.
KOVDatabase::DeviceTree KOVDatabase::fetchDeviceTree()
{
    std::lock_guard lock(m_mutex);
    DeviceTree tree;
    if (!connected())
        return tree;
    // Finds a parent by id; the order of the groups is kept by tree.groups, since a hash has none.
    QHash<int, std::shared_ptr<Group>> groups;
    DatabaseStatement groupRows
        = m_connection.prepare("select id, group_name, type, remark from t_group order by id");
    while (groupRows.nextRow()) {
        auto group = std::make_shared<Group>(groupRows.columnInt(0), groupRows.columnText(1),
            static_cast<GroupType>(groupRows.columnInt(2)), groupRows.columnText(3));
        groups.insert(group->uniqueId, group);
        tree.groups.append(std::move(group));
    }
    QHash<int, std::shared_ptr<CDevice>> devices;
    DatabaseStatement deviceRows = m_connection.prepare(
        "select id, group_id, device_name, type, ip, port, user_name, user_psw, rtsp_port, mac_address, "
        "serial_number, decoder_type, channel_count from t_device where isenable = 1 order by id");
    while (deviceRows.nextRow()) {
        auto device = std::make_shared<CDevice>();
        fillDevice(*device, deviceRows, m_secrets, 1);
        // value() gives a null pointer for an id that is not in the hash. So a device with
        // group_id -1, one whose group row is gone and one that names a polling group all end up
        // among the ungrouped devices, and none is lost from the tree.
        const auto group = groups.value(deviceRows.columnInt(1));
        if (group && group->type == GroupTypeDevice) {
            device->group = group;
            group->children.append(device);
        } else {
            tree.ungroupedDevices.append(device);
        }
        // Disabled devices were filtered out by the query and so are missing from this hash, which
        // is how the channel loop recognises their channels.
        devices.insert(device->uniqueId, std::move(device));
    }
    DatabaseStatement channelRows = m_connection.prepare(
        "select id, channel_name, type, logic_id, unused1, unused2, map_x, map_y, group_id, device_id "
        "from t_channel where isenable = 1 order by device_id, logic_id");
    std::shared_ptr<CDevice> device;
    while (channelRows.nextRow()) {
        const int deviceId = channelRows.columnInt(9);
        // The rows arrive sorted by device, so a lookup is needed only when the id changes: rows
        // for devices 3, 3, 3, 7 take two. Sorting by logic_id within a device also gives its
        // children their order.
        if (!device || device->uniqueId != deviceId)
            device = devices.value(deviceId);
        if (!device)
            continue; // a disabled device's channels
        device->children.append(std::make_shared<Channel>(channelRows.columnInt(0), channelRows.columnText(1),
            channelRows.columnInt(2), channelRows.columnInt(3), channelRows.columnInt(4),
            channelRows.columnInt(5), channelRows.columnText(6), channelRows.columnText(7),
            channelRows.columnInt(8), device));
    }
    DatabaseStatement pollRows = m_connection.prepare("select id, channel_id, wait_sec, sequence_num, "
                                                      "group_id from t_poll order by group_id, sequence_num");
    std::shared_ptr<Group> group;
    while (pollRows.nextRow()) {
        const int groupId = pollRows.columnInt(4);
        // The same run-by-run lookup as for channels, relying on the sort by group_id. Entries
        // whose group was not read are passed over.
        if (!group || group->uniqueId != groupId)
            group = groups.value(groupId);
        if (!group)
            continue;
        group->children.append(std::make_shared<Poll>(pollRows.columnInt(0), group, pollRows.columnInt(1),
            pollRows.columnInt(2), pollRows.columnInt(3)));
    }
    return tree;
}

// Channels.

QList<std::shared_ptr<Channel>> KOVDatabase::fetchChannelsWithDevice(const std::shared_ptr<CDevice>& device)
{
    std::lock_guard lock(m_mutex);
    QList<std::shared_ptr<Channel>> channels;
    if (!connected() || !device)
        return channels;
    DatabaseStatement statement = m_connection.prepare(
        "select id, channel_name, type, logic_id, unused1, unused2, map_x, map_y, group_id "
        "from t_channel where device_id = ?1 and isenable = 1 order by logic_id");
    statement.bind(1, device->uniqueId);
    while (statement.nextRow()) {
        auto channel = std::make_shared<Channel>(statement.columnInt(0), statement.columnText(1),
            statement.columnInt(2), statement.columnInt(3), statement.columnInt(4), statement.columnInt(5),
            statement.columnText(6), statement.columnText(7), statement.columnInt(8), device);
        // The channel refers back to the device weakly, so the device must be kept alive by the
        // caller for as long as channel.device is used.
        device->children.append(channel);
        channels.append(std::move(channel));
    }
    return channels;
}

int KOVDatabase::fetchChannelIdWithDeviceId(int deviceId, int logicId)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return -1;
    // If a device has several rows for one logic id, the newest wins: with ids 5 and 9 the answer
    // is 9. Disabled channels count here, unlike in fetchChannelsWithDevice.
    DatabaseStatement statement = m_connection.prepare(
        "select id from t_channel where device_id = ?1 and logic_id = ?2 order by id desc limit 1");
    statement.bind(1, deviceId).bind(2, logicId);
    return statement.nextRow() ? statement.columnInt(0) : -1;
}

int KOVDatabase::insertChannel(const Channel& channel)
{
    std::lock_guard lock(m_mutex);
    // The device is referred to weakly, so it may already be gone; without it there is no
    // device_id to store.
    const std::shared_ptr<CDevice> device = channel.device.lock();
    if (!connected() || !device)
        return -1;
    return insertChannelLocked(channel, device->uniqueId);
}

int KOVDatabase::insertChannelLocked(const Channel& channel, int deviceId)
{
    // The parent id comes from deviceId alone and channel.device is not looked at, which lets
    // insertDeviceWithChannels store channels before their device object has its id. The channel's
    // own uniqueId is ignored and left unchanged.
    DatabaseStatement statement
        = m_connection.prepare("insert into t_channel (logic_id, device_id, channel_name, type, group_id, "
                               "unused1, unused2, map_x, map_y) "
                               "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    statement.bind(1, channel.logicId)
        .bind(2, deviceId)
        .bind(3, channel.name)
        .bind(4, channel.type)
        .bind(5, channel.patrolGroupId)
        .bind(6, channel.unused1)
        .bind(7, channel.unused2)
        .bind(8, channel.mapX)
        .bind(9, channel.mapY);
    return insertRow(statement);
}

bool KOVDatabase::updateChannelName(const QString& name, int uniqueId)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return false;
    DatabaseStatement statement
        = m_connection.prepare("update t_channel set channel_name = ?1 where id = ?2");
    statement.bind(1, name).bind(2, uniqueId);
    return completeUpdate(statement);
}

int KOVDatabase::fetchEntityCount(const QString& table)
{
    std::lock_guard lock(m_mutex);
    const char* name = DatabaseSchema::tableName(table);
    if (!connected() || !name)
        return -1;
    // Counts disabled rows as well, so the number for t_device can exceed the size of
    // fetchDevices(). An empty table answers 0, which keeps it apart from the -1 of a failure.
    DatabaseStatement statement = m_connection.prepare(std::string("select count(*) from ") + name);
    return statement.nextRow() ? statement.columnInt(0) : -1;
}

// Groups.

QList<std::shared_ptr<Group>> KOVDatabase::fetchGroups()
{
    std::lock_guard lock(m_mutex);
    QList<std::shared_ptr<Group>> groups;
    if (!connected())
        return groups;
    DatabaseStatement statement
        = m_connection.prepare("select id, group_name, type, remark from t_group order by id");
    while (statement.nextRow()) {
        // Only the group's own row is read; its children stay empty until fetchDevicesWithGroup or
        // fetchPollsWithGroup fills them.
        groups.append(std::make_shared<Group>(statement.columnInt(0), statement.columnText(1),
            static_cast<GroupType>(statement.columnInt(2)), statement.columnText(3)));
    }
    return groups;
}

int KOVDatabase::insertGroup(const Group& group)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return -1;
    DatabaseStatement statement
        = m_connection.prepare("insert into t_group (group_name, type, remark) values (?1, ?2, ?3)");
    // The group is taken as const and keeps its old uniqueId; the caller must store the returned
    // id itself, as savePollingGroup does after its commit.
    statement.bind(1, group.name).bind(2, int(group.type)).bind(3, group.remark);
    return insertRow(statement);
}

bool KOVDatabase::updateGroup(const Group& group)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return false;
    DatabaseStatement statement
        = m_connection.prepare("update t_group set group_name = ?1, type = ?2, remark = ?3 where id = ?4");
    statement.bind(1, group.name).bind(2, int(group.type)).bind(3, group.remark).bind(4, group.uniqueId);
    return completeUpdate(statement);
}

bool KOVDatabase::cancelGroup(const Group& group)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return false;
    DatabaseTransaction transaction(m_connection);
    if (!transaction.isActive())
        return false;
    {
        // The type in the object passed, not the stored one, decides which table is released, so
        // it must match the row. Members are released before the group row goes, so they do not
        // keep the id of a deleted group. A group without members changes no row here, and that is
        // no failure.
        DatabaseStatement release = m_connection.prepare(group.type == GroupTypeDevice
                ? "update t_device set group_id = -1 where group_id = ?1"
                : "update t_channel set group_id = -1 where group_id = ?1");
        release.bind(1, group.uniqueId);
        if (!release.execute())
            return false;
    }
    // t_poll is not named here: the group's entries go through the schema's deletion rule for the
    // group row.
    DatabaseStatement remove = m_connection.prepare("delete from t_group where id = ?1");
    remove.bind(1, group.uniqueId);
    if (!remove.execute())
        return false;
    return transaction.commit();
}

// Polling entries.

QList<std::shared_ptr<Poll>> KOVDatabase::fetchPollsWithGroup(const std::shared_ptr<Group>& group)
{
    std::lock_guard lock(m_mutex);
    QList<std::shared_ptr<Poll>> polls;
    if (!connected() || !group)
        return polls;
    DatabaseStatement statement = m_connection.prepare("select id, channel_id, wait_sec, sequence_num from "
                                                       "t_poll where group_id = ?1 order by sequence_num");
    statement.bind(1, group->uniqueId);
    while (statement.nextRow()) {
        polls.append(std::make_shared<Poll>(statement.columnInt(0), group, statement.columnInt(1),
            statement.columnInt(2), statement.columnInt(3)));
    }
    // Added only after the reading has ended, and without emptying the children first, so a second
    // call on the same group object repeats its entries.
    for (const auto& poll : polls)
        group->children.append(poll);
    return polls;
}

int KOVDatabase::insertPoll(const Poll& poll)
{
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<Group> group = poll.group.lock();
    if (!connected() || !group || group->uniqueId < 0)
        return -1;
    DatabaseStatement statement = m_connection.prepare(
        "insert into t_poll (group_id, channel_id, wait_sec, sequence_num) values (?1, ?2, ?3, ?4)");
    statement.bind(1, group->uniqueId)
        .bind(2, poll.channelId)
        .bind(3, poll.waitSec)
        .bind(4, poll.sequenceNum);
    return insertRow(statement);
}

int KOVDatabase::savePollingGroup(
    const std::shared_ptr<Group>& group, const QList<std::shared_ptr<Poll>>& polls)
{
    std::lock_guard lock(m_mutex);
    if (!connected() || !group)
        return -1;
    DatabaseTransaction transaction(m_connection);
    if (!transaction.isActive())
        return -1;
    // A negative id marks a group that was never stored, so there is nothing to dissolve.
    // Otherwise the old rows must go first, while the object still carries the old id.
    // cancelGroup's own transaction runs inside this one, so a later failure also undoes the
    // removal.
    if (group->uniqueId >= 0 && !cancelGroup(*group))
        return -1;
    // The new id stays in a local variable until the commit; group->uniqueId still names the old
    // row, which is right if the save fails.
    const int groupId = insertGroup(*group);
    if (groupId < 0)
        return -1;
    QList<int> pollIds;
    pollIds.reserve(polls.size());
    for (const auto& poll : polls) {
        // A single null entry abandons the whole save, including the entries already inserted, so
        // pollIds always has one id per entry, in the same order.
        if (!poll)
            return -1;
        // insertPoll is not used because it takes the group id from poll->group, which may be
        // unset or still carry the old id at this point.
        DatabaseStatement statement = m_connection.prepare(
            "insert into t_poll (group_id, channel_id, wait_sec, sequence_num) values (?1, ?2, ?3, ?4)");
        statement.bind(1, groupId).bind(2, poll->channelId).bind(3, poll->waitSec).bind(4, poll->sequenceNum);
        const int pollId = insertRow(statement);
        if (pollId < 0)
            return -1;
        pollIds.append(pollId);
    }
    if (!transaction.commit())
        return -1;
    group->uniqueId = groupId;
    // Safe to pair by index, since each entry added exactly one id. The group's children are not
    // touched, so a caller that shows them must bring them up to date itself.
    for (qsizetype i = 0; i < polls.size(); ++i) {
        polls[i]->uniqueId = pollIds[i];
        polls[i]->group = group;
    }
    return groupId;
}
