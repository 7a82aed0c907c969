// The kov program as the operator uses it, on an X display of the test's own,
// against the simulated devices of a kov-devsim process: a wrong password, the
// login, the devices the automatic search stored, lock, a refused quit, unlock as
// another account, switching back and quitting; then the operation log, the one
// console log and no process left. And SIGTERM during the login panel.

#include "tests/e2e/E2eSupport.h"

#include "core/db/KOVDatabase.h"

#include <QImage>

#include <sqlite3.h>

#include <csignal>

namespace e2e {
namespace {

    // Drives the real client from outside, through xdotool, and judges it by window titles, its
    // SQLite file, its log, its exit status and the connections the simulator counts. The fixture
    // gives a test its own home, display and environment. addOperator and writeSettings put files
    // into the support folder and startSimulator adds the search endpoint to the environment, so
    // they have to run before startClient hands that environment to the program. After that logIn,
    // dismissAlert and snap act on windows, while storedDevices and connectionsTo are polled for
    // effects.
    const QString kLoginPanel = QStringLiteral("^Log In$");
    // The anchors matter: the main window's title starts with KOV too, as in "KOV Video Client -
    // admin". Without them dismissAlert could take that window for the alert and then wait in vain
    // for it to go.
    const QString kAlert = QStringLiteral("^KOV$");

    class ClientProgramTest : public ::testing::Test {
    protected:
        // A failed ASSERT here makes gtest skip the test body but still run TearDown, which
        // therefore must not use m_desktop: it may still be null.
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.isValid());
            m_home = m_folder.filePath(QStringLiteral("home"));
            m_environment = homeEnvironment(m_home);
            // This is the kov folder below the XDG_DATA_HOME that homeEnvironment sets. It is made
            // here because the tests put kov.db and kov.ini into it before the client has ever
            // run.
            m_support = m_home + QStringLiteral("/.local/share/kov");
            QDir().mkpath(m_support);
            ASSERT_TRUE(m_display.start());
            m_desktop = std::make_unique<Desktop>(m_display.name());
            m_environment.insert(QStringLiteral("DISPLAY"), m_display.name());
            // homeEnvironment removes QT_QPA_PLATFORM, so it has to be set after that call. With
            // xcb the client opens real X windows, which xdotool can find.
            m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            m_environment.insert(QStringLiteral("KOV_SDK_CONNECT_TIMEOUT_MS"), QStringLiteral("3000"));
        }
        void TearDown() override
        {
            // The ids are read before stopping, because QProcess reports 0 for a process that is
            // not running and processGone takes 0 as gone. A client that has already quit passes
            // the check in that way.
            const qint64 kov = m_kov.pid();
            const qint64 devsim = m_devsim.pid();
            // The client goes first, while the simulator and the display it uses are still there.
            m_kov.stop();
            m_devsim.stop();
            const qint64 display = m_display.pid();
            m_display.stop();
            // Nothing of the test is left running.
            EXPECT_TRUE(
                eventually([&] { return processGone(kov) && processGone(devsim) && processGone(display); }));
        }

