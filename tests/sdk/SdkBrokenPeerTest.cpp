// A peer that breaks the protocol is disconnected and reported offline, never
// followed into memory: garbage from a logged-in device, and broken greetings
// from a fake device.

#include "tests/sdk/SimulatorFixture.h"

#include "sdk/src/protocol/WireSocket.h"
#include "sdk/src/protocol/WireWriter.h"

using namespace kovtest;
namespace wire = kov::wire;

namespace {

// Checks that bytes breaking the protocol end a live connection with an event, or a login with an
// error code. Two tests log in properly, make the simulated camera misbehave, and poll an EventLog
// that the library's callback fills. The third builds greetings with hello and frame, serves each
// through a FakeDevice, and logs in to that device's port.
class SdkBrokenPeerTest : public SimulatorFixture { };

TEST_F(SdkBrokenPeerTest, GarbageDisconnectsAndTheCameraComesBack)
{
    for (auto kind :
        { kov::devsim::Garbage::Noise, kov::devsim::Garbage::Oversized, kov::devsim::Garbage::Truncated }) {
        // A new log for each kind starts the counts at zero, so exactly one loss and one reconnect
        // belong to this round.
        EventLog log;
        const TVX_HANDLE h = loginCamera(kPtzCamera);
        TARVEX_NET_SetEventCB(h, EventLog::camera, &log);
        device(kPtzCamera).sendGarbage(kind);
        ASSERT_TRUE(eventually([&] { return log.count(NETSTATE_CONNECTERROR_EVENT_CHG) == 1; }));
        // The device itself is fine, so the library logs in again.
        ASSERT_TRUE(eventually([&] { return log.count(NETSTATE_RECONNECTRESULT) == 1; }));
        int32_t speed = -1;
        NetConfigParam block {};
        block.slot[0] = &speed;
        EXPECT_TRUE(TARVEX_NET_GetConfig(h, NET_CFG_PTZ_SPEED, &block));
        // The callback holds the address of log, so the logout comes before log goes out of scope.
        TARVEX_NET_Logout(h);
    }
}

TEST_F(SdkBrokenPeerTest, OversizedEventPayloadDisconnects)
{
    EventLog log;
    const TVX_HANDLE h = loginCamera(kPtzCamera);
    TARVEX_NET_SetEventCB(h, EventLog::camera, &log);
    // Larger than the camera event record can hold.
    device(kPtzCamera).sendEvent(NET_EVENT_ALARM, std::vector<uint8_t>(NET_EVENT_PAYLOAD_LEN + 1, 1));
    ASSERT_TRUE(eventually([&] { return log.count(NETSTATE_CONNECTERROR_EVENT_CHG) == 1; }));
    EXPECT_EQ(log.count(NET_EVENT_ALARM), 0u);
    TARVEX_NET_Logout(h);
}

// A fake device that answers a connection with the given bytes.
class FakeDevice {
public:
    explicit FakeDevice(std::vector<uint8_t> greeting)
        : m_greeting(std::move(greeting))
    {
        // Port 0 lets the system pick a free port. Listening before the thread starts means port()
        // is usable once the constructor returns.
        EXPECT_TRUE(m_listener.listen("127.0.0.1", 0));
        m_thread = std::thread([this] {
            const int fd = m_listener.accept(std::chrono::milliseconds(5000));
            if (fd < 0)
                return;
            wire::WireSocket socket(fd);
            socket.sendRaw(m_greeting.data(), m_greeting.size());
            // Keeps the socket object alive a little longer, so the library can read the bytes
            // before the connection ends.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
    }
    ~FakeDevice() { m_thread.join(); }
    uint16_t port() const { return m_listener.port(); }

private:
    std::vector<uint8_t> m_greeting;
    wire::WireListener m_listener;
    std::thread m_thread;
};

// The header carries the payload's true size, so a framed case is wrong in its content, not in its
// length.
std::vector<uint8_t> frame(wire::MessageType type, const std::vector<uint8_t>& payload)
{
    uint8_t header[wire::kHeaderSize];
    wire::encodeHeader(wire::FrameHeader { type, 0, uint32_t(payload.size()) }, header);
    std::vector<uint8_t> out(header, header + sizeof header);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> hello(uint32_t version, uint8_t kind, uint32_t channels, size_t nonceBytes)
{
    wire::WireWriter w;
    w.u32(version);
    w.u8(kind);
    w.u32(channels);
    w.raw(std::vector<uint8_t>(nonceBytes, 9).data(), nonceBytes);
    return w.bytes();
}

TEST_F(SdkBrokenPeerTest, BrokenGreetingsFailTheLogin)
{
    // A hello with version 1, kind 0, one channel and a full nonce is the base; the greeting cases
    // bend it, such as 5 nonce bytes or kind 7.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "noise", std::vector<uint8_t>(64, 0x41) },
        { "a greeting of the wrong version",
            frame(wire::MessageType::Hello, hello(99, 0, 1, wire::kNonceSize)) },
        { "a short nonce", frame(wire::MessageType::Hello, hello(1, 0, 1, 5)) },
        { "too many channels", frame(wire::MessageType::Hello, hello(1, 1, 33, wire::kNonceSize)) },
        { "an unknown device kind", frame(wire::MessageType::Hello, hello(1, 7, 1, wire::kNonceSize)) },
        { "a reply instead of a greeting", frame(wire::MessageType::Reply, { 0, 0, 0, 0 }) },
    };
    for (const auto& c : cases) {
        // A FakeDevice accepts one connection, so each case needs its own; its destructor joins
        // the thread before the next case.
        FakeDevice fake(c.bytes);
        LoginParam p = params(kPtzCamera);
        p.port = fake.port();
        EXPECT_LT(TARVEX_NET_Login(&p), 0) << c.what;
        EXPECT_EQ(p.result, NET_RET_DATA_ERROR) << c.what;
    }
}

} // namespace
