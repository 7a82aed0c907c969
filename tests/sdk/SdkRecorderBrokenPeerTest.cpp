// A recorder that answers record, camera-list, download and playback requests
// with garbage: every length it sends is checked, nothing is read or written
// past what the caller gave, and a broken transfer leaves no file.

#include "tests/sdk/RecorderFixture.h"

#include "sdk/src/protocol/WireReader.h"
#include "sdk/src/protocol/WireSocket.h"
#include "sdk/src/protocol/WireWriter.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>

using namespace kovtest;
namespace wire = kov::wire;
namespace fs = std::filesystem;

namespace {

// What the fake recorder does with one request: the messages it sends back.
using Script = std::function<void(wire::Operation op, uint32_t sequence, wire::WireSocket& socket)>;

// A successful answer: the result code first, then the body as given. The sequence number of the
// request is sent back so that the library can match the two, so scripts must pass on the one they
// received.
void replyWith(wire::WireSocket& socket, uint32_t sequence, const std::vector<uint8_t>& body)
{
    wire::WireWriter w;
    w.i32(NET_RET_SUCCESS);
    w.raw(body.data(), body.size());
    socket.send(wire::MessageType::Reply, sequence, w.bytes());
}

// A recorder of four channels that takes any login and follows a script.
class FakeRecorder {
public:
    // Port 0 lets the system pick a free port, which port() then tells. The thread starts in the
    // body, when all members are ready for run() to use.
    explicit FakeRecorder(Script script)
        : m_script(std::move(script))
    {
        EXPECT_TRUE(m_listener.listen("127.0.0.1", 0));
        m_thread = std::thread([this] { run(); });
    }
    // run() looks at m_stop between waits of 50 milliseconds, so the join is short, or up to about
    // two seconds if a client has connected without sending its login. After it the script is no
    // longer called, so what the script refers to may go.
    ~FakeRecorder()
    {
        m_stop = true;
        m_thread.join();
    }
    uint16_t port() const { return m_listener.port(); }

private:
    // Serves one connection at a time on its own thread: greeting, login, then requests until the
    // connection ends, after which it accepts the next. The waits are bounded so that m_stop is
    // noticed.
    void run()
    {
        while (!m_stop) {
            const int fd = m_listener.accept(std::chrono::milliseconds(50));
            if (fd < 0)
                continue;
            wire::WireSocket socket(fd);
            wire::WireWriter hello;
            hello.u32(wire::kProtocolVersion);
            hello.u8(uint8_t(wire::DeviceKind::Recorder));
            // Four channels, so 0 to 3 are valid and channel 4 is the first the library has to
            // refuse.
            hello.u32(4);
            hello.raw(std::vector<uint8_t>(wire::kNonceSize, 3).data(), wire::kNonceSize);
            socket.send(wire::MessageType::Hello, 0, hello.bytes());
            wire::FrameHeader header;
            std::vector<uint8_t> payload;
            // The first message is taken as the login whatever it holds, and answered with
            // success. If none comes in time, the next connection is awaited.
            if (socket.receive(header, payload, std::chrono::milliseconds(2000))
                != wire::ReceiveResult::Message)
                continue;
            wire::WireWriter ok;
            ok.i32(NET_RET_SUCCESS);
            socket.send(wire::MessageType::LoginReply, header.sequence, ok.bytes());
            while (!m_stop) {
                // A timeout only means that there was no request yet. Other results apart from a
                // message end this connection.
                const auto rc = socket.receive(header, payload, std::chrono::milliseconds(50));
                if (rc == wire::ReceiveResult::TimedOut)
                    continue;
                if (rc != wire::ReceiveResult::Message)
                    break;
                wire::WireReader r(payload.data(), payload.size());
                // A request starts with its operation as 16 bits; the rest of it is not read. The
                // script runs on this thread.
                m_script(static_cast<wire::Operation>(r.u16()), header.sequence, socket);
            }
        }
    }

