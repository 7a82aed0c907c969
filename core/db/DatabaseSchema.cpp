/*
 * Keeps the expected layout of the database as data and compares a file with it. An opening calls
 * verifyExisting() first, which only reads, and create() afterwards, which adds the tables and
 * indexes that are absent. The name lookups search the same list and hand back its own literal, so
 * a statement text built from the result carries none of the caller's characters. The connection
 * belongs to the caller, who also provides the transaction around create().
 */
#include "core/db/DatabaseSchema.h"

#include "core/db/DatabaseConnection.h"

#include <sqlite3.h>

#include <cstring>

namespace {

// The column list and the create text of an entry must agree in names and order: verifyExisting()
// compares the list by position with the columns of the file, so a mismatch would get a file made
// here refused at its next opening. In t_device, for instance, group_id must be at index 13.
// "right" is quoted in the statement because it is an SQL keyword, but listed bare, as SQLite
// reports it.
const std::vector<DatabaseSchema::Table> kTables = {
    { "t_device",
        { "id", "ip", "port", "user_name", "user_psw", "type", "isenable", "rtsp_port", "mac_address",
            "serial_number", "decoder_type", "channel_count", "device_name", "group_id" },
        "create table if not exists t_device (id INTEGER PRIMARY KEY AUTOINCREMENT, ip TEXT, port INTEGER, "
        "user_name TEXT, user_psw TEXT, type INTEGER, isenable INTEGER DEFAULT 1, rtsp_port INTEGER, "
        "mac_address TEXT, serial_number TEXT, decoder_type INTEGER, channel_count INTEGER, device_name "
        "TEXT, "
        "group_id INTEGER DEFAULT -1)" },
    { "t_channel",
        { "id", "logic_id", "device_id", "channel_name", "type", "group_id", "unused1", "unused2", "isenable",
            "map_x", "map_y" },
        "create table if not exists t_channel (id INTEGER PRIMARY KEY AUTOINCREMENT, logic_id INTEGER, "
        "device_id INTEGER REFERENCES t_device(id) on delete cascade on update cascade, channel_name TEXT, "
        "type INTEGER, group_id INTEGER, unused1 INTEGER, unused2 INTEGER, isenable INTEGER DEFAULT 1, "
        "map_x TEXT DEFAULT -1, map_y TEXT DEFAULT -1)" },
    { "t_group", { "id", "group_name", "type", "remark" },
        "create table if not exists t_group (id INTEGER PRIMARY KEY AUTOINCREMENT, group_name TEXT, "
        "type INTEGER, remark TEXT)" },
    { "t_poll", { "id", "group_id", "channel_id", "wait_sec", "sequence_num" },
        "create table if not exists t_poll (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "group_id INTEGER REFERENCES t_group(id) on delete cascade on update cascade, "
        "channel_id INTEGER REFERENCES t_channel(id) on delete cascade on update cascade, wait_sec INTEGER, "
        "sequence_num INTEGER)" },
    { "t_alarm_link",
        { "id", "channel_id", "alarm_type", "is_record", "is_play_sound", "is_snap", "is_show_video" },
        "create table if not exists t_alarm_link (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "channel_id INTEGER REFERENCES t_channel(id) on delete cascade on update cascade, alarm_type "
        "INTEGER, "
        "is_record INTEGER, is_play_sound INTEGER, is_snap INTEGER, is_show_video INTEGER)" },
    { "t_alarm_plan", { "id", "channel_id", "data", "week" },
        "create table if not exists t_alarm_plan (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "channel_id INTEGER REFERENCES t_channel(id) on delete cascade on update cascade, data INTEGER, "
        "week INTEGER)" },
    { "t_rec_plan", { "id", "channel_id", "data", "week" },
        "create table if not exists t_rec_plan (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "channel_id INTEGER REFERENCES t_channel(id) on delete cascade on update cascade, data INTEGER, "
        "week INTEGER)" },
    { "t_user_group", { "id", "name", "remark", "right", "level" },
        "create table if not exists t_user_group (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
        "remark TEXT, \"right\" TEXT, level INTEGER)" },
    { "t_user", { "id", "user_name", "psw", "remark", "group_id" },
        "create table if not exists t_user (id INTEGER PRIMARY KEY AUTOINCREMENT, user_name TEXT, psw TEXT, "
        "remark TEXT, group_id INTEGER)" },
    { "t_log", { "id", "operator", "date_time", "type", "event" },
        "create table if not exists t_log (id INTEGER PRIMARY KEY AUTOINCREMENT, operator TEXT, "
        "date_time TEXT, type TEXT, event TEXT)" },
};

// Lookups by the referencing column, so that per-device and per-channel reads
// and the cascades of a deletion do not scan whole tables. Not part of any
// stored contract: made when missing at every opening.
const char* const kIndexNames[] = {
    "kov_channel_device",
    "kov_poll_group",
    "kov_poll_channel",
    "kov_alarm_link_channel",
    "kov_alarm_plan_channel",
    "kov_rec_plan_channel",
};
// Each index made here must also stand in kIndexNames, or isOwnIndex() would reject the file at
// the next opening. A two-column index still serves a search by its first column alone: deleting a
// device finds its channels through device_id.
const char* const kIndexStatements[] = {
    "create index if not exists kov_channel_device on t_channel(device_id, logic_id)",
    "create index if not exists kov_poll_group on t_poll(group_id, sequence_num)",
    "create index if not exists kov_poll_channel on t_poll(channel_id)",
    "create index if not exists kov_alarm_link_channel on t_alarm_link(channel_id)",
    "create index if not exists kov_alarm_plan_channel on t_alarm_plan(channel_id, week)",
    "create index if not exists kov_rec_plan_channel on t_rec_plan(channel_id, week)",
};

// The match is exact, case included: "T_USER" does not find t_user. The result points into kTables
// and is not owned by the caller.
const DatabaseSchema::Table* findTable(const QString& name)
{
    for (const auto& table : kTables) {
        if (name == QLatin1String(table.name))
            return &table;
    }
    return nullptr;
}

// Compares characters, not addresses, so a literal from elsewhere works too. The name must not be
// null; columnName() tests that beforehand.
const DatabaseSchema::Table* findTable(const char* name)
{
    for (const auto& table : kTables) {
        if (std::strcmp(table.name, name) == 0)
            return &table;
    }
    return nullptr;
}

bool isOwnIndex(const QString& name)
{
    // SQLite makes these indexes itself for UNIQUE and PRIMARY KEY constraints.
    if (name.startsWith(QLatin1String("sqlite_autoindex_")))
        return true;
    for (const char* index : kIndexNames) {
        if (name == QLatin1String(index))
            return true;
    }
    return false;
}

} // namespace

