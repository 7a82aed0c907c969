/*
 * Stores two kinds of settings per channel: weekly plans, as rows keyed by channel and weekday in
 * a table picked by the entity, and alarm linkage flags in t_alarm_link. The fetch, insert and
 * update calls take m_mutex and then check the connection; planUpdate and alarmLinkUpdate do
 * neither and rely on their callers for both. updateScheduledDataOfChannels combines the two kinds
 * in one transaction and calls insert methods that lock again, so m_mutex must let one thread lock
 * it repeatedly.
 */
#include "core/db/KOVDatabase.h"

#include "core/db/DatabaseSchema.h"
#include "core/db/DatabaseTransaction.h"

// The weekly plans and the alarm linkage of KOVDatabase.

namespace {

// The stored linkage is spread over one column per bit, each holding 0 or the bit.
constexpr uint64_t kRecordBit = AlarmLinkRecord;
constexpr uint64_t kSoundBit = AlarmLinkSound;
constexpr uint64_t kSnapshotBit = AlarmLinkSnapshot;
constexpr uint64_t kShowVideoBit = AlarmLinkShowVideo;

} // namespace

// Sorting by week and then id puts rows that share a weekday next to each other, lowest id first.
QList<ScheduledTask> KOVDatabase::fetchScheduledTasksWithChannel(
    const Channel& channel, const QString& entity)
{
    std::lock_guard lock(m_mutex);
    QList<ScheduledTask> tasks;
    // SQL cannot bind a table name as a parameter, so it is joined into the text. The name comes
    // from planTableName, never from the entity string itself, and a null name yields an empty
    // list, just like a channel without plans.
    const char* table = DatabaseSchema::planTableName(entity);
    if (!connected() || !table)
        return tasks;
    DatabaseStatement statement = m_connection.prepare(
        std::string("select id, week, data from ") + table + " where channel_id = ?1 order by week, id");
    statement.bind(1, channel.uniqueId);
    while (statement.nextRow())
        tasks.append(ScheduledTask(
            statement.columnInt(0), statement.columnInt(1), channel.uniqueId, statement.columnInt64(2)));
    return tasks;
}

// The mirror of the query by channel: the weekday comes from the argument and the channel from the
// row. The weekday is not range checked; the batch update numbers them 0 to 6.
QList<ScheduledTask> KOVDatabase::fetchScheduledTasksWithWeekday(int weekday, const QString& entity)
{
    std::lock_guard lock(m_mutex);
    QList<ScheduledTask> tasks;
    const char* table = DatabaseSchema::planTableName(entity);
    if (!connected() || !table)
        return tasks;
    DatabaseStatement statement = m_connection.prepare(
        std::string("select id, channel_id, data from ") + table + " where week = ?1 order by id");
    statement.bind(1, weekday);
    while (statement.nextRow())
        tasks.append(
            ScheduledTask(statement.columnInt(0), weekday, statement.columnInt(1), statement.columnInt64(2)));
    return tasks;
}

// Adds a row without looking for one with the same channel and weekday, so a caller that wants a
// single row must try an update first. A negative result means failure.
int KOVDatabase::insertScheduledTaskWithChannelId(
    int channelId, int64_t data, int weekday, const QString& entity)
{
    std::lock_guard lock(m_mutex);
    const char* table = DatabaseSchema::planTableName(entity);
    if (!connected() || !table)
        return -1;
    DatabaseStatement statement = m_connection.prepare(
        std::string("insert into ") + table + " (channel_id, data, week) values (?1, ?2, ?3)");
    statement.bind(1, channelId).bind(2, std::int64_t(data)).bind(3, weekday);
    return insertRow(statement);
}

// Changes existing rows only; a weekday the channel has no row for is not added here.
bool KOVDatabase::updateScheduledData(int64_t data, int chnId, int weekday, const QString& entity)
{
    std::lock_guard lock(m_mutex);
    const char* table = DatabaseSchema::planTableName(entity);
    if (!connected() || !table)
        return false;
    DatabaseStatement statement = planUpdate(table, data, chnId, weekday);
    return completeUpdate(statement);
}

