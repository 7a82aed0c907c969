// The database against bare SQLite, side by side in one run:
//   db_insert_recorder64_ratio: storing a 64-channel recorder with all its rows
//     (1 device, 64 channels, 896 plan rows, 64 links) through KOVDatabase, over
//     a bare loop of prepared statements writing the same rows in one transaction;
//   db_read_tree_ratio: reading the whole device tree (groups, 256 devices, 4,096
//     channels, polling entries) through KOVDatabase::fetchDeviceTree, over bare
//     queries of the same rows (and, for comparison, through the per-node reads).
// Both sides use the same file, and rounds alternate; each figure is the ratio of medians.
// Everything happens in a temporary folder: HOME and the XDG folders point into it.

#include "bench/support/BenchHome.h"
#include "bench/support/BenchTiming.h"

#include "core/db/KOVDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// With an odd number of rounds the sorted times have one middle value.
constexpr int kInsertRounds = 41;
constexpr int kReadRounds = 41;
constexpr int kRecorderChannels = 64;
// The tree filled from these counts has 16 + 4 groups, 256 devices, 256 * 16 = 4096 channels and 4
// * 16 = 64 polling entries: 4436 rows in all.
constexpr int kTreeDevices = 256;
constexpr int kChannelsPerTreeDevice = 16;
constexpr int kDeviceGroups = 16;
constexpr int kPollingGroups = 4;
constexpr int kEntriesPerPollingGroup = 16;
constexpr int kDaysPerWeek = 7;
// The low 48 bits are all set. The cast has to come before the shift, because 1 << 48 does not fit
// a 32-bit int.
constexpr sqlite3_int64 kFullDay = (sqlite3_int64(1) << 48) - 1;

using Clock = std::chrono::steady_clock;

using bench::median;
using bench::secondsOf;

// A plain SQLite connection with a few helpers; failures end the benchmark.
class Bare {
public:
    explicit Bare(const QString& path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            fail("open");
        // SQLite keeps this switch per connection and normally leaves it off, so the bare
        // connection has to turn it on for its own inserts to be checked.
        exec("pragma foreign_keys = on");
    }
    // sqlite3_close refuses to close while statements are still open, so whoever calls prepare()
    // must finalize the statement before the Bare goes out of scope.
    ~Bare() { sqlite3_close(m_db); }
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    // The caller owns the returned statement.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail(sql);
        return statement;
    }
    void run(sqlite3_stmt* statement)
    {
        // Only for statements that return no rows: a SQLITE_ROW result would count as a failure
        // here.
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail(sqlite3_sql(statement));
        // The reset makes the statement ready for the next round of binds. It does not clear the
        // bound values, so a column keeps its last value until it is bound again.
        sqlite3_reset(statement);
    }
    // Gives the id of the latest insert on this connection, whatever the table, so it must be read
    // before the next insert runs.
    sqlite3_int64 lastId() const { return sqlite3_last_insert_rowid(m_db); }
    [[noreturn]] void fail(const char* what) const
    {
        std::fprintf(stderr, "bench_db: bare statement failed (%s): %s\n", what, sqlite3_errmsg(m_db));
        std::exit(1);
    }

private:
    sqlite3* m_db = nullptr;
};