// Stored values are sealed against the context text, so changing it would leave the existing ones
// unreadable.
const DatabaseSchema::PasswordColumn DatabaseSchema::kUserPassword { "t_user", "psw", "t_user.psw" };
const DatabaseSchema::PasswordColumn DatabaseSchema::kDevicePassword { "t_device", "user_psw",
    "t_device.user_psw" };

const std::vector<DatabaseSchema::Table>& DatabaseSchema::tables() { return kTables; }

const char* DatabaseSchema::tableName(const QString& name)
{
    const Table* table = findTable(name);
    return table ? table->name : nullptr;
}

// The column must belong to the given table: "ip" is found for t_device but gives nullptr for
// t_group. An unknown or null table also gives nullptr, so the result of tableName() can be passed
// on unchecked.
const char* DatabaseSchema::columnName(const char* tableName, const QString& column)
{
    const Table* table = tableName ? findTable(tableName) : nullptr;
    if (!table)
        return nullptr;
    for (const char* name : table->columns) {
        if (column == QLatin1String(name))
            return name;
    }
    return nullptr;
}

// Narrower than tableName(): "t_log" is in the schema but gives nullptr here.
const char* DatabaseSchema::planTableName(const QString& name)
{
    if (name == QLatin1String("t_rec_plan"))
        return "t_rec_plan";
    if (name == QLatin1String("t_alarm_plan"))
        return "t_alarm_plan";
    return nullptr;
}

