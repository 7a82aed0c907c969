// The operation-log viewer over a large log, against the bare database read, side by side in one run:
//   log_viewer_100k_ratio: from the viewer's query until its table knows its rows and has read the
//     cells of its first screen (a synchronous paint), for 100,000 entries in range, over the bare
//     fetchLogsFromDate of the same range on the same file.
// Rounds alternate; the figure is the ratio of medians. Everything happens in a temporary home on
// Qt's offscreen platform.

#include "bench/support/BenchHome.h"
#include "bench/support/BenchTiming.h"

#include "admin/LogQuerySheetController.h"
#include "core/db/KOVDatabase.h"
#include "core/settings/KOVPathManager.h"

#include <QApplication>
#include <QDateEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRounds = 15;
constexpr int kEntries = 100000;
const QDate kDay(2026, 3, 10);

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_admin_log_viewer: %s\n", what);
    std::exit(1);
}

// The entries, written in one transaction through a plain connection: spread over one day.
void writeEntries(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        fail("open");
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, "insert into t_log (operator, date_time, type, event) values (?1, ?2, ?3, '')",
            -1, &insert, nullptr)
        != SQLITE_OK)
        fail("prepare");
    const char* types[] = { "1", "登出系统", "用户切换", "系统加锁", "系统解锁" };
    for (int i = 0; i < kEntries; ++i) {
        const QByteArray date = QDateTime(kDay, QTime(0, 0).addSecs(i % 86400))
                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                    .toUtf8();
        sqlite3_bind_text(insert, 1, i % 2 ? "admin" : "operator", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, types[i % 5], -1, SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            fail("insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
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

    KOVDatabase& db = KOVDatabase::sharedKOVDatabase();
    if (!db.openAtPath(KOVPathManager::kovDatabasePath()))
        fail("the database cannot be opened");
    writeEntries(KOVPathManager::kovDatabasePath());

    LogQuerySheetController viewer;
    viewer.begin()->setDate(kDay);
    viewer.end()->setDate(kDay);
    viewer.show();
    QTableView* table = viewer.tableView();
    const QString from = viewer.fromDate();
    const QString to = viewer.toDate();

    std::vector<double> viewerTimes;
    std::vector<double> bareTimes;
    for (int round = 0; round < kRounds; ++round) {
        qsizetype bareRows = 0;
        bareTimes.push_back(bench::secondsOf([&] { bareRows = db.fetchLogsFromDate(from, to).size(); }));
        int viewerRows = 0;
        viewerTimes.push_back(bench::secondsOf([&] {
            viewer.query();
            viewerRows = table->model()->rowCount();
            table->viewport()->repaint();
        }));
        if (bareRows != kEntries || viewerRows != kEntries)
            fail("not every entry was read");
    }
    std::printf("log_viewer_100k_ratio: %.3f\n", bench::median(viewerTimes) / bench::median(bareTimes));
    return 0;
}