void bindText(sqlite3_stmt* statement, int index, const QByteArray& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at once. Callers pass temporaries, such as the
    // joined channel name, which are gone before the statement runs.
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The rows of one 64-channel recorder, written the plainest way.
void bareInsertRecorder(Bare& bare, int round)
{
    // The five statements are prepared anew in each call, so their preparation is part of the bare
    // time. One call then runs 1 + 64 + 896 + 64 = 1025 inserts.
    sqlite3_stmt* device = bare.prepare(
        "insert into t_device (ip, port, user_name, user_psw, type, rtsp_port, mac_address, serial_number, "
        "decoder_type, channel_count, device_name) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    sqlite3_stmt* channel = bare.prepare("insert into t_channel (logic_id, device_id, channel_name, type, "
                                         "group_id, unused1, unused2, map_x, map_y) "
                                         "values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    sqlite3_stmt* recPlan
        = bare.prepare("insert into t_rec_plan (channel_id, data, week) values (?1, ?2, ?3)");
    sqlite3_stmt* alarmPlan
        = bare.prepare("insert into t_alarm_plan (channel_id, data, week) values (?1, ?2, ?3)");
    sqlite3_stmt* link
        = bare.prepare("insert into t_alarm_link (channel_id, alarm_type, is_record, is_play_sound, "
                       "is_snap, is_show_video) values (?1, ?2, ?3, ?4, ?5, ?6)");
    // Serves as both MAC address and device name. It differs in each round, and the "bare-" prefix
    // keeps it apart from the "db-" recorders that go into the same file.
    const QByteArray name = QByteArray("bare-") + QByteArray::number(round);
    // Without an open transaction each of the inserts would commit by itself, and the time would
    // mostly measure commits.
    bare.exec("begin");
    bindText(device, 1, "192.168.1.20");
    sqlite3_bind_int(device, 2, 80);
    bindText(device, 3, "admin");
    bindText(device, 4, "password");
    sqlite3_bind_int(device, 5, 1);
    sqlite3_bind_int(device, 6, 80);
    bindText(device, 7, name);
    bindText(device, 8, "");
    sqlite3_bind_int(device, 9, 0);
    sqlite3_bind_int(device, 10, kRecorderChannels);
    bindText(device, 11, name);
    bare.run(device);
    // Taken before the channel inserts, which move the last id on.
    const sqlite3_int64 deviceId = bare.lastId();
    for (int index = 0; index < kRecorderChannels; ++index) {
        sqlite3_bind_int(channel, 1, index);
        sqlite3_bind_int64(channel, 2, deviceId);
        // Logic ids count from 0 but names from 1: in round 3, index 0 becomes "bare-3_CH1".
        bindText(channel, 3, name + "_CH" + QByteArray::number(index + 1));
        sqlite3_bind_int(channel, 4, 0);
        sqlite3_bind_int(channel, 5, -1);
        sqlite3_bind_int(channel, 6, 0);
        sqlite3_bind_int(channel, 7, 0);
        bindText(channel, 8, "");
        bindText(channel, 9, "");
        bare.run(channel);
        // The plan and link rows below refer to this id, and the first plan insert would already
        // replace it as the last id.
        const sqlite3_int64 channelId = bare.lastId();
        // Two rows a day, one in each plan table, make 14 per channel and 64 * 14 = 896 per
        // recorder. The recording plan gets the full mask, the alarm plan 0.
        for (int day = 0; day < kDaysPerWeek; ++day) {
            sqlite3_bind_int64(recPlan, 1, channelId);
            sqlite3_bind_int64(recPlan, 2, kFullDay);
            sqlite3_bind_int(recPlan, 3, day);
            bare.run(recPlan);
            sqlite3_bind_int64(alarmPlan, 1, channelId);
            sqlite3_bind_int64(alarmPlan, 2, 0);
            sqlite3_bind_int(alarmPlan, 3, day);
            bare.run(alarmPlan);
        }
        sqlite3_bind_int64(link, 1, channelId);
        for (int column = 2; column <= 6; ++column)
            sqlite3_bind_int(link, column, 0);
        bare.run(link);
    }
    // The commit lies inside the timed call, so the cost of writing to the file is counted.
    bare.exec("commit");
    for (sqlite3_stmt* statement : { device, channel, recPlan, alarmPlan, link })
        sqlite3_finalize(statement);
}

// What a bare reader keeps of a row: the numbers and the texts.
struct BareRow {
    // Eight places each are enough for the widest query here, which reads 7 numbers and 6 texts; a
    // query with more of either needs larger arrays.
    int numbers[8] {};
    QString texts[8];
};

// The query must select its number columns first and its text columns after them, as columns are
// read by position. Rows are kept in a vector and texts become QString, so the bare side also pays
// for building usable values and not just for stepping through the result.
std::size_t bareReadAll(Bare& bare, const char* sql, int numberColumns, int textColumns)
{
    sqlite3_stmt* statement = bare.prepare(sql);
    std::vector<BareRow> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        BareRow row;
        for (int c = 0; c < numberColumns; ++c)
            row.numbers[c] = sqlite3_column_int(statement, c);
        for (int c = 0; c < textColumns; ++c) {
            // With 7 numbers and 6 texts, the texts are columns 7 to 12.
            const int column = numberColumns + c;
            // A NULL column yields a null pointer and 0 bytes, which gives a null string.
            row.texts[c]
                = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                    sqlite3_column_bytes(statement, column));
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows.size();
}

std::size_t bareReadTree(Bare& bare)
{
    // Four queries cover the whole tree, however many devices it has. The sum of their rows is the
    // count that main holds the other two readers to.
    std::size_t rows = 0;
    rows += bareReadAll(bare, "select id, type, group_name, remark from t_group order by id", 2, 2);
    rows += bareReadAll(bare,
        "select id, type, port, rtsp_port, decoder_type, channel_count, group_id, device_name, ip, "
        "user_name, "
        "user_psw, mac_address, serial_number from t_device where isenable = 1 order by id",
        7, 6);
    rows += bareReadAll(bare,
        "select id, type, logic_id, unused1, unused2, group_id, device_id, channel_name, map_x, map_y from "
        "t_channel "
        "where isenable = 1 order by device_id, logic_id",
        7, 3);
    rows += bareReadAll(bare,
        "select id, group_id, channel_id, wait_sec, sequence_num from t_poll order by group_id, sequence_num",
        5, 0);
    return rows;
}

std::size_t databaseReadTree(KOVDatabase& db)
{
    const KOVDatabase::DeviceTree tree = db.fetchDeviceTree();
    std::size_t rows = std::size_t(tree.groups.size());
    auto countDevice = [&rows](const std::shared_ptr<TreeNode>& device) {
        // A device counts as itself plus its channels, so one with 16 channels adds 17; 256 of
        // them add 4352.
        rows += 1 + std::size_t(device->children.size());
    };
    for (const auto& group : tree.groups) {
        // The children of a device group are devices with channels below them; those of a polling
        // group are entries with nothing further to count.
        if (group->type == GroupTypeDevice)
            std::for_each(group->children.begin(), group->children.end(), countDevice);
        else
            rows += std::size_t(group->children.size());
    }
    std::for_each(tree.ungroupedDevices.begin(), tree.ungroupedDevices.end(), countDevice);
    return rows;
}

// The same tree node by node, as a caller of the single reads builds it: groups,
// each group's devices, the devices in no group, every device's channels, every
// polling group's entries.
std::size_t databaseReadTreeNodeByNode(KOVDatabase& db)
{
    // For the filled tree this takes 1 read for the groups, 20 for their contents, 1 for the
    // devices in no group and 256 for the channels, 278 in all.
    std::size_t rows = 0;
    const auto groups = db.fetchGroups();
    rows += std::size_t(groups.size());
    QList<std::shared_ptr<CDevice>> devices;
    for (const auto& group : groups) {
        if (group->type == GroupTypeDevice)
            devices += db.fetchDevicesWithGroup(group);
        else
            rows += std::size_t(db.fetchPollsWithGroup(group).size());
    }
    devices += db.fetchDevicesWithGroup(nullptr);
    rows += std::size_t(devices.size());
    for (const auto& device : devices)
        rows += std::size_t(db.fetchChannelsWithDevice(device).size());
    return rows;
}

void fillTree(KOVDatabase& db)
{
    QList<std::shared_ptr<Group>> deviceGroups;
    for (int g = 0; g < kDeviceGroups; ++g) {
        auto group
            = std::make_shared<Group>(-1, QStringLiteral("group %1").arg(g), GroupTypeDevice, QString());
        // The new id is kept in the object, because devices are pointed at this group below and
        // stored again with it.
        group->uniqueId = db.insertGroup(*group);
        deviceGroups.append(group);
    }
    QList<int> channelIds;
    for (int d = 0; d < kTreeDevices; ++d) {
        // Splitting at 200 keeps the last part of the address below 200 and each address
        // different: device 255 gets 10.1.1.55.
        auto device = std::make_shared<CDevice>(-1, QStringLiteral("tree %1").arg(d), DeviceTypeNVR,
            QStringLiteral("10.1.%1.%2").arg(d / 200).arg(d % 200), 80, QStringLiteral("admin"),
            QStringLiteral("password"), 80, QStringLiteral("tree-mac-%1").arg(d), QString(), 0,
            kChannelsPerTreeDevice, nullptr);
        if (db.insertDeviceWithChannels(device) < 0) {
            std::fprintf(stderr, "bench_db: cannot store the tree\n");
            std::exit(1);
        }
        // Three devices in four sit in a group; the others in none.
        if (d % 4 != 3) {
            // Devices with d % 4 == 3 are left out, so groups 3, 7, 11 and 15 stay empty and the
            // other twelve get 16 devices each, 192 in all.
            device->group = deviceGroups[d % kDeviceGroups];
            // The device was stored without a group, so its row has to be written a second time.
            db.updateDevice(*device);
        }
        // Ids are collected in the order of storing, 16 per device, so device d's channels start
        // at index d * 16.
        for (const auto& channel : device->children)
            channelIds.append(channel->uniqueId);
    }
    for (int p = 0; p < kPollingGroups; ++p) {
        auto group
            = std::make_shared<Group>(-1, QStringLiteral("tour %1").arg(p), GroupTypePolling, QString());
        QList<std::shared_ptr<Poll>> polls;
        // The four tours take channels 0 to 15, 100 to 115, 200 to 215 and 300 to 315. They do not
        // overlap, and 315 is well inside the 4096 ids; raising the group count or the step must
        // keep it so.
        for (int e = 0; e < kEntriesPerPollingGroup; ++e)
            polls.append(std::make_shared<Poll>(-1, nullptr, channelIds[p * 100 + e], 5, e));
        db.savePollingGroup(group, polls);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Done before the application and the shared database are made, so that paths they take from
    // the environment already lie in the temporary folder.
    bench::useHome(home);
    QCoreApplication app(argc, argv);

    KOVDatabase& db = KOVDatabase::sharedKOVDatabase();

    // Storing a recorder.
    const QString insertPath = home.path() + QStringLiteral("/insert.db");
    // Opened through KOVDatabase first, because the bare connection creates no tables and its
    // inserts need them to be there.
    if (!db.openAtPath(insertPath))
        return 1;
    std::vector<double> databaseInsert;
    std::vector<double> bareInsert;
    {
        Bare bare(insertPath);
        // Both sides add one recorder per round, so the tables grow alike for both. The bare
        // transaction is committed before the other side writes; an open one would hold the file's
        // write lock.
        for (int round = 0; round < kInsertRounds; ++round) {
            bareInsert.push_back(secondsOf([&] { bareInsertRecorder(bare, round); }));
            databaseInsert.push_back(secondsOf([&] {
                // Building the recorder object is inside the timed call and counts towards the
                // database's time.
                auto recorder = std::make_shared<CDevice>(-1, QStringLiteral("db-%1").arg(round),
                    DeviceTypeNVR, QStringLiteral("192.168.1.20"), 80, QStringLiteral("admin"),
                    QStringLiteral("password"), 80, QStringLiteral("db-%1").arg(round), QString(), 0,
                    kRecorderChannels, nullptr);
                if (db.insertDeviceWithChannels(recorder) < 0) {
                    std::fprintf(stderr, "bench_db: the recorder cannot be stored\n");
                    std::exit(1);
                }
            }));
        }
    }
    // The bare connection has closed at the end of its block, and the shared database lets go of
    // this file before it opens the next.
    db.disconnect();

    // Reading the tree.
    const QString treePath = home.path() + QStringLiteral("/tree.db");
    if (!db.openAtPath(treePath))
        return 1;
    // Filling happens before the rounds and is not timed.
    fillTree(db);
    std::vector<double> databaseRead;
    std::vector<double> nodeByNodeRead;
    std::vector<double> bareRead;
    // Set inside the timed calls and compared after the loop, so the check costs no measured time.
    // They hold the counts of the last round.
    std::size_t databaseRows = 0;
    std::size_t nodeByNodeRows = 0;
    std::size_t bareRows = 0;
    {
        Bare bare(treePath);
        for (int round = 0; round < kReadRounds; ++round) {
            bareRead.push_back(secondsOf([&] { bareRows = bareReadTree(bare); }));
            databaseRead.push_back(secondsOf([&] { databaseRows = databaseReadTree(db); }));
            nodeByNodeRead.push_back(secondsOf([&] { nodeByNodeRows = databaseReadTreeNodeByNode(db); }));
        }
    }
    db.disconnect();
    // Figures are printed only when all three readers found the same number of rows; a reader that
    // skipped some would otherwise look fast.
    if (databaseRows != bareRows || nodeByNodeRows != bareRows) {
        std::fprintf(stderr, "bench_db: the tree reads differ (%zu and %zu rows against %zu)\n", databaseRows,
            nodeByNodeRows, bareRows);
        return 1;
    }

    // Times are held in seconds and printed in milliseconds.
    std::printf("db_insert_recorder64_ms: %.3f\n", median(databaseInsert) * 1000.0);
    std::printf("db_insert_recorder64_bare_ms: %.3f\n", median(bareInsert) * 1000.0);
    // Above 1 means slower than bare SQLite: medians of 3 ms and 2 ms would give 1.500.
    std::printf("db_insert_recorder64_ratio: %.3f\n", median(databaseInsert) / median(bareInsert));
    std::printf("db_read_tree_ms: %.3f\n", median(databaseRead) * 1000.0);
    std::printf("db_read_tree_bare_ms: %.3f\n", median(bareRead) * 1000.0);
    std::printf("db_read_tree_ratio: %.3f\n", median(databaseRead) / median(bareRead));
    // For comparison: the same tree through one read per node (278 statements).
    std::printf("db_read_tree_node_by_node_ratio: %.3f\n", median(nodeByNodeRead) / median(bareRead));
    return 0;
}