    Script m_script;
    wire::WireListener m_listener;
    // Atomic because the test's thread sets it while run() reads it.
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

class SdkRecorderBrokenPeerTest : public SimulatorFixture {
protected:
    // Uses the login parameters of the simulated recorder with the port changed, so the library
    // connects to the fake one. The caller has to log out before the fake is destroyed.
    TVX_HANDLE loginFake(const FakeRecorder& fake)
    {
        LoginParam p = params(kRecorder);
        p.port = fake.port();
        const TVX_HANDLE h = TARVEX_NVR_Login(&p);
        EXPECT_GE(h, 1) << p.result;
        return h;
    }
};

// The body of a search answer: a count, then the nodes as raw structs. The count is given apart
// from the number of nodes sent so that the two can disagree. The defaults describe a valid node,
// channel 0 from 100 to 200, so a test spoils one thing at a time.
std::vector<uint8_t> nodes(uint32_t announced, size_t sent, int8_t channel = 0, uint32_t end = 200)
{
    wire::WireWriter w;
    w.u32(announced);
    NvrRecordNode node {};
    node.channel = channel;
    node.start = 100;
    node.end = end;
    node.type = 1;
    for (size_t i = 0; i < sent; ++i)
        w.raw(&node, sizeof node);
    return w.bytes();
}

TEST_F(SdkRecorderBrokenPeerTest, SearchAnswersThatDoNotAddUpAreRefused)
{
    // Each row breaks one rule. In the row above the limit the count and the nodes agree, so the
    // limit alone can refuse it; in the last row the node starts at 100 and ends at 99.
    const struct {
        const char* what;
        std::vector<uint8_t> body;
    } cases[] = {
        { "more nodes announced than sent", nodes(3, 2) },
        { "fewer nodes announced than sent", nodes(1, 2) },
        { "more nodes than any search gives", nodes(wire::kMaxRecordNodes + 1, wire::kMaxRecordNodes + 1) },
        { "half a node",
            [] {
                auto b = nodes(1, 1);
                // The count still says one node, but the last 12 bytes of that node are gone.
                b.resize(b.size() - 12);
                return b;
            }() },
        { "no count", {} },
        { "a node of a channel the recorder lacks", nodes(1, 1, 4) },
        { "a node of a negative channel", nodes(1, 1, -1) },
        { "a node that ends before it starts", nodes(1, 1, 0, 99) },
    };
    for (const auto& c : cases) {
        // The script refers to the row, which is possible because the fake ends with this pass of
        // the loop.
        FakeRecorder fake([&](wire::Operation, uint32_t sequence, wire::WireSocket& socket) {
            replyWith(socket, sequence, c.body);
        });
        const TVX_HANDLE h = loginFake(fake);
        // Not 0, so that the refused search must be seen to write the count.
        int count = 9;
        EXPECT_FALSE(TARVEX_NVR_SearchRecordFiles(h, 1, 0, 1000, NVR_RECTYPE_ALL, &count)) << c.what;
        EXPECT_EQ(count, 0) << c.what;
        NvrRecordNode node;
        // The good nodes of a broken answer are not kept either, such as the two that came when
        // three were announced.
        EXPECT_FALSE(TARVEX_NVR_GetRecordNodeInfo(h, 0, &node)) << c.what;
        TARVEX_NVR_Logout(h);
    }
}

TEST_F(SdkRecorderBrokenPeerTest, CameraListsAreBoundedAndTheirTextsTerminated)
{
    // Filled with 'A' to the last byte, so no text in it has an end.
    IpcListNode filled;
    std::memset(&filled, 'A', sizeof filled);
    const struct {
        const char* what;
        uint32_t announced;
        size_t sent;
        bool accepted;
    } cases[] = {
        { "more than the capacity", 3, 3, false },
        { "fewer sent than announced", 2, 1, false },
        { "texts without their terminators", 2, 2, true },
    };
    for (const auto& c : cases) {
        FakeRecorder fake([&](wire::Operation, uint32_t sequence, wire::WireSocket& socket) {
            wire::WireWriter w;
            w.u32(c.announced);
            for (size_t i = 0; i < c.sent; ++i)
                w.raw(&filled, sizeof filled);
            replyWith(socket, sequence, w.bytes());
        });
        const TVX_HANDLE h = loginFake(fake);
        // One entry more than the capacity passed in size. It is zeroed, and stays so unless the
        // library writes too far.
        IpcListNode list[3];
        std::memset(list, 0, sizeof list);
        // The capacity on the way in and the number of cameras on the way out, which is 0 after a
        // refusal.
        int size = 2;
        EXPECT_EQ(bool(TARVEX_NVR_GetIPCList(h, list, &size)), c.accepted) << c.what;
        EXPECT_EQ(size, c.accepted ? 2 : 0) << c.what;
        // Nothing is written past the capacity.
        EXPECT_EQ(list[2].mac[0], 0) << c.what;
        if (c.accepted) {
            // The library keeps the text and puts the terminator in the field's last byte. The
            // length is therefore one less than the field, such as 19 for 20 bytes, and strnlen
            // would give the full size if the terminator were missing.
            EXPECT_EQ(strnlen(list[1].mac, sizeof list[1].mac), sizeof list[1].mac - 1);
            EXPECT_EQ(strnlen(list[1].name, sizeof list[1].name), sizeof list[1].name - 1);
            EXPECT_EQ(
                strnlen(list[1].serviceAddr, sizeof list[1].serviceAddr), sizeof list[1].serviceAddr - 1);
        }
        TARVEX_NVR_Logout(h);
    }
}

TEST_F(SdkRecorderBrokenPeerTest, ABrokenTransferFailsTheDownloadAndLeavesNoFile)
{
    const kovtest::TemporaryFolder temporary("kov-broken");
    ASSERT_TRUE(temporary.isValid());
    const std::string& folder = temporary.path();
    // The first piece starts at 1000 when nothing has arrived yet, the second brings 100 bytes for
    // a total of 50, and the third announces 8589934592 bytes, more than the library accepts.
    const struct {
        const char* what;
        uint64_t offset;
        uint64_t total;
        size_t bytes;
    } cases[] = {
        { "a piece that skips ahead", 1000, 5000, 100 },
        { "more bytes than the total", 0, 50, 100 },
        { "a total no record has", 0, uint64_t(1) << 33, 100 },
    };
    for (const auto& c : cases) {
        FakeRecorder fake([&](wire::Operation op, uint32_t sequence, wire::WireSocket& socket) {
            // The request itself succeeds, so DownloadRecord returns true and the fault is met
            // later, in the data.
            replyWith(socket, sequence, {});
            if (op != wire::Operation::Download)
                return;
            wire::WireWriter w;
            w.u32(1); // the first download of the login
            w.u64(c.offset);
            w.u64(c.total);
            w.raw(std::vector<uint8_t>(c.bytes, 7).data(), c.bytes);
            // Sent with sequence 0 because it answers no request; the download number at the start
            // of the body says where it belongs.
            socket.send(wire::MessageType::DownloadData, 0, w.bytes());
        });
        EventLog log;
        const TVX_HANDLE h = loginFake(fake);
        TARVEX_NVR_SetEventCB(h, EventLog::recorder, &log);
        ASSERT_TRUE(TARVEX_NVR_SetDownloadPath(h, (folder + "/").c_str()));
        NvrRecordNode node {};
        node.channel = 1;
        node.start = 1000;
        node.end = 1060;
        ASSERT_TRUE(TARVEX_NVR_DownloadRecord(h, &node, 1)) << c.what;
        // Exactly one report, so the broken piece is not counted as progress before the failure.
        ASSERT_TRUE(eventually([&] { return log.count(NVR_EVENT_DOWNLOAD_PROGRESS) == 1; })) << c.what;
        NvrDownloadProgress p;
        std::memcpy(&p, log.last(NVR_EVENT_DOWNLOAD_PROGRESS).data(), sizeof p);
        EXPECT_GT(p.progress, 100.0f) << c.what;
        EXPECT_TRUE(fs::is_empty(folder)) << c.what;
        TARVEX_NVR_Logout(h);
    }
}

TEST_F(SdkRecorderBrokenPeerTest, APlaybackFrameOfNoChannelEndsTheConnection)
{
    FakeRecorder fake([&](wire::Operation op, uint32_t sequence, wire::WireSocket& socket) {
        if (op != wire::Operation::StartPlayback) {
            replyWith(socket, sequence, {});
            return;
        }
        replyWith(socket, sequence, {});
        wire::WireWriter w;
        w.u32(0); // any playback: the channel is checked first
        // Far above the recorder's four channels.
        w.u8(40);
        w.u8(NET_FRAME_VIDEO);
        w.f64(1.0);
        // The length is given because the bytes begin with zeros, which would end a text.
        w.raw("\0\0\0\1", 4);
        socket.send(wire::MessageType::PlaybackFrame, 0, w.bytes());
    });
    PlaybackLog log;
    const TVX_HANDLE h = loginFake(fake);
    PlaybackParam param { 1, 100, 200, 0 };
    const TVX_HANDLE playback
        = TARVEX_NVR_StatPlayback(h, &param, PlaybackLog::data, PlaybackLog::event, &log);
    ASSERT_GE(playback, 1);
    // The connection is dropped; the playback hears of its end and no frame arrives.
    ASSERT_TRUE(eventually([&] { return log.eventCount(NVR_PB_EVENT_END) == 1; }));
    // The end event comes without the frame having been handed to the caller first.
    EXPECT_EQ(log.frameCount(), 0u);
    TARVEX_NVR_StopPlayback(h, playback);
    TARVEX_NVR_Logout(h);
}

} // namespace

namespace {

// Ends its own login from the end event that a lost connection brings, then holds the
// library's thread inside the callback until the test has ended another login.
struct EndFromLostLink {
    // Must be set before the playback starts, since the event may arrive at once on another
    // thread.
    TVX_HANDLE login = -1;
    // Guards the two flags and the result, which the callback and the test's thread share.
    std::mutex mutex;
    std::condition_variable changed;
    bool loggedOut = false;
    bool release = false;
    int logoutResult = -1;

