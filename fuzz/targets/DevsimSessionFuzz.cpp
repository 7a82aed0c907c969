// Fuzz target: the simulated devices' reading of requests (devsim SimSession).
// Input: byte 0 chooses the device (bit 0: the recorder, else the camera) and
// whether the login asks for events (bit 1); then records of a u16 header and
// its bytes: a request payload (operation and arguments) sent as a framed
// request, or, with the header's top bit set, bytes sent as they stand. The
// client logs in properly first, so that every request reaches the device's
// request handling; it reads whatever the device sends until the device ends
// the connection after the client's last request.

#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/SimProfiles.h"

#include "devsim/device/SimDevice.h"
#include "devsim/device/SimSession.h"
#include "devsim/media/VideoClip.h"
#include "sdk/src/protocol/LoginProof.h"
#include "sdk/src/protocol/WireReader.h"
#include "sdk/src/protocol/WireSocket.h"
#include "sdk/src/protocol/WireWriter.h"

#include <sys/socket.h>

#include <thread>

namespace {

namespace wire = kov::wire;
using namespace std::chrono_literals;

bool logIn(wire::WireSocket& socket, bool events)
{
    wire::FrameHeader header;
    std::vector<uint8_t> payload;
    if (socket.receive(header, payload, 5s) != wire::ReceiveResult::Message
        || header.type != wire::MessageType::Hello)
        return false;
    wire::WireReader hello(payload.data(), payload.size());
    hello.u32();
    hello.u8();
    hello.u32();
    wire::Nonce deviceNonce {};
    hello.raw(deviceNonce.data(), deviceNonce.size());
    if (!hello.ok())
        return false;
    const wire::Nonce clientNonce = wire::LoginProof::randomNonce();
    const wire::Proof proof = wire::LoginProof::compute("", deviceNonce, clientNonce, "admin");
    wire::WireWriter login;
    login.text("admin");
    login.raw(clientNonce.data(), clientNonce.size());
    login.raw(proof.data(), proof.size());
    login.u8(events ? 1 : 0);
    return socket.send(wire::MessageType::Login, 0, login.bytes())
        && socket.receive(header, payload, 5s) == wire::ReceiveResult::Message
        && header.type == wire::MessageType::LoginReply;
}

} // namespace

void kovfuzz::setUpTarget()
{
    // Encoded once per process; made here so that the first stream is not the slow one.
    kov::devsim::VideoClip::mainStream();
    kov::devsim::VideoClip::subStream();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kovfuzz::ByteReader in(data, size);
    const uint8_t mode = in.u8();
    kov::devsim::SimDevice device((mode & 1) ? kovfuzz::simulatedRecorder() : kovfuzz::simulatedCamera());
    device.setUpgradeTime(0ms);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    auto session = std::make_shared<kov::devsim::SimSession>(device, ends[1]);
    session->start();
    {
        wire::WireSocket client(ends[0]);
        if (logIn(client, mode & 2)) {
            std::thread reader([&client] {
                wire::FrameHeader header;
                std::vector<uint8_t> payload;
                while (client.receive(header, payload) == wire::ReceiveResult::Message) { }
            });
            uint32_t sequence = 1;
            while (!in.atEnd()) {
                const uint16_t head = in.u16();
                const QByteArray bytes = in.bytes(head & 0x7fff);
                const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
                if (head & 0x8000)
                    client.sendRaw(p, size_t(bytes.size()));
                else
                    client.send(wire::MessageType::Request, sequence++, p, size_t(bytes.size()));
            }
            ::shutdown(client.fd(), SHUT_WR);
            reader.join();
        }
        session->stop();
    }
    return 0;
}