// Works in three passes: the names of all objects, the condition of the pages, then the columns of
// each table found. Absent tables are no failure, so a new, empty file passes and create() fills
// it.
bool DatabaseSchema::verifyExisting(DatabaseConnection& connection, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // SQLite reads a file lazily, so one that is no database may be noticed only at this first
    // query.
    DatabaseStatement objects = connection.prepare("select type, name from sqlite_master");
    if (!objects.isValid())
        return fail(connection.errorMessage());
    int rc = 0;
    std::vector<const Table*> present;
    while ((rc = objects.step()) == SQLITE_ROW) {
        const QString type = objects.columnText(0);
        const QString name = objects.columnText(1);
        if (type == QLatin1String("table")) {
            // AUTOINCREMENT makes SQLite keep a sqlite_sequence table, so files made by create()
            // hold one as well.
            if (name.startsWith(QLatin1String("sqlite_")))
                continue; // SQLite's own (sequence, statistics)
            const Table* table = findTable(name);
            if (!table)
                return fail(QStringLiteral("the file holds a table that is not ours: %1").arg(name));
            present.push_back(table);
        } else if (type == QLatin1String("index")) {
            if (!isOwnIndex(name))
                return fail(QStringLiteral("the file holds an index that is not ours: %1").arg(name));
        } else {
            // Views and triggers end up here; the schema has neither.
            return fail(QStringLiteral("the file holds a %1 that is not ours: %2").arg(type, name));
        }
    }
    // The loop also ends on a read error. Without this test a partly read list would pass for the
    // whole one.
    if (rc != SQLITE_DONE)
        return fail(connection.errorMessage());

    // A file whose schema page is intact may still have damaged pages behind it.
    if (!present.empty()) {
        // The argument 1 stops the check at the first problem; an intact file gives the single row
        // "ok". An invalid statement needs no test of its own, since nextRow() is then false.
        DatabaseStatement check = connection.prepare("pragma quick_check(1)");
        if (!check.nextRow())
            return fail(connection.errorMessage());
        const QString verdict = check.columnText(0);
        if (verdict != QLatin1String("ok"))
            return fail(QStringLiteral("the file is damaged: %1").arg(verdict.left(200)));
    }

    for (const Table* table : present) {
        DatabaseStatement info = connection.prepare(std::string("pragma table_info(") + table->name + ")");
        if (!info.isValid())
            return fail(connection.errorMessage());
        // Counts the columns the file really has. For t_group, which needs 4, a file with a fifth
        // column ends at 5 and passes, one without remark ends at 3 and fails after the loop, and
        // one with another name in place of type fails at index 2.
        std::size_t index = 0;
        while ((rc = info.step()) == SQLITE_ROW) {
            // A later version may add columns after ours; the ones we use must be where we expect them.
            if (index < table->columns.size() && info.columnText(1) != QLatin1String(table->columns[index]))
                return fail(
                    QStringLiteral("table %1 has other columns than ours").arg(QLatin1String(table->name)));
            ++index;
        }
        if (rc != SQLITE_DONE)
            return fail(connection.errorMessage());
        // A missing last column yields no row to compare, so only the count reveals it.
        if (index < table->columns.size())
            return fail(
                QStringLiteral("table %1 has other columns than ours").arg(QLatin1String(table->name)));
    }
    return true;
}

// Can be repeated on a complete file, as every statement says "if not exists"; for the same reason
// an existing table is left as it is. Tables made before a failure are undone only by the caller's
// transaction.
bool DatabaseSchema::create(DatabaseConnection& connection, QString* error)
{
    for (const auto& table : kTables) {
        if (!connection.execute(table.createStatement)) {
            if (error)
                *error = connection.errorMessage();
            return false;
        }
    }
    // Indexes come second because SQLite refuses an index on a table that does not exist.
    for (const char* statement : kIndexStatements) {
        if (!connection.execute(statement)) {
            if (error)
                *error = connection.errorMessage();
            return false;
        }
    }
    return true;
}