    static void data(TVX_HANDLE, int, int, void*, int, void*, double) { }
    static void event(TVX_HANDLE, int event, void* user)
    {
        auto* self = static_cast<EndFromLostLink*>(user);
        // Other events must not log out, or the login would be ended for something else than the
        // lost connection.
        if (event != NVR_PB_EVENT_END)
            return;
        // Called before the lock is taken, so that the test's thread is not held up at the mutex,
        // and its time limit with it, while the logout runs.
        const int result = TARVEX_NVR_Logout(self->login);
        std::unique_lock lock(self->mutex);
        self->logoutResult = result;
        self->loggedOut = true;
        self->changed.notify_all();
        // Waiting gives the mutex up, so the test can set release. The condition is checked again
        // after every wake-up, which covers those without a cause.
        self->changed.wait(lock, [&] { return self->release; });
    }
};

} // namespace

TEST_F(SdkRecorderBrokenPeerTest, ALoginEndedFromTheEndOfALostLinkOutlivesTheCallback)
{
    FakeRecorder fake([&](wire::Operation op, uint32_t sequence, wire::WireSocket& socket) {
        replyWith(socket, sequence, {});
        if (op != wire::Operation::StartPlayback)
            return;
        // A frame of no channel: the library drops the connection.
        wire::WireWriter w;
        w.u32(0);
        w.u8(40);
        w.u8(NET_FRAME_VIDEO);
        w.f64(1.0);
        w.raw("\0\0\0\1", 4);
        socket.send(wire::MessageType::PlaybackFrame, 0, w.bytes());
    });
    // Logged in to the simulated recorder and not to the fake, so this login is untouched by the
    // lost connection and can be ended separately.
    const TVX_HANDLE other = loginRecorder();
    ASSERT_GE(other, 1);
    EndFromLostLink ender;
    ender.login = loginFake(fake);
    PlaybackParam param { 1, 100, 200, 0 };
    ASSERT_GE(
        TARVEX_NVR_StatPlayback(ender.login, &param, EndFromLostLink::data, EndFromLostLink::event, &ender),
        1);
    {
        std::unique_lock lock(ender.mutex);
        // The time limit turns a logout that waits for its own callback into a failed test instead
        // of one that hangs.
        ASSERT_TRUE(ender.changed.wait_for(lock, std::chrono::seconds(20), [&] { return ender.loggedOut; }));
    }
    // A logout from inside the login's own callback succeeds. It cannot wait for that callback to
    // finish, because it runs within it.
    EXPECT_EQ(ender.logoutResult, TVX_TRUE);
    // Another login ends on this thread while the callback still runs: the first login's
    // remains must stay until the library's thread has left it.
    EXPECT_TRUE(TARVEX_NVR_Logout(other));
    {
        // Set under the mutex, so the change cannot fall between the callback's check and its wait
        // and be missed.
        std::lock_guard lock(ender.mutex);
        ender.release = true;
        ender.changed.notify_all();
    }
    // A later logout waits for nothing of the first login; it ends cleanly under the sanitizers.
    const TVX_HANDLE again = loginRecorder();
    ASSERT_GE(again, 1);
    EXPECT_TRUE(TARVEX_NVR_Logout(again));
}
