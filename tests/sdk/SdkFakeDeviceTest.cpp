// A device that logs the library in and then misbehaves: it stops half-way
// through a frame, or answers with texts that fill their fields to the last
// byte. The library reports it offline, and hands the caller only terminated
// texts.

#include "tests/sdk/SimulatorFixture.h"

#include "sdk/src/protocol/WireReader.h"
#include "sdk/src/protocol/WireSocket.h"
#include "sdk/src/protocol/WireWriter.h"

#include <poll.h>

#include <random>

using namespace kovtest;
namespace wire = kov::wire;

namespace {

// Accepts one connection, greets and accepts any login, sends `afterLogin` as
// raw bytes, then answers every request with a success reply of `answer(op)`
// (or, with `closeAfter`, closes the connection).
class ScriptedDevice {
public:
    // The port is open before the thread starts, so port() is valid as soon as the object exists
    // and a login made before accept() simply queues. The thread is started in the body, when
    // every member it uses has been built.
    ScriptedDevice(wire::DeviceKind kind, std::vector<uint8_t> afterLogin,
        std::function<std::vector<uint8_t>(wire::Operation)> answer = {}, bool closeAfter = false)
        : m_kind(kind)
        , m_afterLogin(std::move(afterLogin))
        , m_answer(std::move(answer))
        , m_closeAfter(closeAfter)
    {
        EXPECT_TRUE(m_listener.listen("127.0.0.1", 0));
        m_thread = std::thread([this] { serve(); });
    }
    // The thread works on this object's members and has to end before they do. The request loop
    // looks at the flag about every 20 ms; if nobody connects, the join can last as long as the 5
    // s wait in accept().
    ~ScriptedDevice()
    {
        m_stop = true;
        m_thread.join();
    }
    uint16_t port() const { return m_listener.port(); }

private:
    // Plays the script once, for one connection, on the object's own thread. Every return closes
    // the connection, because the socket is a local variable.
    void serve()
    {
        const int fd = m_listener.accept(std::chrono::milliseconds(5000));
        if (fd < 0)
            return;
        wire::WireSocket socket(fd);
        wire::WireWriter hello;
        hello.u32(wire::kProtocolVersion);
        hello.u8(uint8_t(m_kind));
        hello.u32(1);
        const wire::Nonce nonce {};
        hello.raw(nonce.data(), nonce.size());
        socket.send(wire::MessageType::Hello, 0, hello.bytes());
        wire::FrameHeader header;
        std::vector<uint8_t> payload;
        // Whatever message comes first is taken as the login, without a look at its contents.
        if (socket.receive(header, payload, std::chrono::milliseconds(5000)) != wire::ReceiveResult::Message)
            return;
        // The reply repeats the sequence number of the request so that the library can match the
        // two. The four zero bytes report success.
        socket.send(wire::MessageType::LoginReply, header.sequence, std::vector<uint8_t> { 0, 0, 0, 0 });
        // Sent without framing, which is what lets a test place a broken or unfinished frame right
        // after a login that succeeded.
        socket.sendRaw(m_afterLogin.data(), m_afterLogin.size());
        while (!m_stop && !m_closeAfter) {
            // While silent, the socket stays open and unread, so the library sees no closed
            // connection, just missing answers.
            if (m_silent) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            // A short poll comes before the read so that a change of m_stop or m_silent is noticed
            // quickly. The longer wait in receive() starts only once something has arrived.
            pollfd p { socket.fd(), POLLIN, 0 };
            if (::poll(&p, 1, 20) <= 0)
                continue;
            if (socket.receive(header, payload, std::chrono::milliseconds(1000))
                != wire::ReceiveResult::Message)
                return;
            wire::WireReader r(payload.data(), payload.size());
            // A request begins with its operation as 16 bits; the rest of the payload is ignored.
            const auto op = static_cast<wire::Operation>(r.u16());
            // The success status goes first and the answer's body follows it. Without an answer
            // function the status is the whole reply.
            std::vector<uint8_t> reply { 0, 0, 0, 0 };
            if (m_answer) {
                const auto body = m_answer(op);
                reply.insert(reply.end(), body.begin(), body.end());
            }
            socket.send(wire::MessageType::Reply, header.sequence, reply);
        }
    }

