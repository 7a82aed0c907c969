// The framed protocol's building blocks: header checks, bounded reads, the
// login proof and sealing, and the search messages.

#include "sdk/src/protocol/DiscoveryMessage.h"
#include "sdk/src/protocol/LoginProof.h"
#include "sdk/src/protocol/WireFormat.h"
#include "sdk/src/protocol/WireReader.h"
#include "sdk/src/protocol/WireSocket.h"
#include "sdk/src/protocol/WireWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wire = kov::wire;

namespace {

// A header is first encoded and decoded unchanged, so the refusals that follow can only come from
// the one byte each case alters.
TEST(WireProtocolTest, HeadersAreCheckedBeforeTheirLength)
{
    uint8_t good[wire::kHeaderSize];
    wire::encodeHeader(wire::FrameHeader { wire::MessageType::Frame, 7, 1000 }, good);
    wire::FrameHeader h;
    ASSERT_TRUE(wire::decodeHeader(good, h));
    EXPECT_EQ(h.type, wire::MessageType::Frame);
    EXPECT_EQ(h.sequence, 7u);
    EXPECT_EQ(h.length, 1000u);

    // Each offset points into a different part of the encoded header, so every check is reached on
    // its own while the other fields keep their valid values.
    const struct {
        const char* what;
        size_t offset;
        uint8_t value;
    } broken[] = {
        { "wrong magic", 0, 0x00 },
        { "unknown type", 4, 0x63 },
        { "reserved bits", 6, 0x01 },
        { "oversized length", 15, 0xff },
    };
    for (const auto& b : broken) {
        uint8_t bytes[wire::kHeaderSize];
        // Starts again from the valid header, so one case's damage does not carry over into the
        // next.
        std::memcpy(bytes, good, sizeof bytes);
        bytes[b.offset] = b.value;
        EXPECT_FALSE(wire::decodeHeader(bytes, h)) << b.what;
    }
}

// The reader reports trouble through a state that stays failed, not through each return value: a
// failed read gives an empty or zero value, and the caller asks ok() afterwards.
TEST(WireProtocolTest, ReaderFailsPastTheEndAndStaysFailed)
{
    wire::WireWriter w;
    w.u32(5);
    w.blob("abc", 3);
    const auto bytes = w.bytes();
    wire::WireReader r(bytes.data(), bytes.size());
    EXPECT_EQ(r.u32(), 5u);
    // The blob holds 3 bytes and the limit is 2, so it is refused although all its bytes are
    // there. The u8 read after it gives 0 because the reader has already failed.
    EXPECT_EQ(r.blob(2), std::string_view()); // longer than allowed
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);

    // A blob length beyond the bytes left fails instead of reading on.
    wire::WireWriter lie;
    // The length prefix says 1000 but only 2 bytes follow. The limit of 4096 below lets 1000
    // through, so the refusal has to come from the count of bytes left.
    lie.u32(1000);
    lie.raw("xy", 2);
    wire::WireReader r2(lie.bytes().data(), lie.bytes().size());
    EXPECT_TRUE(r2.blob(4096).empty());
    EXPECT_FALSE(r2.ok());
    uint8_t out[4] = { 1, 2, 3, 4 };
    // The reader is given 3 bytes and asked for 4; a short read must not fill part of the caller's
    // buffer.
    wire::WireReader r3(lie.bytes().data(), 3);
    EXPECT_FALSE(r3.raw(out, 4));
    EXPECT_EQ(out[0], 1); // untouched
}

TEST(WireProtocolTest, LoginProofDependsOnEverySecretAndNonce)
{
    // Both nonces are fixed for the whole test, so a proof can differ only through the input that
    // a line changes.
    const auto device = wire::LoginProof::randomNonce();
    const auto client = wire::LoginProof::randomNonce();
    const auto proof = wire::LoginProof::compute("pw", device, client, "admin");
    EXPECT_TRUE(wire::LoginProof::matches(proof, wire::LoginProof::compute("pw", device, client, "admin")));
    EXPECT_FALSE(wire::LoginProof::matches(proof, wire::LoginProof::compute("pW", device, client, "admin")));
    // The same two nonces in swapped places give another proof, so the device's and the client's
    // nonce are not interchangeable.
    EXPECT_FALSE(wire::LoginProof::matches(proof, wire::LoginProof::compute("pw", client, device, "admin")));
    EXPECT_FALSE(wire::LoginProof::matches(proof, wire::LoginProof::compute("pw", device, client, "admim")));
    // The password never appears in the proof.
    const std::string_view password = "pw";
    EXPECT_EQ(std::search(proof.begin(), proof.end(), password.begin(), password.end()), proof.end());
}

