// The kov-devsim program: runs a device set until told to stop, answers on
// the device's address, and takes steering commands on standard input.

#include "sdk/src/protocol/WireSocket.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wire = kov::wire;

namespace {

TEST(DevsimProgramTest, RunsTheSetUntilToldToQuit)
{
    const uint16_t port = kovtest::freeLoopbackPort(SOCK_STREAM);
    const uint16_t discovery = kovtest::freeLoopbackPort(SOCK_DGRAM);
    QTemporaryFile set;
    ASSERT_TRUE(set.open());
    set.write(
        QStringLiteral(R"({"discovery":"127.0.0.1:%1","devices":[{"kind":"camera","name":"cam","port":%2}]})")
            .arg(discovery)
            .arg(port)
            .toUtf8());
    set.flush();

    QProcess devsim;
    devsim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kov-devsim"),
        { QStringLiteral("--devices"), set.fileName() });
    ASSERT_TRUE(devsim.waitForStarted());
    QByteArray output;
    while (!output.contains("0: camera cam") && devsim.waitForReadyRead(20000))
        output += devsim.readAllStandardOutput();
    ASSERT_TRUE(output.contains("0: camera cam")) << output.toStdString();

    // The device greets a connection on its port.
    wire::WireSocket socket;
    ASSERT_EQ(wire::WireSocket::connectTo("127.0.0.1", port, std::chrono::milliseconds(2000), socket),
        wire::ConnectResult::Connected);
    wire::FrameHeader header;
    std::vector<uint8_t> payload;
    ASSERT_EQ(socket.receive(header, payload, std::chrono::milliseconds(5000)), wire::ReceiveResult::Message);
    EXPECT_EQ(header.type, wire::MessageType::Hello);

    devsim.write("received 0\nnonsense\nquit\n");
    ASSERT_TRUE(devsim.waitForFinished(20000));
    output += devsim.readAllStandardOutput();
    EXPECT_TRUE(output.contains("connections: 1")) << output.toStdString();
    EXPECT_TRUE(output.contains("unknown command")) << output.toStdString();
    EXPECT_EQ(devsim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(devsim.exitCode(), 0);
}

TEST(DevsimProgramTest, RefusesABadSet)
{
    QTemporaryFile set;
    ASSERT_TRUE(set.open());
    set.write(R"({"devices":[{"kind":"camera","address":"8.8.8.8"}]})");
    set.flush();
    QProcess devsim;
    devsim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kov-devsim"),
        { QStringLiteral("--devices"), set.fileName() });
    ASSERT_TRUE(devsim.waitForFinished(20000));
    EXPECT_EQ(devsim.exitCode(), 1);
    EXPECT_TRUE(devsim.readAllStandardError().contains("loopback"));
}

TEST(DevsimProgramTest, RecorderSteeringCommands)
{
    QTemporaryFile set;
    ASSERT_TRUE(set.open());
    set.write(
        QStringLiteral(R"({"discovery":"127.0.0.1:%1","devices":[{"kind":"recorder","name":"nvr","port":%2,
        "channels":4,"cameras":[{"channel":0,"name":"Hall"}]}]})")
            .arg(kovtest::freeLoopbackPort(SOCK_DGRAM))
            .arg(kovtest::freeLoopbackPort(SOCK_STREAM))
            .toUtf8());
    set.flush();
    QProcess devsim;
    devsim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kov-devsim"),
        { QStringLiteral("--devices"), set.fileName() });
    ASSERT_TRUE(devsim.waitForStarted());
    devsim.write("restart 0 100\nrecords 0 off\ndownload-fail 0 50\ndownload-rate 0 -1\nreceived 0\n"
                 "playback-commands 0\nquit\n");
    ASSERT_TRUE(devsim.waitForFinished(20000));
    const QByteArray output = devsim.readAllStandardOutput();
    EXPECT_EQ(output.count("\nok\n"), 3) << output.toStdString();
    EXPECT_TRUE(output.contains("usage: download-rate DEVICE VALUE")) << output.toStdString();
    EXPECT_TRUE(output.contains("playbacks: 0, camera upgrades: 0, configuration imports: 0"))
        << output.toStdString();
    EXPECT_TRUE(output.contains(", playback commands: 0\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("\nplayback commands: 0\n")) << output.toStdString();
    EXPECT_EQ(devsim.exitCode(), 0);
}

} // namespace