    wire::DeviceKind m_kind;
    std::vector<uint8_t> m_afterLogin;
    std::function<std::vector<uint8_t>(wire::Operation)> m_answer;
    bool m_closeAfter = false;

public:
    // Reads nothing and answers nothing while set.
    std::atomic<bool> m_silent { false };

private:
    wire::WireListener m_listener;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// The tests borrow login parameters from the fixture and change just the port, so the library
// connects to a ScriptedDevice in place of the simulated one.
class SdkFakeDeviceTest : public SimulatorFixture { };

TEST_F(SdkFakeDeviceTest, APeerThatStopsHalfWayThroughAFrameIsReportedOffline)
{
    // Shortens the library's wait to 300 ms. setenv works on the whole process, and the last
    // argument replaces a value that is already set.
    setenv("KOV_SDK_REQUEST_TIMEOUT_MS", "300", 1);
    // A header that promises 64 bytes, and only 10 of them.
    uint8_t header[wire::kHeaderSize];
    wire::encodeHeader(wire::FrameHeader { wire::MessageType::Event, 0, 64 }, header);
    std::vector<uint8_t> partialPayload(header, header + sizeof header);
    // Ten zero bytes follow the header, so 54 of the 64 it promises stay away.
    partialPayload.resize(partialPayload.size() + 10, 0);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "half a payload", partialPayload },
        { "half a header", std::vector<uint8_t>(header, header + 8) },
    };
    for (const auto& c : cases) {
        EventLog log;
        // The unfinished bytes come after the login reply, so the login succeeds and the library
        // stalls only when it reads the next frame. The log is declared before the fake and
        // outlives it.
        ScriptedDevice fake(wire::DeviceKind::Camera, c.bytes);
        LoginParam p = params(kPtzCamera);
        p.port = fake.port();
        const TVX_HANDLE h = TARVEX_NET_Login(&p);
        ASSERT_GE(h, 1) << p.result;
        TARVEX_NET_SetEventCB(h, EventLog::camera, &log);
        // The fake keeps the connection open all the while.
        EXPECT_TRUE(eventually([&] { return log.count(NETSTATE_CONNECTERROR_EVENT_CHG) == 1; })) << c.what;
        TARVEX_NET_Logout(h);
    }
}

TEST_F(SdkFakeDeviceTest, ASilentPeerIsReportedOfflineAndAnAnsweringOneIsNot)
{
    setenv("KOV_SDK_REQUEST_TIMEOUT_MS", "300", 1);
    EventLog log;
    ScriptedDevice fake(wire::DeviceKind::Camera, {});
    LoginParam p = params(kPtzCamera);
    p.port = fake.port();
    const TVX_HANDLE h = TARVEX_NET_Login(&p);
    ASSERT_GE(h, 1) << p.result;
    TARVEX_NET_SetEventCB(h, EventLog::camera, &log);
    // Idle but answering its signs of life: it stays online.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The pause is five times the 300 ms limit, so a library that took mere idleness for a loss
    // would have reported one by now.
    EXPECT_EQ(log.count(NETSTATE_CONNECTERROR_EVENT_CHG), 0u);
    // From here the fake keeps the connection open but stops reading; the lack of answers is the
    // one sign of trouble left.
    fake.m_silent = true;
    EXPECT_TRUE(eventually([&] { return log.count(NETSTATE_CONNECTERROR_EVENT_CHG) == 1; }));
    TARVEX_NET_Logout(h);
}