TEST(WireProtocolTest, SealedCredentialsOpenOnlyWithTheirKey)
{
    const auto n1 = wire::LoginProof::randomNonce();
    const auto n2 = wire::LoginProof::randomNonce();
    const auto key = wire::LoginProof::sessionKey("old", n1, n2);
    // The explicit length of 8 keeps the zero byte between the two words; built from the literal
    // alone, the string would end after "user".
    auto sealed = wire::LoginProof::seal(key, std::string("user\0new", 8));
    const std::string_view view(reinterpret_cast<const char*>(sealed.data()), sealed.size());
    ASSERT_EQ(wire::LoginProof::open(key, view), std::string("user\0new", 8));
    EXPECT_EQ(view.find("new"), std::string_view::npos);
    // The nonces are the same and only the password differs, so the password alone is enough to
    // change the session key.
    EXPECT_FALSE(wire::LoginProof::open(wire::LoginProof::sessionKey("other", n1, n2), view));
    // Flips a single bit of the last byte: a changed message must be refused, not opened to
    // altered text.
    sealed.back() ^= 1;
    EXPECT_FALSE(wire::LoginProof::open(
        key, std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size())));
    // Input of just 5 bytes must fail cleanly, without reading past its end.
    EXPECT_FALSE(wire::LoginProof::open(key, "short"));
}

// The answer carries the number of the search it belongs to; a wrong number or a missing byte
// refuses the whole message and leaves the result list empty.
TEST(WireProtocolTest, SearchAnswersAreMatchedAndBounded)
{
    std::vector<wire::DiscoveredDevice> devices(2);
    devices[0].name = std::string(40, 'n'); // longer than the name field
    devices[1].deviceType = 3;
    const auto answer = wire::DiscoveryMessage::encodeAnswer(77, devices);
    std::vector<wire::DiscoveredDevice> found;
    EXPECT_FALSE(wire::DiscoveryMessage::decodeAnswer(answer.data(), answer.size(), 78, found));
    EXPECT_FALSE(wire::DiscoveryMessage::decodeAnswer(answer.data(), answer.size() - 1, 77, found));
    EXPECT_TRUE(found.empty());
    ASSERT_TRUE(wire::DiscoveryMessage::decodeAnswer(answer.data(), answer.size(), 77, found));
    ASSERT_EQ(found.size(), 2u);
    // The 40 characters come back as 23: an overlong name is cut to its field and does not spill
    // into the next device, whose type is checked below.
    EXPECT_EQ(found[0].name.size(), 23u);
    EXPECT_EQ(found[1].deviceType, 3);

    const auto probe = wire::DiscoveryMessage::encodeProbe(5);
    EXPECT_EQ(wire::DiscoveryMessage::decodeProbe(probe.data(), probe.size()), 5u);
    EXPECT_FALSE(wire::DiscoveryMessage::decodeProbe(probe.data(), probe.size() - 1));
}

// A host, a colon and a port from 1 to 65535 are all required, with nothing after the digits.
// 65536 is one past the largest 16-bit port, so a parser that wrapped it would wrongly give 0.
TEST(WireProtocolTest, EndpointsParseStrictly)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        { "127.0.0.1:39710", true },
        { "127.0.0.1:0", false },
        { "127.0.0.1:65536", false },
        { "127.0.0.1", false },
        { ":80", false },
        { "127.0.0.1:8x", false },
        { "127.0.0.1:", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(wire::parseEndpoint(c.text).has_value(), c.valid) << c.text;
    EXPECT_TRUE(wire::isLoopbackAddress("127.4.5.6"));
    EXPECT_FALSE(wire::isLoopbackAddress("10.0.0.1"));
    EXPECT_FALSE(wire::isLoopbackAddress("localhost"));
}

// A peer that stops reading makes a send give up; what it already received of
// that message is followed by the end of the connection, never by another frame.
TEST(WireProtocolTest, ASendThatGivesUpEndsTheConnection)
{
    // Two connected stream sockets stand in for the network. The sender works on the first; the
    // test reads from the second and closes it itself.
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    wire::WireSocket sender(fds[0]);
    // A short send time-out keeps the test quick.
    timeval tv { 0, 200000 };
    ASSERT_EQ(::setsockopt(fds[0], SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv), 0);
    // 3 MiB is meant to exceed what the socket buffers hold. Nobody reads yet, so the send blocks
    // until the 0.2 second time-out.
    const std::vector<uint8_t> big(3u * 1024u * 1024u, 7);
    EXPECT_FALSE(sender.send(wire::MessageType::Frame, 1, big));
    // A small frame after the failed one must fail as well; the peer would otherwise take its
    // bytes for the rest of the unfinished message.
    EXPECT_FALSE(sender.send(wire::MessageType::Frame, 2, big.data(), 16));
    bool ended = false;
    std::vector<uint8_t> buffer(64 * 1024);
    // Drains what did get through until the end of the stream. The sender is still in scope, so
    // that end comes from the failed send and not from its destructor. A poll that waits 3 seconds
    // for nothing, or a read error, leaves the flag false.
    for (;;) {
        pollfd p { fds[1], POLLIN, 0 };
        if (::poll(&p, 1, 3000) <= 0)
            break;
        const ssize_t n = ::read(fds[1], buffer.data(), buffer.size());
        if (n <= 0) {
            ended = n == 0;
            break;
        }
    }
    EXPECT_TRUE(ended);
    ::close(fds[1]);
}

} // namespace
