// scripts/run-demo, with a stub standing in for the client: the simulator is
// started first and stopped when the client ends or the script is interrupted;
// the demo home keeps everything; a missing display and a taken port are
// refused with a clear message.

#include "tests/e2e/E2eSupport.h"

#include <csignal>

namespace e2e {
namespace {

    // Runs the demo script under bash and judges it by its exit code, its printed lines, the
    // processes left and a file the stub client writes. SetUp prepares a device set with one
    // camera, the stub and an environment that points the script at both. A test changes that
    // environment or occupies the camera's port before it calls runDemo. Process ids come from the
    // script's own output, and the absence of the stub's file shows that the client was never run.
    class RunDemoTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.isValid());
            // Only named, not created, so the first run starts without a demo home.
            m_home = m_folder.filePath(QStringLiteral("demo-home"));
            m_stubOut = m_folder.filePath(QStringLiteral("stub.out"));
            // Kept in a member because ReportsATakenPort has to occupy this very port.
            m_port = kovtest::freeLoopbackPort(SOCK_STREAM);
            m_devices = writeDeviceSet(m_folder.path(),
                QStringLiteral(
                    R"({"kind":"camera","name":"Door","address":"127.0.0.1","port":%1,"mac":"001201000099"})")
                    .arg(m_port));
            ASSERT_FALSE(m_devices.isEmpty());
            // The stub records three variables as one line each. In wait mode exec lets sleep take
            // over the shell's process id, so the id the script prints is that of the sleeping
            // process itself.
            const QString stub = m_folder.filePath(QStringLiteral("stub-client"));
            QFile file(stub);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // What the client would see, then either an end or a long wait.
            file.write("#!/bin/sh\n"
                       "printf '%s\\n%s\\n%s\\n' \"$HOME\" \"$KOV_DISCOVERY_ENDPOINT\" \"$XDG_VIDEOS_DIR\" > "
                       "\"$STUB_OUT\"\n"
                       "if [ \"$STUB_MODE\" = wait ]; then exec sleep 600; fi\n"
                       "exit 0\n");
            // Closing writes the text out, and Linux refuses to execute a file that is still open
            // for writing.
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // The plain system environment, not homeEnvironment: setting up the demo home is the
            // script's work, and the tests check it.
            m_environment = QProcessEnvironment::systemEnvironment();
            m_environment.insert(QStringLiteral("KOV_DEVSIM"), binDir() + QStringLiteral("/kov-devsim"));
            m_environment.insert(QStringLiteral("KOV_CLIENT"), stub);
            m_environment.insert(QStringLiteral("KOV_DEMO_DEVICES"), m_devices);
            m_environment.insert(QStringLiteral("KOV_DEMO_HOME"), m_home);
            m_environment.insert(QStringLiteral("STUB_OUT"), m_stubOut);
            m_environment.insert(
                QStringLiteral("DISPLAY"), QStringLiteral(":65000")); // the stub opens no window
            // With this gone DISPLAY is the only display setting left, so
            // RefusesToRunWithoutADisplay needs to remove just that one.
            m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            m_environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        }

        // True means only that bash has started; how the script fared shows in its exit code.
        bool runDemo(Child& script) const
        {
            return script.start(QStringLiteral("bash"),
                { kovtest::sourceDir() + QStringLiteral("/scripts/run-demo") }, m_environment);
        }
        // Gives 0 when the line was not printed. processGone takes 0 as gone, so a test that needs
        // proof of a stopped process first checks that the id is above 0.
        static qint64 pidIn(const QString& output, const char* program)
        {
            const QRegularExpression pattern(
                QStringLiteral("%1 started \\(pid (\\d+)\\)").arg(QLatin1String(program)));
            return pattern.match(output).captured(1).toLongLong();
        }
        QStringList stubSaw() const
        {
            QFile file(m_stubOut);
            if (!file.open(QIODevice::ReadOnly))
                return {};
            // Skipping empty parts drops the piece after the last newline and also any variable
            // that was empty, so a size of 3 shows that all three had a value.
            return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        QString ini() const { return m_home + QStringLiteral("/.local/share/kov/kov.ini"); }

        QTemporaryDir m_folder;
        QString m_home;
        QString m_stubOut;
        QString m_devices;
        uint16_t m_port = 0;
        QProcessEnvironment m_environment;
    };

    TEST_F(RunDemoTest, StartsTheSimulatorThenTheClientAndStopsTheSimulatorAfterIt)
    {
        Child script;
        ASSERT_TRUE(runDemo(script));
        ASSERT_TRUE(script.waitForExit(120s)) << script.output().toStdString();
        const QString output = script.output();
        EXPECT_EQ(script.exitCode(), 0) << output.toStdString();
        const qint64 devsim = pidIn(output, "kov-devsim");
        ASSERT_GT(devsim, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("kov-devsim stopped"))) << output.toStdString();
        EXPECT_TRUE(processGone(devsim));

        // The client ran in the demo home, against the simulator's search endpoint.
        const QStringList saw = stubSaw();
        ASSERT_EQ(saw.size(), 3);
        EXPECT_EQ(saw[0], m_home);
        // Only the address is compared, because writeDeviceSet picks the search port itself and
        // does not return it.
        EXPECT_TRUE(saw[1].startsWith(QStringLiteral("127.0.0.1:"))) << saw[1].toStdString();
        EXPECT_TRUE(saw[2].startsWith(m_home)) << saw[2].toStdString();
        QFile settings(ini());
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_TRUE(settings.readAll().contains("OPTIONS=9"));
        settings.close();

        // A later run keeps what the demo home holds.
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The value differs from the 9 found after the first run, so a script that wrote its
        // settings again would be noticed.
        settings.write("[NORMAL_SET]\nOPTIONS=1\n");
        settings.close();
        Child again;
        ASSERT_TRUE(runDemo(again));
        ASSERT_TRUE(again.waitForExit(120s));
        EXPECT_EQ(again.exitCode(), 0) << again.output().toStdString();
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_TRUE(settings.readAll().contains("OPTIONS=1"));
    }

    TEST_F(RunDemoTest, AnInterruptStopsTheClientAndTheSimulator)
    {
        m_environment.insert(QStringLiteral("STUB_MODE"), QStringLiteral("wait"));
        Child script;
        ASSERT_TRUE(runDemo(script));
        // The simulator is started before the client, so once this line has appeared the
        // simulator's id is in the output as well.
        const QString client
            = script.waitForOutput(QRegularExpression(QStringLiteral("kov started \\(pid (\\d+)\\)")), 120s);
        ASSERT_FALSE(client.isEmpty()) << script.output().toStdString();
        const qint64 devsim = pidIn(script.output(), "kov-devsim");
        ASSERT_GT(devsim, 0);
        ASSERT_FALSE(processGone(devsim));
        // The signal goes to bash alone, not to a whole process group as Ctrl+C in a terminal
        // would send it. The two children end only if the script sees to it.
        ASSERT_EQ(::kill(pid_t(script.pid()), SIGINT), 0);
        ASSERT_TRUE(script.waitForExit(60s));
        // 130 is the shell convention for an end by signal: 128 plus 2, the number of SIGINT.
        EXPECT_EQ(script.exitCode(), 130) << script.output().toStdString();
        EXPECT_TRUE(eventually([&] { return processGone(client.toLongLong()) && processGone(devsim); }));
    }

    TEST_F(RunDemoTest, RefusesToRunWithoutADisplay)
    {
        m_environment.remove(QStringLiteral("DISPLAY"));
        Child script;
        ASSERT_TRUE(runDemo(script));
        ASSERT_TRUE(script.waitForExit(30s));
        const QString output = script.output();
        EXPECT_EQ(script.exitCode(), 2);
        EXPECT_TRUE(output.contains(QStringLiteral("no display"))) << output.toStdString();
        // The word must not appear at all, so neither the simulator nor the client was started
        // before the refusal.
        EXPECT_FALSE(output.contains(QStringLiteral("started"))) << output.toStdString();
        EXPECT_FALSE(QFile::exists(m_stubOut));
    }

    TEST_F(RunDemoTest, ReportsATakenPort)
    {
        // Another program listens on the device's port.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_port);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Nothing ever accepts a connection; listening is enough to keep the port taken until the
        // script has ended.
        ASSERT_EQ(::listen(fd, 1), 0);
        Child script;
        ASSERT_TRUE(runDemo(script));
        ASSERT_TRUE(script.waitForExit(120s));
        ::close(fd);
        const QString output = script.output();
        EXPECT_EQ(script.exitCode(), 1) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(m_port)))
            << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("a port of the device set is taken")))
            << output.toStdString();
        EXPECT_FALSE(QFile::exists(m_stubOut));
        // The id may be 0 here if no start line was printed, and processGone accepts that. What
        // counts is that no simulator is left.
        const qint64 devsim = pidIn(output, "kov-devsim");
        EXPECT_TRUE(processGone(devsim));
    }

} // namespace
} // namespace e2e
