// The kov-devsim program: runs a device set until told to stop, answers on
// the device's address, and takes steering commands on standard input.

#include "TarvexNetSDK.h"
#include "sdk/src/protocol/WireSocket.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wire = kov::wire;

namespace {

// Starts kov-devsim with `set` (the device set's JSON, written to `file`).
bool startProgram(QProcess& devsim, QTemporaryFile& file, const QString& set)
{
    // The file gets its name when it is opened, so this has to come before fileName() is used. The
    // caller owns the file and has to keep it alive, since QTemporaryFile removes it from disk
    // when destroyed.
    if (!file.open())
        return false;
    file.write(set.toUtf8());
    // The other process reads the file by name, so bytes still in this process's buffer would be
    // missing there.
    file.flush();
    devsim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kov-devsim"),
        { QStringLiteral("--devices"), file.fileName() });
    return devsim.waitForStarted();
}

// Reads the program's output until it holds `text` (or the program stops talking).
bool readUntil(QProcess& devsim, QByteArray& output, const char* text)
{
    // The text is looked for before waiting, so a text already in `output` returns at once. The 20
    // seconds limit each wait for more output, not the whole loop. What is read stays in `output`
    // for the caller's later checks.
    while (!output.contains(text) && devsim.waitForReadyRead(20000))
        output += devsim.readAllStandardOutput();
    return output.contains(text);
}