// Updates each row or inserts it where none matched. A channel that has rows for weekdays 0 and 1
// only gets two updates and five inserts.
bool KOVDatabase::updateScheduledDataOfChannels(const QList<int>& channelIds,
    const std::array<int64_t, 7>& schedule, const QString& entity, const std::optional<AlarmLink>& link)
{
    std::lock_guard lock(m_mutex);
    const char* table = DatabaseSchema::planTableName(entity);
    if (!connected() || !table)
        return false;
    DatabaseTransaction transaction(m_connection);
    // Without an active transaction the writes below could be left half done, so nothing is
    // attempted.
    if (!transaction.isActive())
        return false;
    for (const int channelId : channelIds) {
        // With no link given, the stored linkage of the channels stays as it is.
        if (link) {
            DatabaseStatement update = alarmLinkUpdate(link->linkage, link->alarmType, channelId);
            // Below zero is a failure, zero means no row matched and calls for an insert. The -1
            // fills the id, which insertAlarmLinkage does not write.
            const int changed = changedRows(update);
            if (changed < 0
                || (changed == 0
                    && insertAlarmLinkage(AlarmLink(-1, link->alarmType, link->linkage, channelId)) < 0))
                return false;
        }
        // The index into schedule is the weekday number stored in the week column.
        for (int weekday = 0; weekday < int(schedule.size()); ++weekday) {
            const int64_t data = schedule[size_t(weekday)];
            DatabaseStatement update = planUpdate(table, data, channelId, weekday);
            const int changed = changedRows(update);
            if (changed < 0
                || (changed == 0 && insertScheduledTaskWithChannelId(channelId, data, weekday, entity) < 0))
                return false;
        }
    }
    // Reached only when all channels went through; the early returns above leave without
    // committing. An empty channel list commits no change.
    return transaction.commit();
}

// Selects by channel alone, not by alarm type: with row 3 for one type and row 7 for another, row
// 7 is returned.
std::optional<AlarmLink> KOVDatabase::fetchAlarmLinkWithChannelId(int channelId)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return std::nullopt;
    // The last row of the channel wins.
    DatabaseStatement statement = m_connection.prepare(
        "select id, alarm_type, channel_id, is_record, is_play_sound, is_snap from t_alarm_link "
        "where channel_id = ?1 order by id desc limit 1");
    statement.bind(1, channelId);
    if (!statement.nextRow())
        return std::nullopt;
    // A flag counts as set for any non-zero column, so it does not matter whether the row holds 1
    // or the bit itself.
    uint64_t linkage = 0;
    if (statement.columnInt(3) != 0)
        linkage |= kRecordBit;
    if (statement.columnInt(4) != 0)
        linkage |= kSoundBit;
    if (statement.columnInt(5) != 0)
        linkage |= kSnapshotBit;
    return AlarmLink(statement.columnInt(0), statement.columnInt(1), linkage, statement.columnInt(2));
}

int KOVDatabase::insertAlarmLinkage(const AlarmLink& link)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return -1;
    DatabaseStatement statement
        = m_connection.prepare("insert into t_alarm_link (channel_id, alarm_type, is_record, "
                               "is_play_sound, is_snap, is_show_video) values (?1, ?2, ?3, ?4, "
                               "?5, ?6)");
    statement.bind(1, link.channelId)
        .bind(2, link.alarmType)
        .bind(3, int(link.linkage & kRecordBit))
        .bind(4, int(link.linkage & kSoundBit))
        .bind(5, int(link.linkage & kSnapshotBit))
        .bind(6, int(link.linkage & kShowVideoBit));
    return insertRow(statement);
}

// Matches on channel and alarm type together, so rows the channel has for other types keep their
// flags.
bool KOVDatabase::updateAlarmLink(uint64_t linkage, int alarmType, int channelId)
{
    std::lock_guard lock(m_mutex);
    if (!connected())
        return false;
    DatabaseStatement statement = alarmLinkUpdate(linkage, alarmType, channelId);
    return completeUpdate(statement);
}

// The table must not be null, since it is joined into a std::string. The statement is returned
// bound but not yet run, so the caller chooses between completeUpdate and changedRows.
DatabaseStatement KOVDatabase::planUpdate(const char* table, int64_t data, int channelId, int weekday)
{
    DatabaseStatement statement = m_connection.prepare(
        std::string("update ") + table + " set data = ?1 where channel_id = ?2 and week = ?3");
    statement.bind(1, std::int64_t(data)).bind(2, channelId).bind(3, weekday);
    return statement;
}

// Overwrites all four flag columns: a bit missing from linkage is stored as 0, and a linkage of 0
// clears them all.
DatabaseStatement KOVDatabase::alarmLinkUpdate(uint64_t linkage, int alarmType, int channelId)
{
    DatabaseStatement statement
        = m_connection.prepare("update t_alarm_link set is_record = ?1, is_play_sound = ?2, "
                               "is_snap = ?3, is_show_video = ?4 where channel_id = ?5 and "
                               "alarm_type = ?6");
    statement.bind(1, int(linkage & kRecordBit))
        .bind(2, int(linkage & kSoundBit))
        .bind(3, int(linkage & kSnapshotBit))
        .bind(4, int(linkage & kShowVideoBit))
        .bind(5, channelId)
        .bind(6, alarmType);
    return statement;
}
