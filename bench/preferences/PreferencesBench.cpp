// The plan scenes' copy to all against bare SQLite, side by side in one run:
//   plan_copy_to_all_ratio: the Recording Schedule scene's copy to all over 256
//     channels (1,792 plan rows), pressed on the scene, over a bare loop of prepared
//     statements updating the same rows in one transaction;
//   alarm_copy_to_all_ratio: the same for the Alarm Settings scene (1,792 alarm-plan
//     rows and 256 links).
// Both sides use the same database file and write new values every round; rounds
// alternate; each figure is the ratio of medians. Everything happens in a temporary
// home on Qt's offscreen platform.

#include "bench/support/BenchHome.h"
#include "bench/support/BenchTiming.h"

#include "admin/AdminDialogs.h"
#include "admin/SystemSetting/PreferencePanel/AlarmSettingViewController.h"
#include "admin/SystemSetting/PreferencePanel/RecordScheduleViewController.h"
#include "admin/SystemSetting/PreferencePanel/YRPreferencePanelController.h"
#include "core/TimePickerView/TimePickerView.h"
#include "core/db/KOVDatabase.h"
#include "core/model/CDevice.h"
#include "core/model/DeviceType.h"
#include "core/settings/KOVPathManager.h"

#include <QApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 31;
constexpr int kDevices = 16;
constexpr int kChannelsPerDevice = 16; // 256 channels
constexpr int kDaysPerWeek = 7;
constexpr sqlite3_int64 kFullDay = (sqlite3_int64(1) << 48) - 1;

using Clock = std::chrono::steady_clock;
using Schedule = std::array<int64_t, kDaysPerWeek>;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_preferences: %s\n", what);
    std::exit(1);
}

using bench::median;
using bench::secondsOf;

// The plan of a round: different every round, so every round writes new values.
Schedule planOfRound(int round)
{
    Schedule plan {};
    for (int day = 0; day < kDaysPerWeek; ++day)
        plan[size_t(day)] = (sqlite3_int64(0x123456789AB) * (round + 1) + day) & kFullDay;
    return plan;
}

// No window is shown: a failed write would be an error of the benchmark.
class FailingDialogs : public AdminDialogs {
public:
    void alert(QWidget*, const Alert& alert, std::function<void(int)>) override
    {
        std::fprintf(stderr, "bench_preferences: %s\n", alert.message.toUtf8().constData());
        std::exit(1);
    }
    int confirm(QWidget*, const Alert&) override { return -1; }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    QString chooseFile(QWidget*, const QString&, const QString&, const QStringList&, bool) override
    {
        return {};
    }
    int runDialog(QWidget*, QDialog&) override { return 0; }
    std::chrono::milliseconds countdownTick() const override { return std::chrono::milliseconds(1); }
};

// The same rows through a plain connection and prepared statements, in one transaction.
class Bare {
public:
    explicit Bare(const QString& path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            fail("open");
        exec("pragma foreign_keys = on");
    }
    ~Bare() { sqlite3_close(m_db); }
    void exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    void write(const std::vector<int>& channels, const Schedule& plan, const char* table, bool links)
    {
        const std::string planSql
            = std::string("update ") + table + " set data = ?1 where channel_id = ?2 and week = ?3";
        sqlite3_stmt* update = prepare(planSql.c_str());
        sqlite3_stmt* link = links
            ? prepare("update t_alarm_link set is_record = ?1, is_play_sound = ?2, is_snap = ?3, "
                      "is_show_video = 0 where channel_id = ?4 and alarm_type = 0")
            : nullptr;
        exec("begin");
        for (const int channel : channels) {
            if (link) {
                sqlite3_bind_int(link, 1, 1);
                sqlite3_bind_int(link, 2, 2);
                sqlite3_bind_int(link, 3, 0);
                sqlite3_bind_int(link, 4, channel);
                run(link);
            }
            for (int day = 0; day < kDaysPerWeek; ++day) {
                sqlite3_bind_int64(update, 1, plan[size_t(day)]);
                sqlite3_bind_int(update, 2, channel);
                sqlite3_bind_int(update, 3, day);
                run(update);
            }
        }
        exec("commit");
        sqlite3_finalize(update);
        sqlite3_finalize(link);
    }

private:
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fail(sql);
        return statement;
    }
    static void run(sqlite3_stmt* statement)
    {
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail(sqlite3_sql(statement));
        sqlite3_reset(statement);
    }
    sqlite3* m_db = nullptr;
};

// Copy to all on the scene of `className`, against the bare writes of its rows.
double copyToAllRatio(const char* className, const char* table, bool links, const std::vector<int>& channels)
{
    std::unique_ptr<YRPreferenceViewController> made
        = YRPreferenceSceneRegistry::shared().make(QString::fromLatin1(className));
    auto* scene = qobject_cast<ChannelPlanViewController*>(made.get());
    if (!scene)
        fail("the scene cannot be made");
    scene->view();
    scene->load();
    if (auto* alarm = qobject_cast<AlarmSettingViewController*>(scene)) {
        alarm->setAlarmRcord(true);
        alarm->setAlarmRing(true);
    }
    Bare bare(KOVPathManager::kovDatabasePath());
    std::vector<double> sceneTimes;
    std::vector<double> bareTimes;
    for (int round = 0; round < kRounds; ++round) {
        const Schedule barePlan = planOfRound(2 * round);
        bareTimes.push_back(secondsOf([&] { bare.write(channels, barePlan, table, links); }));
        const Schedule scenePlan = planOfRound(2 * round + 1);
        scene->timePickerView()->setSchedule(scenePlan.data());
        sceneTimes.push_back(secondsOf([&] { scene->copyToAllMonitoringPoint(); }));
    }
    return median(sceneTimes) / median(bareTimes);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    bench::useHome(home);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AdminDialogs::install(std::make_unique<FailingDialogs>());
    YRPreferencePanelController::registerClasses();

    KOVDatabase& db = KOVDatabase::sharedKOVDatabase();
    if (!db.openAtPath(KOVPathManager::kovDatabasePath()))
        fail("the database cannot be opened");
    std::vector<int> channels;
    for (int d = 0; d < kDevices; ++d) {
        auto device = std::make_shared<CDevice>(-1, QStringLiteral("NVR %1").arg(d), DeviceTypeNVR,
            QStringLiteral("192.168.1.%1").arg(d + 10), 80, QStringLiteral("admin"),
            QStringLiteral("password"), 80, QStringLiteral("mac-%1").arg(d), QString(), 0, kChannelsPerDevice,
            nullptr);
        if (db.insertDeviceWithChannels(device) < 0)
            fail("a recorder cannot be stored");
        for (int c = 0; c < kChannelsPerDevice; ++c)
            channels.push_back(db.fetchChannelIdWithDeviceId(device->uniqueId, c));
    }

    std::printf("plan_copy_to_all_ratio: %.3f\n",
        copyToAllRatio("RecordScheduleViewController", "t_rec_plan", false, channels));
    std::printf("alarm_copy_to_all_ratio: %.3f\n",
        copyToAllRatio("AlarmSettingViewController", "t_alarm_plan", true, channels));
    db.disconnect();
    return 0;
}