TEST(DevsimProgramTest, RunsTheSetUntilToldToQuit)
{
    // The device's port is a stream port and the discovery port a datagram port, so each is asked
    // for by its socket type.
    const uint16_t port = kovtest::freeLoopbackPort(SOCK_STREAM);
    const uint16_t discovery = kovtest::freeLoopbackPort(SOCK_DGRAM);
    QTemporaryFile set;
    QProcess devsim;
    ASSERT_TRUE(startProgram(devsim, set,
        QStringLiteral(R"({"discovery":"127.0.0.1:%1","devices":[{"kind":"camera","name":"cam","port":%2}]})")
            .arg(discovery)
            .arg(port)));
    QByteArray output;
    // Connecting before the program has listed its device would race with its start.
    ASSERT_TRUE(readUntil(devsim, output, "0: camera cam")) << output.toStdString();

    // The device greets a connection on its port.
    wire::WireSocket socket;
    ASSERT_EQ(wire::WireSocket::connectTo("127.0.0.1", port, std::chrono::milliseconds(2000), socket),
        wire::ConnectResult::Connected);
    wire::FrameHeader header;
    std::vector<uint8_t> payload;
    // The client has sent nothing yet: the first message comes from the device by itself.
    ASSERT_EQ(socket.receive(header, payload, std::chrono::milliseconds(5000)), wire::ReceiveResult::Message);
    EXPECT_EQ(header.type, wire::MessageType::Hello);

    // The three lines go out in one write and are taken in order. `received 0` comes after the one
    // connection made above, hence "connections: 1", and `quit` still works after the line the
    // program doesn't know.
    devsim.write("received 0\nnonsense\nquit\n");
    ASSERT_TRUE(devsim.waitForFinished(20000));
    output += devsim.readAllStandardOutput();
    EXPECT_TRUE(output.contains("connections: 1")) << output.toStdString();
    EXPECT_TRUE(output.contains("unknown command")) << output.toStdString();
    // The exit code means something only after a normal exit, so the status is checked as well.
    EXPECT_EQ(devsim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(devsim.exitCode(), 0);
}

TEST(DevsimProgramTest, RefusesABadSet)
{
    // The address is well formed but not loopback. No `quit` is written here: the program has to
    // end by itself, with exit code 1 and the reason on standard error.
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
    // The commands can be written before the program reads them; they wait in the pipe. The rate
    // of -1 is there to be refused with the usage line.
    devsim.write("restart 0 100\nrecords 0 off\ndownload-fail 0 50\ndownload-rate 0 -1\nreceived 0\n"
                 "playback-commands 0\nquit\n");
    ASSERT_TRUE(devsim.waitForFinished(20000));
    const QByteArray output = devsim.readAllStandardOutput();
    // Answers that follow each other directly share a newline, as in "\nok\nok\n". count() counts
    // overlapping matches, so both are found.
    EXPECT_EQ(output.count("\nok\n"), 3) << output.toStdString();
    EXPECT_TRUE(output.contains("usage: download-rate DEVICE VALUE")) << output.toStdString();
    EXPECT_TRUE(output.contains("playbacks: 0, camera upgrades: 0, configuration imports: 0"))
        << output.toStdString();
    EXPECT_TRUE(output.contains(", playback commands: 0\n")) << output.toStdString();
    // The same count is expected twice: at the end of the `received` line, after a comma, and as a
    // line of its own. The leading characters keep one answer from passing for both.
    EXPECT_TRUE(output.contains("\nplayback commands: 0\n")) << output.toStdString();
    EXPECT_EQ(devsim.exitCode(), 0);
}

TEST(DevsimProgramTest, SteersSingleCodesFromStandardInput)
{
    const uint16_t port = kovtest::freeLoopbackPort(SOCK_STREAM);
    QTemporaryFile set;
    QProcess devsim;
    ASSERT_TRUE(startProgram(devsim, set,
        QStringLiteral(R"({"discovery":"127.0.0.1:%1","devices":[{"kind":"camera","name":"cam","port":%2}]})")
            .arg(kovtest::freeLoopbackPort(SOCK_DGRAM))
            .arg(port)));
    QByteArray output;
    ASSERT_TRUE(readUntil(devsim, output, "0: camera cam")) << output.toStdString();
    // Two good commands and two bad ones: `shout` and `sideways` are words the program refuses.
    // The codes come from the library's own constants, so the steering and the reads below speak
    // of the same settings.
    devsim.write(QStringLiteral("fail-code 0 %1 read %2\nreply-code 0 %3 read raw EDITED UID\n"
                                "reply-code 0 %3 read shout\ndelay-code 0 %1 sideways 5\n")
                     .arg(NET_CFG_P2P_PORT)
                     .arg(NET_RET_SYSTEM_BUSY)
                     .arg(NET_CFG_P2P_INFO)
                     .toUtf8());
    // The last command's answer shows that the earlier ones have been taken in, so the steering is
    // in place before the library logs in.
    ASSERT_TRUE(readUntil(devsim, output, "usage: delay-code")) << output.toStdString();
    EXPECT_EQ(output.count("\nok\n"), 2) << output.toStdString();
    EXPECT_TRUE(output.contains("usage: reply-code")) << output.toStdString();

    ASSERT_TRUE(TARVEX_NET_Init());
    LoginParam p;
    // Clearing the whole record leaves the password empty, which fits the default account `admin`
    // of a set that names no accounts.
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.ip, "127.0.0.1");
    p.port = port;
    std::strcpy(p.userName, "admin");
    p.uidEmpty = 1;
    const TVX_HANDLE h = TARVEX_NET_Login(&p);
    ASSERT_GE(h, 1) << p.result;
    P2PPort p2pPort {};
    P2PInfo info {};
    P2PEnable enable {};
    NetConfigParam block {};
    // Each read fills the record slot[0] points to. The block is used again, so the slot has to be
    // pointed at the record that fits the code before each call.
    block.slot[0] = &p2pPort;
    // Three reads with three outcomes: the first fails with the steered status, the second carries
    // the edited UID, and the third, which isn't steered, succeeds. Steering one code leaves the
    // others alone.
    EXPECT_FALSE(TARVEX_NET_GetConfig(h, NET_CFG_P2P_PORT, &block));
    block.slot[0] = &info;
    EXPECT_TRUE(TARVEX_NET_GetConfig(h, NET_CFG_P2P_INFO, &block));
    EXPECT_STREQ(info.uid, "EDITED UID");
    block.slot[0] = &enable;
    EXPECT_TRUE(TARVEX_NET_GetConfig(h, NET_CFG_P2P_ENABLE, &block));

    devsim.write("codes 0\n");
    // The line of the last read directly followed by "ok" marks the end of the list, so the whole
    // list is in `output` before its order is checked.
    ASSERT_TRUE(
        readUntil(devsim, output, QStringLiteral("read %1 status 0\nok\n").arg(NET_CFG_P2P_ENABLE).toUtf8()))
        << output.toStdString();
    // In the order asked for; other reads the library makes meanwhile may stand between them.
    const qsizetype failed = output.indexOf(
        QStringLiteral("read %1 status %2\n").arg(NET_CFG_P2P_PORT).arg(NET_RET_SYSTEM_BUSY).toUtf8());
    ASSERT_GE(failed, 0) << output.toStdString();
    // The search starts at the failed read, so an earlier read of the same code can't count as the
    // one that came after it.
    EXPECT_GT(
        output.indexOf(QStringLiteral("read %1 status 0\n").arg(NET_CFG_P2P_INFO).toUtf8(), failed), failed)
        << output.toStdString();
    // The next read comes only after the program has taken the clearing in.
    const qsizetype cleared = output.size();
    devsim.write("steer-clear 0\n");
    while (output.indexOf("ok\n", cleared) < 0 && devsim.waitForReadyRead(20000))
        output += devsim.readAllStandardOutput();
    ASSERT_GE(output.indexOf("ok\n", cleared), 0) << output.toStdString();
    block.slot[0] = &p2pPort;
    // The read that failed above succeeds on the same login: clearing works without a restart or a
    // new connection.
    EXPECT_TRUE(TARVEX_NET_GetConfig(h, NET_CFG_P2P_PORT, &block));
    TARVEX_NET_Logout(h);
    TARVEX_NET_Cleanup();

    devsim.write("quit\n");
    ASSERT_TRUE(devsim.waitForFinished(20000));
    EXPECT_EQ(devsim.exitCode(), 0);
}

} // namespace