TEST_F(SdkFakeDeviceTest, RecorderTextsThatFillTheirFieldsArriveTerminated)
{
    ScriptedDevice fake(wire::DeviceKind::Recorder, {}, [](wire::Operation op) {
        std::vector<uint8_t> body;
        if (op == wire::Operation::GetDevInfo) {
            // Fills the whole record, so no text field holds a terminator of its own.
            body.assign(sizeof(tagNvrDevInfo), 'A');
        } else if (op == wire::Operation::Discovery) {
            // The body starts with the number of nodes, 1 as a little-endian 32-bit value,
            // followed by one node filled in the same way.
            body = { 1, 0, 0, 0 };
            body.resize(body.size() + sizeof(SearchNode), 'A');
        }
        return body;
    });
    LoginParam p = params(kRecorder);
    p.port = fake.port();
    const TVX_HANDLE h = TARVEX_NVR_Login(&p);
    ASSERT_GE(h, 1) << p.result;

    tagNvrDevInfo info;
    ASSERT_TRUE(TARVEX_NVR_GetDevInfo(h, &info));
    // strnlen gives the field's size when it finds no terminator inside, so a smaller result shows
    // that the text ends within its field.
    EXPECT_LT(strnlen(info.model, sizeof info.model), sizeof info.model);
    EXPECT_LT(strnlen(info.version, sizeof info.version), sizeof info.version);
    EXPECT_LT(strnlen(info.firmware, sizeof info.firmware), sizeof info.firmware);
    EXPECT_LT(strnlen(info.patch, sizeof info.patch), sizeof info.patch);

    SearchNode node;
    ASSERT_EQ(TARVEX_NVR_Discovery(h, &node, 1), 1);
    EXPECT_LT(strnlen(node.mac, sizeof node.mac), sizeof node.mac);
    EXPECT_LT(strnlen(node.name, sizeof node.name), sizeof node.name);
    EXPECT_LT(strnlen(node.uid, sizeof node.uid), sizeof node.uid);
    TARVEX_NVR_Logout(h);
}

TEST_F(SdkFakeDeviceTest, CameraTextAnswersEndWithinTheCallersBuffers)
{
    // Every answer fills its slot to the last byte, without a terminator.
    ScriptedDevice fake(wire::DeviceKind::Camera, {}, [](wire::Operation op) {
        wire::WireWriter w;
        if (op == wire::Operation::GetConfig) {
            // The answer announces two slots: a text of 16 characters and a 4-byte length, 16 in
            // little-endian order. The size of the blob is given explicitly because the literal
            // contains zero bytes.
            w.u8(2);
            const std::string text(16, 'A');
            w.text(text);
            w.blob("\x10\0\0\0", 4);
        }
        return w.bytes();
    });
    LoginParam p = params(kPtzCamera);
    p.port = fake.port();
    const TVX_HANDLE h = TARVEX_NET_Login(&p);
    ASSERT_GE(h, 1) << p.result;
    char small[16];
    // Filled with a visible character, so a terminator found later must have been written by the
    // library.
    std::memset(small, 'x', sizeof small);
    int32_t length = sizeof small;
    NetConfigParam block {};
    block.slot[0] = small;
    block.slot[1] = &length;
    ASSERT_TRUE(TARVEX_NET_GetConfig(h, NET_CFG_MAIN_STREAM_PARAM, &block));
    // Sixteen characters and a terminator would need 17 bytes. The library has to shorten the text
    // to 15 and put the terminator in the last byte, although the device claims a length of 16.
    EXPECT_EQ(strnlen(small, sizeof small), sizeof small - 1);
    TARVEX_NET_Logout(h);
}

TEST_F(SdkFakeDeviceTest, ARecordHoldingAPasswordThatComesUnsealedIsRefused)
{
    // Declared before the fake, whose thread reads it through the lambda's reference until the
    // fake is destroyed.
    DDNSConfig planted {};
    std::strcpy(planted.hostName, "planted.example");
    ScriptedDevice fake(wire::DeviceKind::Camera, {}, [&](wire::Operation op) {
        wire::WireWriter w;
        if (op == wire::Operation::GetConfig) {
            // One slot with a plain copy of the record, at its full size: the answer is not
            // refused for being too short or for missing a slot.
            w.u8(1);
            w.blob(&planted, sizeof planted);
        }
        return w.bytes();
    });
    LoginParam p = params(kPtzCamera);
    p.port = fake.port();
    const TVX_HANDLE h = TARVEX_NET_Login(&p);
    ASSERT_GE(h, 1) << p.result;
    DDNSConfig ddns {};
    NetConfigParam block {};
    block.slot[0] = &ddns;
    EXPECT_FALSE(TARVEX_NET_GetConfig(h, NET_CFG_DDNS, &block));
    EXPECT_STREQ(ddns.hostName, ""); // nothing of it reached the caller
    TARVEX_NET_Logout(h);
}