        // An operator account, made with the library before the program runs.
        void addOperator()
        {
            // The database object is shared within the test process. It is disconnected again
            // below, so that the client has the file to itself and the test can open it anew after
            // the client has quit.
            KOVDatabase& db = KOVDatabase::sharedKOVDatabase();
            ASSERT_TRUE(db.openAtPath(m_support + QStringLiteral("/kov.db")));
            ASSERT_GT(db.insertUser(KOVUser(-1, QStringLiteral("op"), QStringLiteral("op-pass"), QString(),
                          db.fetchUserGroupIdWithName(QStringLiteral("operator")))),
                0);
            db.disconnect();
        }
        void writeSettings(const QByteArray& text)
        {
            // WriteOnly replaces the whole file, and the QFile closes at the end of the method, so
            // the text is on disk before the client starts.
            QFile file(m_support + QStringLiteral("/kov.ini"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        void startSimulator()
        {
            QStringList devices;
            // Three devices: the login test waits for 3 rows in t_device and asks connectionsTo
            // for the indexes 0 to 2. An entry added here changes both.
            const char* const entries[] = {
                R"({"kind":"camera","name":"Entrance","address":"127.0.0.1","port":%1,"mac":"0012CD000001","serial":"SN-1"})",
                R"({"kind":"camera","name":"Office","address":"127.0.0.1","port":%1,"mac":"0012CD000002"})",
                R"({"kind":"recorder","name":"Store NVR","address":"127.0.0.1","port":%1,"mac":"0012CD000010","channels":4})",
            };
            // The port goes in here, a separate one for each entry, before writeDeviceSet puts the
            // joined text into a template that has place markers of its own.
            for (const char* entry : entries)
                devices.append(QString::fromLatin1(entry).arg(kovtest::freeLoopbackPort(SOCK_STREAM)));
            const QString set = writeDeviceSet(m_folder.path(), devices.join(QLatin1Char(',')));
            ASSERT_TRUE(
                m_devsim.start(binDir() + QStringLiteral("/kov-devsim"), { QStringLiteral("--devices"), set },
                    homeEnvironment(m_folder.filePath(QStringLiteral("devsim-home")))));
            // The capture is the endpoint the simulator prints. It is empty when the simulator
            // ends early or prints nothing in time, and the output then goes into the failure
            // message.
            const QString endpoint
                = m_devsim.waitForOutput(QRegularExpression(QStringLiteral("device search on (\\S+)")));
            ASSERT_FALSE(endpoint.isEmpty()) << m_devsim.output().toStdString();
            m_environment.insert(QStringLiteral("KOV_DISCOVERY_ENDPOINT"), endpoint);
        }
        void startClient() { ASSERT_TRUE(m_kov.start(binDir() + QStringLiteral("/kov"), {}, m_environment)); }

        // The stored devices, read beside the running program; -1 while the file is busy.
        long long storedDevices() const
        {
            sqlite3* db = nullptr;
            long long count = -1;
            const QByteArray path = QFile::encodeName(m_support + QStringLiteral("/kov.db"));
            // Opened read-only, so that polling can neither create the file ahead of the client
            // nor change it. Any step that fails leaves the count at -1, and the caller's next
            // poll tries again.
            if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
                sqlite3_stmt* statement = nullptr;
                if (sqlite3_prepare_v2(db, "select count(*) from t_device", -1, &statement, nullptr)
                        == SQLITE_OK
                    && sqlite3_step(statement) == SQLITE_ROW)
                    count = sqlite3_column_int64(statement, 0);
                // Also reached when preparing failed: the statement is then null, which
                // sqlite3_finalize accepts.
                sqlite3_finalize(statement);
            }
            sqlite3_close_v2(db);
            return count;
        }
        // The simulator's count of connections to device `index`.
        int connectionsTo(int index)
        {
            // output() keeps everything printed so far, so only the text after this point may be
            // searched. Otherwise an earlier "connections: 0" would match first on every later
            // poll and the count would never seem to rise.
            const qsizetype before = m_devsim.output().size();
            m_devsim.write(QByteArray("received ") + QByteArray::number(index) + '\n');
            int connections = -1;
            eventually([&] {
                // No event loop runs here, so this wait is what lets QProcess take in the answer.
                // Without an answer within the default 20 s the result stays -1.
                m_devsim.process().waitForReadyRead(20);
                const QRegularExpressionMatch match
                    = QRegularExpression(QStringLiteral("connections: (\\d+)"))
                          .match(m_devsim.output().mid(before));
                if (match.hasMatch())
                    connections = match.captured(1).toInt();
                return connections >= 0;
            });
            return connections;
        }
        QString snap(const QString& window, const QString& name)
        {
            const QString folder = kovtest::homeDir() + QStringLiteral("/artifacts");
            QDir().mkpath(folder);
            const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
            QProcess tool;
            // The tool runs in the test's own environment, not in the client's; only the display
            // is changed.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), m_display.name());
            tool.setProcessEnvironment(environment);
            tool.start(binDir() + QStringLiteral("/kov-window-snap"), { window, path });
            tool.waitForFinished(30000);
            const QString extra = qEnvironmentVariable("KOV_TEST_ARTIFACTS");
            if (!extra.isEmpty() && QDir().mkpath(extra))
                QFile::copy(path, extra + QLatin1Char('/') + name + QStringLiteral(".png"));
            // The path is returned whether or not the tool succeeded. The caller finds out by
            // loading the picture.
            return path;
        }
        // Answers the login panel `window` as `name` with `password`.
        void logIn(const QString& window, const QString& name, const QString& password) const
        {
            // xdotool sends keys to the focused window, so this comes first. A failed ASSERT
            // leaves only this helper; the test itself goes on to its next window check.
            ASSERT_TRUE(m_desktop->focus(window));
            // The password field has the focus; the name field is before it.
            m_desktop->key(QStringLiteral("shift+Tab ctrl+a BackSpace"));
            m_desktop->type(name);
            m_desktop->key(QStringLiteral("Tab ctrl+a BackSpace"));
            // An empty password types nothing. The field was cleared just before, so no earlier
            // text such as "wrong" can be sent in its place.
            if (!password.isEmpty())
                m_desktop->type(password);
            m_desktop->key(QStringLiteral("Return"));
        }
        void dismissAlert() const
        {
            const QString alert = m_desktop->waitForWindow(kAlert);
            ASSERT_FALSE(alert.isEmpty());
            ASSERT_TRUE(m_desktop->focus(alert));
            m_desktop->key(QStringLiteral("Return"));
            // The caller's next keys are meant for the window behind the alert, so the alert has
            // to be gone first.
            ASSERT_TRUE(m_desktop->waitForNoWindow(kAlert));
        }
        QStringList consoleLogs() const
        {
            return QDir(m_home + QStringLiteral("/.local/state/kov/kov_client_logs"))
                .entryList({ QStringLiteral("kovConsole(*).log") }, QDir::Files);
        }
        QString consoleLog() const
        {
            const QStringList logs = consoleLogs();
            // Gives an empty text when there is no log, so that it can be used in failure
            // messages.
            if (logs.isEmpty())
                return {};
            QFile file(m_home + QStringLiteral("/.local/state/kov/kov_client_logs/") + logs.first());
            file.open(QIODevice::ReadOnly);
            return QString::fromUtf8(file.readAll());
        }

        // Declared first and so destroyed last: the children below, whose homes lie in this
        // folder, are stopped by their destructors before it is deleted.
        QTemporaryDir m_folder;
        QString m_home;
        QString m_support;
        QProcessEnvironment m_environment;
        Display m_display;
        // Made in SetUp, because the display's name is known only once the server has started.
        std::unique_ptr<Desktop> m_desktop;
        Child m_devsim;
        Child m_kov;
    };

    // One long run on purpose: each step starts from the user and lock state the previous one
    // left, and the log rows at the end record the whole sequence.
    TEST_F(ClientProgramTest, LogInLockUnlockSwitchAndQuit)
    {
        addOperator();
        writeSettings("[NORMAL_SET]\nOPTIONS=9\n"); // automatic search on
        startSimulator();
        startClient();

        // A wrong password: the panel shakes, says so and stays.
        const QString panel = m_desktop->waitForWindow(kLoginPanel, 120s);
        ASSERT_FALSE(panel.isEmpty()) << m_kov.output().toStdString();
        ASSERT_TRUE(m_desktop->focus(panel));
        m_desktop->type(QStringLiteral("wrong"));
        m_desktop->key(QStringLiteral("Return"));
        dismissAlert();
        EXPECT_FALSE(m_desktop->windows(kLoginPanel).isEmpty());

        // The administrator of a new installation has an empty password.
        logIn(panel, QStringLiteral("admin"), QString());
        const QString main = m_desktop->waitForWindow(QStringLiteral("^KOV Video Client - admin$"), 60s);
        // The picture has to be taken before the ASSERT below, which ends the test.
        if (main.isEmpty())
            snap(panel, QStringLiteral("e2e-login-failed"));
        ASSERT_FALSE(main.isEmpty());
        EXPECT_TRUE(m_desktop->waitForNoWindow(kLoginPanel));

        // The first automatic search stored the simulator's devices; the list shows them.
        ASSERT_TRUE(eventually([&] { return storedDevices() == 3; }, 60s)) << storedDevices();
        // The conditions stop at the first that fails, so device 1 is asked only once device 0 has
        // a connection.
        ASSERT_TRUE(eventually(
            [&] { return connectionsTo(0) > 0 && connectionsTo(1) > 0 && connectionsTo(2) > 0; }, 60s));
        const QImage picture(snap(main, QStringLiteral("e2e-main-window-devices")));
        // A picture that could not be loaded has width 0 and fails here too.
        EXPECT_GE(picture.width(), 900);

        // Locked: quitting is refused with an alert.
        ASSERT_TRUE(m_desktop->focus(main));
        m_desktop->key(QStringLiteral("ctrl+l"));
        ASSERT_TRUE(m_desktop->waitForTitle(main, QStringLiteral("KOV Video Client - admin (locked)")));
        m_desktop->key(QStringLiteral("ctrl+q"));
        dismissAlert();
        EXPECT_TRUE(m_kov.isRunning());
        EXPECT_TRUE(m_desktop->windows(QStringLiteral("^Confirm Quit$")).isEmpty());

        // Unlocked by the operator, who becomes the current user.
        ASSERT_TRUE(m_desktop->focus(main));
        // The same key that locked the window now opens the unlock panel.
        m_desktop->key(QStringLiteral("ctrl+l"));
        const QString unlock = m_desktop->waitForWindow(QStringLiteral("^Unlock$"));
        ASSERT_FALSE(unlock.isEmpty());
        logIn(unlock, QStringLiteral("op"), QStringLiteral("op-pass"));
        // The whole title is compared, so this proves both that "(locked)" is gone and that the
        // user has changed.
        ASSERT_TRUE(m_desktop->waitForTitle(main, QStringLiteral("KOV Video Client - op")));

        // Back to the administrator, then quit.
        ASSERT_TRUE(m_desktop->focus(main));
        m_desktop->key(QStringLiteral("ctrl+u"));
        const QString switchUser = m_desktop->waitForWindow(QStringLiteral("^Switch User$"));
        ASSERT_FALSE(switchUser.isEmpty());
        logIn(switchUser, QStringLiteral("admin"), QString());
        ASSERT_TRUE(m_desktop->waitForTitle(main, QStringLiteral("KOV Video Client - admin")));
        ASSERT_TRUE(m_desktop->focus(main));
        m_desktop->key(QStringLiteral("ctrl+q"));
        const QString quit = m_desktop->waitForWindow(QStringLiteral("^Confirm Quit$"));
        ASSERT_FALSE(quit.isEmpty());
        logIn(quit, QStringLiteral("admin"), QString());
        // The exit status and code below mean something only once the process has ended, and by
        // then its log rows are written too.
        ASSERT_TRUE(m_kov.waitForExit(60s));
        EXPECT_EQ(m_kov.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_kov.exitCode(), 0) << consoleLog().toStdString();

        KOVDatabase& db = KOVDatabase::sharedKOVDatabase();
        ASSERT_TRUE(db.openAtPath(m_support + QStringLiteral("/kov.db")));
        QStringList rows;
        for (const Log& log : db.fetchLogsFromDate(
                 QStringLiteral("2000-01-01 00:00:00"), QStringLiteral("2999-12-31 23:59:59")))
            rows.append(log.opt + QStringLiteral(": ") + log.type);
        db.disconnect();
        // Lock, unlock, user switch and logout, in that order after the first row. Unlock and
        // switch stand under the user who takes over, op and then admin. The wrong password and
        // the refused quit leave no row.
        EXPECT_EQ(rows,
            (QStringList {
                "admin: 1", "admin: 系统加锁", "op: 系统解锁", "admin: 用户切换", "admin: 登出系统" }));

        // The count is needed as well: without a log the text is empty, and the check for
        // sanitizer reports would pass on nothing.
        EXPECT_EQ(consoleLogs().size(), 1);
        EXPECT_FALSE(consoleLog().contains(QStringLiteral("Sanitizer"))) << consoleLog().toStdString();
    }

    TEST_F(ClientProgramTest, SigtermDuringTheLoginPanelEndsCleanly)
    {
        startClient();
        ASSERT_FALSE(m_desktop->waitForWindow(kLoginPanel, 120s).isEmpty()) << m_kov.output().toStdString();
        // Sent directly, not through Child::stop, which would turn to KILL after 10 s. A process
        // that merely died of the signal would report CrashExit, so a normal exit with code 0
        // shows that the client handled it.
        ASSERT_EQ(::kill(pid_t(m_kov.pid()), SIGTERM), 0);
        ASSERT_TRUE(m_kov.waitForExit(60s));
        EXPECT_EQ(m_kov.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_kov.exitCode(), 0) << consoleLog().toStdString();
        // Not anchored here, so any visible window with KOV in its title counts.
        EXPECT_TRUE(m_desktop->windows(QStringLiteral("KOV")).isEmpty());
        EXPECT_EQ(consoleLogs().size(), 1);
        EXPECT_FALSE(consoleLog().contains(QStringLiteral("Sanitizer"))) << consoleLog().toStdString();
    }

} // namespace
} // namespace e2e
