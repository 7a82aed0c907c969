#pragma once

// The local database kov.db: devices, channels, device and polling groups,
// polling entries, weekly plans, alarm linkage, users, user groups and the
// operation log, in one SQLite file in the application-support folder.
// One object for the process (sharedKOVDatabase); any thread may call it, and
// one recursive mutex serialises every operation for its whole run. Records
// handed out are new objects owned by the caller; the database keeps none.
//
// Results: insertions answer the new id or -1, updates and deletions true when
// they completed (updates only when they changed a row), list reads a list
// (empty on failure), single reads a record or nothing; after disconnect()
// every operation answers its failure value. Every value is bound as a
// parameter; table and column names given by callers must be names of the
// schema, otherwise the operation fails. Stored passwords are sealed (see
// SecretBox) and come back in clear; one that does not open (damage) comes back
// empty, never matches a login, and is kept as it is by an update that hands
// that empty password back.

#include "core/db/DatabaseConnection.h"
#include "core/db/DatabaseSchema.h"
#include "core/db/SecretBox.h"
#include "core/model/AlarmLink.h"
#include "core/model/CDevice.h"
#include "core/model/Channel.h"
#include "core/model/Group.h"
#include "core/model/KOVUser.h"
#include "core/model/Log.h"
#include "core/model/Poll.h"
#include "core/model/ScheduledTask.h"
#include "core/model/UserGroup.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class KOVDatabase {
public:
    // The user default holding the password that the default administrator
    // account gets when it is made (empty when the default is absent).
    static const QString kAdminInitialPasswordKey;

    // Opens kov.db in Paths::applicationSupport() on the first call. When the
    // folder, the file or its key cannot be used, the reason is logged and the
    // process ends with a non-zero status; the file is left as it was.
    static KOVDatabase& sharedKOVDatabase();

    KOVDatabase(const KOVDatabase&) = delete;
    KOVDatabase& operator=(const KOVDatabase&) = delete;

    // Opening at the default path (see sharedKOVDatabase); nothing when connected.
    void initDatabase();
    // Opens the database file at `databasePath` (closing any open one). First,
    // writing nothing: checks that the file is ours, loads or makes the key file
    // beside it and checks it against the stored passwords. Then, in one
    // transaction, makes missing tables and seals the passwords an older version
    // left in clear (once: from then on a value that does not open is damage,
    // logged and refused); last, adds the default rows. False, with the reason
    // logged and the file untouched, when it cannot. Tests use it with a temporary folder.
    bool openAtPath(const QString& databasePath);
    // Gives user groups 2 and 3 the names that match their levels (databases written before V0.0.5).
    void migration();
    void disconnect();
    bool isConnected() const;
    QString path() const;
    // The largest id of the table; -1 when it has no row or the name is not a table of ours.
    int fetchLatestIdFromTable(const QString& table);

    // Devices.
    QList<std::shared_ptr<CDevice>> fetchDevices();
    QList<std::shared_ptr<CDevice>> fetchDevicesWithType(int type);
    // Devices whose group is `group` (none: devices in no group), ordered by id; each
    // device's group is `group` and each is appended to its children.
    QList<std::shared_ptr<CDevice>> fetchDevicesWithGroup(const std::shared_ptr<Group>& group);
    // The first device whose column `entity` equals `value`, with its group when the
    // group row exists (the returned device keeps that group alive); nullptr for an
    // empty value, an unknown column or no match.
    std::shared_ptr<CDevice> fetchDeviceWithEntity(const QString& entity, const QString& value);
    int insertDevice(const CDevice& device);
    bool updateDevice(const CDevice& device);
    bool deleteDevice(const CDevice& device);
    // Empties the table together with every row that depends on it (a device's
    // channels, a channel's entries, links and plans, a group's entries).
    bool deleteAllFromEntity(const QString& table);

    // Stores a new device with its channels (0 .. channelCount-1, default names),
    // for each channel seven recording-plan rows (all half hours), seven alarm-plan
    // rows (none) and one alarm link (type 0, nothing linked), all or nothing.
    // On success the device takes its id and its new channels as children; returns
    // the id, or -1 with nothing written and the device unchanged.
    int insertDeviceWithChannels(const std::shared_ptr<CDevice>& device);
    // Removes every group and every device with all their rows, all or nothing.
    bool removeAllDevicesAndGroups();

    // The whole device tree in one read, as the per-node reads would build it:
    // every group in id order, a device group holding its devices (ordered by id,
    // each bound to the group), a polling group its entries (by sequence number,
    // each bound to the group), every device its channels (by logic id); then the
    // devices that are in no device group. Empty when the reads fail.
    struct DeviceTree {
        QList<std::shared_ptr<Group>> groups;
        QList<std::shared_ptr<CDevice>> ungroupedDevices;
    };
    DeviceTree fetchDeviceTree();

    // Channels.
    // The device's enabled channels ordered by logic id, each bound to `device` and
    // appended to its children (which are not emptied first).
    QList<std::shared_ptr<Channel>> fetchChannelsWithDevice(const std::shared_ptr<CDevice>& device);
    int fetchChannelIdWithDeviceId(int deviceId, int logicId);
    // -1, writing nothing, when the channel has no device.
    int insertChannel(const Channel& channel);
    bool updateChannelName(const QString& name, int uniqueId);
    int fetchEntityCount(const QString& table);

    // Groups.
    QList<std::shared_ptr<Group>> fetchGroups();
    int insertGroup(const Group& group);
    bool updateGroup(const Group& group);
    // Releases the group's devices (device group) or channels (polling group), then
    // deletes it with its polling entries, all or nothing.
    bool cancelGroup(const Group& group);

    // Polling entries.
    // The group's entries ordered by sequence number, each bound to `group`; the
    // list is appended to the group's children.
    QList<std::shared_ptr<Poll>> fetchPollsWithGroup(const std::shared_ptr<Group>& group);
    // -1, writing nothing, when the entry's group is missing or not stored.
    int insertPoll(const Poll& poll);
    // Saves a polling group with its entries in one go: dissolves the stored group
    // (when it has an id), stores it anew, then the entries in order. On success the
    // group takes its new id, each entry its id and the group; returns the group's
    // id, or -1 with the stored group and entries as they were.
    int savePollingGroup(const std::shared_ptr<Group>& group, const QList<std::shared_ptr<Poll>>& polls);

    // Plans; `entity` is "t_rec_plan" or "t_alarm_plan".
    QList<ScheduledTask> fetchScheduledTasksWithChannel(const Channel& channel, const QString& entity);
    QList<ScheduledTask> fetchScheduledTasksWithWeekday(int weekday, const QString& entity);
    int insertScheduledTaskWithChannelId(int channelId, int64_t data, int weekday, const QString& entity);
    // False when the channel has no row for that weekday.
    bool updateScheduledData(int64_t data, int chnId, int weekday, const QString& entity);
    // One weekly plan (the masks of weekdays 0 to 6) written into `entity` for every
    // channel of `channelIds`, and, when `link` is given, its linkage into each channel's
    // alarm link of link->alarmType, in one transaction: all or nothing. A weekday row or
    // a link row the channel lacks is inserted. False, with nothing written, when a write
    // fails (a channel that is not stored) or `entity` is not a plan table.
    bool updateScheduledDataOfChannels(const QList<int>& channelIds, const std::array<int64_t, 7>& schedule,
        const QString& entity, const std::optional<AlarmLink>& link = std::nullopt);

    // Alarm linkage.
    std::optional<AlarmLink> fetchAlarmLinkWithChannelId(int channelId);
    int insertAlarmLinkage(const AlarmLink& link);
    // False when the channel has no link of that alarm type.
    bool updateAlarmLink(uint64_t linkage, int alarmType, int channelId);

    // User groups.
    int insertUserGroup(const QString& name, const QString& remark, const QString& right, int level);
    int fetchUserGroupIdWithName(const QString& name);
    QList<UserGroup> fetchUserGroups();
    std::optional<UserGroup> fetchUserGroupWithUniqueId(int uniqueId);

    // Users.
    QList<KOVUser> fetchUsers();
    std::optional<KOVUser> fetchUserWithUniqueId(int uniqueId);
    std::optional<KOVUser> fetchUserWithUserName(const QString& userName);
    // The login test: the first user with exactly this name and this clear password.
    std::optional<KOVUser> fetchUserWithUserNamePassword(const QString& userName, const QString& password);
    int fetchRootId();
    // -1 for a second "admin".
    int insertUser(const KOVUser& user);
    // False, changing nothing, when another account holds the new name.
    bool updateUser(const KOVUser& user);
    bool deleteUser(const KOVUser& user);

    // Operation log; dates are "yyyy-MM-dd HH:mm:ss", local time, both bounds included.
    int insertLog(const QString& opt, const QString& type, const QString& event);
    QList<Log> fetchLogsFromDate(const QString& fromDate, const QString& toDate);

private:
    KOVDatabase() = default;
    ~KOVDatabase();

    bool openLocked(const QString& databasePath);
    void addDefaultRows();
    bool connected() const { return m_connection.isOpen(); }
    int insertRow(DatabaseStatement& statement);
    bool completeUpdate(DatabaseStatement& statement);
    // Executes the statement: the rows it changed, or -1 when it failed.
    int changedRows(DatabaseStatement& statement);
    // The bound updates of one plan row and of one alarm link.
    DatabaseStatement planUpdate(const char* table, int64_t data, int channelId, int weekday);
    DatabaseStatement alarmLinkUpdate(uint64_t linkage, int alarmType, int channelId);
    bool deleteAllLocked(const char* table);
    int insertChannelLocked(const Channel& channel, int deviceId);
    bool sealed(const QString& clearText, const char* context, QString* stored) const;
    // What an update stores for the password of row `id`: the clear text sealed, or the
    // stored value as it is when that value does not open and the update hands back empty text.
    bool passwordToStore(
        const QString& clearText, const DatabaseSchema::PasswordColumn& column, int id, QString* stored);

    mutable std::recursive_mutex m_mutex;
    DatabaseConnection m_connection;
    SecretBox m_secrets;
    mutable QString m_path; // filled on first use
};