// Frames with a valid header and random contents: every reader of the library
// meets short, long and nonsensical payloads. Nothing may be read out of bounds
// (the sanitizers watch), and the login ends cleanly afterwards.
std::vector<uint8_t> randomFrames(std::mt19937& rng)
{
    // The order matters: the draw below mostly picks from the first three, and reaches Hello and
    // Bye just in the rarer case.
    static const wire::MessageType types[] = { wire::MessageType::Reply, wire::MessageType::Event,
        wire::MessageType::Frame, wire::MessageType::Hello, wire::MessageType::Bye };
    std::vector<uint8_t> out;
    const int count = int(rng() % 40) + 1;
    for (int i = 0; i < count; ++i) {
        // One draw in eight chooses among all five types, the others among the first three. Hello
        // and Bye together thus make up about 1 in 20 frames, 1/8 times 2/5.
        const auto type = types[rng() % (rng() % 8 == 0 ? 5 : 3)];
        std::vector<uint8_t> payload(rng() % 96);
        for (auto& b : payload)
            b = uint8_t(rng());
        // About half of the longer media frames get a real frame kind in byte 4. Purely random
        // bytes would rarely hold one, and the code behind that value would hardly be reached.
        if (type == wire::MessageType::Frame && payload.size() > 4 && rng() % 2)
            payload[4] = uint8_t(rng() % 2 ? NET_FRAME_VIDEO : NET_FRAME_AUDIO);
        // With these three bytes at zero, the first four read as a little-endian number of at most
        // 255, which gives small event codes a fair chance.
        if (type == wire::MessageType::Event && payload.size() >= 4 && rng() % 2)
            payload[1] = payload[2] = payload[3] = 0;
        uint8_t header[wire::kHeaderSize];
        // Sequence numbers stay between 0 and 3 so that some replies may match a request the
        // library has sent. The length is the true one, which keeps the stream in step.
        wire::encodeHeader(wire::FrameHeader { type, uint32_t(rng() % 4), uint32_t(payload.size()) }, header);
        // One header in 16 gets a random byte at a random position. If that hits the length, the
        // reader loses step and takes later payload for headers.
        if (rng() % 16 == 0)
            header[rng() % sizeof header] = uint8_t(rng());
        out.insert(out.end(), header, header + sizeof header);
        out.insert(out.end(), payload.begin(), payload.end());
    }
    return out;
}

TEST_F(SdkFakeDeviceTest, RandomFramesAfterTheLoginAreNeverFollowedIntoMemory)
{
    setenv("KOV_SDK_REQUEST_TIMEOUT_MS", "300", 1);
    // A fixed seed repeats the same frames on every run. The generator is carried from round to
    // round, so a failing round can be reproduced only by running the ones before it.
    std::mt19937 rng(20261221);
    for (int round = 0; round < 24; ++round) {
        // Cameras and recorders take turns, twelve rounds each, because their events and replies
        // are read differently.
        const bool recorder = round % 2 == 1;
        const auto bytes = randomFrames(rng);
        EventLog log;
        // With closeAfter set, the fake skips its request loop: it sends the random bytes and
        // closes.
        ScriptedDevice fake(
            recorder ? wire::DeviceKind::Recorder : wire::DeviceKind::Camera, bytes, {}, true);
        LoginParam p = params(recorder ? kRecorder : kPtzCamera);
        p.port = fake.port();
        const TVX_HANDLE h = recorder ? TARVEX_NVR_Login(&p) : TARVEX_NET_Login(&p);
        ASSERT_GE(h, 1) << "round " << round << " result " << p.result;
        if (recorder)
            TARVEX_NVR_SetEventCB(h, EventLog::recorder, &log);
        else
            TARVEX_NET_SetEventCB(h, EventLog::camera, &log);
        // The fake has closed: once everything is read, requests fail.
        EXPECT_TRUE(eventually([&] {
            // The request is repeated until it fails, since an early one may still be under way
            // while the random frames are read, and one of those may happen to look like its
            // reply.
            tagNvrDevInfo info;
            int32_t speed = 0;
            NetConfigParam block {};
            block.slot[0] = &speed;
            return recorder ? !TARVEX_NVR_GetDevInfo(h, &info)
                            : !TARVEX_NET_GetConfig(h, NET_CFG_PTZ_SPEED, &block);
        })) << "round "
            << round;
        // The logout must succeed although the connection is already gone.
        EXPECT_TRUE(recorder ? TARVEX_NVR_Logout(h) : TARVEX_NET_Logout(h)) << "round " << round;
    }
}

} // namespace