TEST(DevsimProgramTest, SteersTheWebPagesAndListsTheirPaths)
{
    const uint16_t port = kovtest::freeLoopbackPort(SOCK_STREAM);
    QTemporaryFile set;
    QProcess devsim;
    ASSERT_TRUE(startProgram(
        devsim, set, QStringLiteral(R"({"devices":[{"kind":"camera","name":"cam","port":%1}]})").arg(port)));
    QByteArray output;
    ASSERT_TRUE(readUntil(devsim, output, "0: camera cam")) << output.toStdString();
    // `nopath` has no leading slash and gets the usage line. As the answers come in order, seeing
    // it means that the 503 for `/a` is already set.
    devsim.write("http 0 status /a 503\nhttp 0 cut nopath 5\n");
    ASSERT_TRUE(readUntil(devsim, output, "usage: http")) << output.toStdString();

    // An HTTP request on the device's port is answered with the steered status.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string request = "GET /a/b HTTP/1.1\r\n\r\n";
    // The request asks for `/a/b` while the steering names `/a`, so the 503 shows that the steered
    // path counts as a prefix.
    ASSERT_EQ(::send(fd, request.data(), request.size(), 0), ssize_t(request.size()));
    char reply[64] = {};
    // MSG_WAITALL keeps a status line that arrives in pieces from being read half: the call waits
    // for 63 bytes or the end of the stream. More than 12 bytes are needed because "HTTP/1.1 503"
    // alone takes 12.
    ASSERT_GT(::recv(fd, reply, sizeof reply - 1, MSG_WAITALL), 12);
    ::close(fd);
    EXPECT_EQ(std::string(reply, 12), "HTTP/1.1 503");

    devsim.write("http-paths 0\nhttp 0 clear\nquit\n");
    ASSERT_TRUE(devsim.waitForFinished(20000));
    output += devsim.readAllStandardOutput();
    // The log holds the path asked for, not the steered prefix, and a request answered with a
    // steered status is logged too.
    EXPECT_TRUE(output.contains("path /a/b\npaths: 1\n")) << output.toStdString();
    EXPECT_EQ(devsim.exitCode(), 0);
}
