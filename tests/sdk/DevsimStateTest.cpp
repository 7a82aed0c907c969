// kov-devsim --state: an account a client changed through the library survives a restart of the
// simulator program, and the state file keeps no password in clear.

#include "TarvexNetSDK.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the kov-devsim program as a child process and talks to it through the client library, to
// check what its state file keeps between runs. SetUp() writes a device set with one camera on a
// free loopback port and initialises the library. A test then starts the simulator, logs in,
// changes the account, stops the program and starts it again on the same files and port.
// TearDown() ends the simulator before it cleans up the library.
class DevsimStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        setenv("KOV_SDK_CONNECT_TIMEOUT_MS", "2000", 1);
        setenv("KOV_SDK_REQUEST_TIMEOUT_MS", "4000", 1);
        m_port = kovtest::freeLoopbackPort(SOCK_STREAM);
        m_set = m_folder.filePath(QStringLiteral("devices.json"));
        m_state = m_folder.filePath(QStringLiteral("state.json"));
        // This local file object is closed when SetUp() returns, which puts the whole device set
        // on disk before a test starts the simulator.
        QFile set(m_set);
        ASSERT_TRUE(set.open(QIODevice::WriteOnly));
        set.write(QStringLiteral(R"({"discovery":"127.0.0.1:%1","devices":[{"kind":"camera","name":"Porch",)"
                                 R"("address":"127.0.0.1","port":%2,"mac":"0012AB0000C1"}]})")
                      .arg(kovtest::freeLoopbackPort(SOCK_DGRAM))
                      .arg(m_port)
                      .toUtf8());
        ASSERT_TRUE(TARVEX_NET_Init());
    }
    void TearDown() override
    {
        stopDevsim();
        TARVEX_NET_Cleanup();
    }

    bool startDevsim()
    {
        m_devsim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kov-devsim"),
            { QStringLiteral("--devices"), m_set, QStringLiteral("--state"), m_state });
        if (!m_devsim.waitForStarted())
            return false;
        QByteArray output;
        // A started process is not yet a ready one, so this waits for the line that lists the
        // camera. Output can arrive in pieces and is therefore collected. The 20 seconds apply to
        // each wait for more output, not to the whole start.
        while (!output.contains("0: camera Porch") && m_devsim.waitForReadyRead(20000))
            output += m_devsim.readAllStandardOutput();
        return output.contains("0: camera Porch");
    }
    void stopDevsim()
    {
        // Lets TearDown() call this again after a test has already stopped the program, or never
        // started it.
        if (m_devsim.state() == QProcess::NotRunning)
            return;
        m_devsim.write("quit\n");
        // Waiting for the exit matters for a restart: the same QProcess object and the same port
        // are used again, and the state file is read right after the stop.
        m_devsim.waitForFinished(20000);
    }

    TVX_HANDLE login(const char* user, const char* password, int* result)
    {
        LoginParam p;
        // The zeroed structure together with the size - 1 limits below keeps both strings
        // terminated, even if a longer one were cut.
        std::memset(&p, 0, sizeof p);
        std::strcpy(p.ip, "127.0.0.1");
        p.port = m_port;
        std::strncpy(p.userName, user, sizeof p.userName - 1);
        std::strncpy(p.password, password, sizeof p.password - 1);
        p.uidEmpty = 1;
        const TVX_HANDLE handle = TARVEX_NET_Login(&p);
        *result = p.result;
        return handle;
    }

    QTemporaryDir m_folder;
    QString m_set;
    QString m_state;
    uint16_t m_port = 0;
    QProcess m_devsim;
};

TEST_F(DevsimStateTest, AChangedAccountSurvivesARestartAndIsNotKeptInClear)
{
    ASSERT_TRUE(startDevsim());
    EXPECT_FALSE(QFile::exists(m_state)); // nothing changed yet
    int result = -1;
    const TVX_HANDLE factory = login("admin", "", &result);
    ASSERT_GE(factory, 1) << result;
    ASSERT_TRUE(TARVEX_NET_ModifyLoginInfo(factory, "keeper", "porch-42"));
    TARVEX_NET_Logout(factory);
    // The state is read only after the program has ended, so the test does not depend on when the
    // simulator writes it.
    stopDevsim();

    QFile state(m_state);
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    const QByteArray kept = state.readAll();
    EXPECT_TRUE(kept.contains("keeper"));
    EXPECT_FALSE(kept.contains("porch-42"));
    struct stat info { };
    ASSERT_EQ(::stat(m_state.toLocal8Bit().constData(), &info), 0);
    // The mask leaves just the permission bits: the owner may read and write, group and others
    // have no access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(startDevsim());
    // The new pair works, the former user name is refused, so the change replaced the account and
    // did not add one, and a password differing in its last character fails.
    const struct {
        const char* user;
        const char* password;
        int result;
    } cases[] = {
        { "keeper", "porch-42", NET_RET_SUCCESS },
        { "admin", "", NET_RET_USER_OR_PASSWORD_INCORRECT },
        { "keeper", "porch-43", NET_RET_USER_OR_PASSWORD_INCORRECT },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + std::string("/") + c.password);
        const TVX_HANDLE handle = login(c.user, c.password, &result);
        EXPECT_EQ(result, c.result);
        if (handle >= 0)
            TARVEX_NET_Logout(handle);
    }
}

TEST_F(DevsimStateTest, AMalformedStateFileIsRefused)
{
    QFile state(m_state);
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.write(R"({"devices":[{"mac":"0012AB0000C1","accounts":[{"user":"keeper","key":"abcd"}]}]})");
    // Closed by hand because the object lives on to the end of the test, and buffered text might
    // otherwise not be on disk when the program reads it.
    state.close();
    // startDevsim() is no use here, as it waits for the camera line. This run has to end by
    // itself, without a quit command, with exit code 1 and the reason on standard error.
    QProcess devsim;
    devsim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kov-devsim"),
        { QStringLiteral("--devices"), m_set, QStringLiteral("--state"), m_state });
    ASSERT_TRUE(devsim.waitForFinished(20000));
    EXPECT_EQ(devsim.exitCode(), 1);
    EXPECT_TRUE(devsim.readAllStandardError().contains("malformed account"));
}

} // namespace
