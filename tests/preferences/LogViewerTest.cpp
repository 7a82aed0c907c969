// The operation-log viewer over the real database: the range of whole days it reads, when it reads
// it, the type texts, its window, and the shell's way of making it by class name. Rows of fixed
// times are written through a raw connection to the same file.

#include "tests/preferences/PreferenceFixture.h"

#include "admin/AdminClasses.h"
#include "admin/LogQuerySheetController.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/support/SheetTableTexts.h"

#include <QDateEdit>
#include <QTableView>
#include <QTimer>

#include <string>

namespace preftest {
namespace {

    // Checks what the log viewer shows against rows put into the database beforehand. A viewer
    // reads today's entries when it is constructed; after that, new dates reach the table through
    // a query, so a test adds its rows, sets the range, queries and then compares columns. Entries
    // of the present go in through insertLog, those needing a chosen time through addRow. This
    // fixed day keeps expected time stamps independent of the date of the run.
    const QDate kDay(2026, 3, 10);

    class LogViewerTest : public PreferenceTest {
    protected:
        // A log row stamped `date` ("yyyy-MM-dd HH:mm:ss").
        void addRow(const QString& date, const QString& type, const char* opt = "admin")
        {
            dbtest::RawDatabase raw(KOVPathManager::kovDatabasePath());
            const std::string sql = "insert into t_log (operator, date_time, type, event) values ('"
                + std::string(opt) + "', '" + date.toStdString() + "', '" + type.toStdString() + "', '')";
            ASSERT_TRUE(raw.exec(sql));
        }
        // Gives the text form the database column holds: stamp(kDay, "23:59:59") is "2026-03-10
        // 23:59:59". The same helper makes the stored rows and the expected ones, so the two can
        // be compared as strings.
        static QString stamp(const QDate& day, const char* time)
        {
            return day.toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
        }
        static QStringList column(const LogQuerySheetController& viewer, const char* identifier)
        {
            return kovtest::columnTexts(viewer.tableView(), identifier);
        }
        // Moves the two date editors and does nothing more. The table keeps its old rows until the
        // caller runs a query.
        static void setRange(LogQuerySheetController& viewer, const QDate& from, const QDate& to)
        {
            viewer.begin()->setDate(from);
            viewer.end()->setDate(to);
        }
        static QString text(const char* key) { return KOVLocalizedString(QString::fromLatin1(key)); }
    };

    TEST_F(LogViewerTest, OpensOnTodaysEntriesNumberedFromZero)
    {
        ASSERT_GT(db().insertLog(QStringLiteral("admin"), QStringLiteral("1"), QString()), 0);
        ASSERT_GT(db().insertLog(QStringLiteral("bob"), QStringLiteral("系统加锁"), QString()), 0);
        // Yesterday's row is the counterexample: were the first read not limited to today, the
        // columns below would have three entries.
        addRow(stamp(QDate::currentDate().addDays(-1), "12:00:00"), QStringLiteral("1"));

        LogQuerySheetController viewer;
        EXPECT_EQ(viewer.begin()->date(), QDate::currentDate());
        EXPECT_EQ(viewer.end()->date(), QDate::currentDate());
        EXPECT_EQ(column(viewer, "col_number"), (QStringList { "0", "1" }));
        EXPECT_EQ(column(viewer, "col_operator"), (QStringList { "admin", "bob" }));
        for (const QString& date : column(viewer, "col_date_time"))
            EXPECT_TRUE(date.startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        EXPECT_EQ(
            column(viewer, "col_type"), (QStringList { text("Logquery_type1"), text("Logquery_type_lock") }));
        EXPECT_EQ(column(viewer, "col_event"), (QStringList { "", "" }));
        EXPECT_EQ(viewer.tableView()->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(viewer.tableView()->selectionMode(), QAbstractItemView::NoSelection);
    }

    TEST_F(LogViewerTest, TheRangeHoldsWholeDaysAndOnlyAQueryRereadsIt)
    {
        // Day offset from kDay and time. The first and last rows lie one second outside the day,
        // the middle two on its first and last second, so a bound that is off by a second changes
        // the result.
        const char* times[][2] = {
            { "-1", "23:59:59" },
            { "0", "00:00:00" },
            { "0", "23:59:59" },
            { "1", "00:00:00" },
        };
        for (const auto& t : times)
            addRow(stamp(kDay.addDays(std::stoi(t[0])), t[1]), QStringLiteral("1"));

        LogQuerySheetController viewer;
        EXPECT_TRUE(column(viewer, "col_date_time").isEmpty()); // today has none
        // A changed date alone reads nothing.
        setRange(viewer, kDay, kDay);
        // kDay already has two rows in the database, so an empty table here means that no read has
        // taken place.
        EXPECT_TRUE(column(viewer, "col_date_time").isEmpty());

        const struct {
            int from;
            int to;
            QStringList shown;
        } cases[] = {
            { 0, 0, { stamp(kDay, "00:00:00"), stamp(kDay, "23:59:59") } },
            { -1, 1,
                { stamp(kDay.addDays(-1), "23:59:59"), stamp(kDay, "00:00:00"), stamp(kDay, "23:59:59"),
                    stamp(kDay.addDays(1), "00:00:00") } },
            { 1, 0, {} },
        };
        // One viewer serves all the cases. The reversed range 1..0 follows a query that showed
        // four rows, so its empty result also proves that old rows are removed.
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
            setRange(viewer, kDay.addDays(c.from), kDay.addDays(c.to));
            // Clicks the real button, found by its object name, so the connection from the button
            // to the query is tested too.
            viewer.findChild<QPushButton*>(QStringLiteral("query"))->click();
            EXPECT_EQ(column(viewer, "col_date_time"), c.shown);
            if (!c.shown.isEmpty()) {
                EXPECT_EQ(column(viewer, "col_number").first(), QStringLiteral("0"));
            }
        }
    }

    TEST_F(LogViewerTest, TypesShowOneTextEach)
    {
        const struct {
            const char* stored;
            const char* key; // nullptr: shown as stored
        } cases[] = {
            { "1", "Logquery_type1" },
            { "登录系统", "Logquery_type1" },
            { "登出系统", "Logquery_type_logout" },
            { "用户切换", "Logquery_type_switch" },
            { "系统加锁", "Logquery_type_lock" },
            { "系统解锁", "Logquery_type_unlock" },
            { "7", nullptr },
            { "备份", nullptr },
        };
        QStringList expected;
        for (const auto& c : cases) {
            // The rows share one time stamp, so the time can't tell them apart. `expected` is
            // filled in the order of insertion, which is the order the viewer has to show them in.
            addRow(stamp(kDay, "08:00:00"), QString::fromUtf8(c.stored));
            expected.append(c.key ? text(c.key) : QString::fromUtf8(c.stored));
        }
        LogQuerySheetController viewer;
        setRange(viewer, kDay, kDay);
        viewer.query();
        EXPECT_EQ(column(viewer, "col_type"), expected);
        // Both sides of the comparison above go through the text lookup and would agree even if it
        // just gave back the key. This literal shows that the key has a real text.
        EXPECT_EQ(text("Logquery_type1"), QStringLiteral("Log in"));
        viewer.show();
        widgettest::saveArtifact(viewer.grab().toImage(), QStringLiteral("log-viewer"));
    }

    TEST_F(LogViewerTest, TheShellMakesItByNameAndClosingEndsItsModalRun)
    {
        // Registration has to come before make(), which finds the class by its name in the shared
        // registry.
        AdminClasses::registerClasses();
        std::unique_ptr<QDialog> made = ClassRegistry<QDialog, QWidget*>::shared().make(
            QStringLiteral("LogQuerySheetController"), nullptr);
        auto* viewer = qobject_cast<LogQuerySheetController*>(made.get());
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(viewer->palette().color(QPalette::Window), QColor(232, 235, 236));
        EXPECT_TRUE(viewer->autoFillBackground());

        bool closed = false;
        // exec() blocks until the dialog ends, so the close has to be queued first. The zero timer
        // fires once exec() runs its event loop; closing rejects the dialog, and exec() returns 0,
        // the value of QDialog::Rejected.
        QTimer::singleShot(0, viewer, [&] { closed = viewer->close(); });
        EXPECT_EQ(viewer->exec(), 0);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(viewer->isVisible());
    }

} // namespace
} // namespace preftest
