// Fuzz target: what the SDK reads from a device: the link's greeting and login
// answer, its reader (frame headers, replies, events, live and playback frames,
// download pieces) and the login's handling of each, including the replies to
// every kind of request. Input: a hostile device's script (DeviceScript.h),
// played over a socket pair against the library's own login session, while the
// client performs the operations that the script's Call records ask for.
// Nothing is checked beyond the sanitizers: no crash, no read past a record,
// no hang (the engine's time-out).

#include "fuzz/support/DeviceScript.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/SdkClient.h"

#include "sdk/src/protocol/WireFormat.h"
#include "sdk/src/protocol/WireSocket.h"
#include "sdk/src/protocol/WireWriter.h"

#include <sys/socket.h>

#include <thread>

namespace {

using kovfuzz::DeviceScript;
using kovfuzz::ScriptKind;
namespace wire = kov::wire;

// Plays the script's device side on its end of the socket pair.
class HostileDevice {
public:
    HostileDevice(const DeviceScript& script, int fd)
        : m_script(script)
        , m_socket(fd)
        , m_thread([this] { run(); })
    {
    }
    ~HostileDevice() { m_thread.join(); }
    HostileDevice(const HostileDevice&) = delete;
    HostileDevice& operator=(const HostileDevice&) = delete;

private:
    std::vector<uint8_t> greeting()
    {
        wire::WireWriter hello;
        hello.u32(wire::kProtocolVersion);
        hello.u8(uint8_t(m_script.recorder ? wire::DeviceKind::Recorder : wire::DeviceKind::Camera));
        hello.u32(uint32_t(m_script.channels));
        const wire::Nonce nonce {};
        hello.raw(nonce.data(), nonce.size());
        return hello.bytes();
    }

    bool takeRequest(uint32_t& sequence)
    {
        wire::FrameHeader header;
        std::vector<uint8_t> payload;
        if (m_socket.receive(header, payload) != wire::ReceiveResult::Message)
            return false;
        sequence = header.sequence;
        return true;
    }

    void failRequest(uint32_t sequence)
    {
        wire::WireWriter reply;
        reply.i32(wire::kStatusFailed);
        m_socket.send(wire::MessageType::Reply, sequence, reply.bytes());
    }

    void send(const kovfuzz::ScriptRecord& record, uint32_t sequence)
    {
        const std::vector<uint8_t>& p = record.payload;
        switch (record.kind) {
        case ScriptKind::Reply:
            m_socket.send(wire::MessageType::Reply, sequence, p);
            break;
        case ScriptKind::Event:
            m_socket.send(wire::MessageType::Event, 0, p);
            break;
        case ScriptKind::Frame:
            m_socket.send(wire::MessageType::Frame, 0, p);
            break;
        case ScriptKind::PlaybackFrame:
            m_socket.send(wire::MessageType::PlaybackFrame, 0, p);
            break;
        case ScriptKind::PlaybackEvent:
            m_socket.send(wire::MessageType::PlaybackEvent, 0, p);
            break;
        case ScriptKind::DownloadData:
            m_socket.send(wire::MessageType::DownloadData, 0, p);
            break;
        case ScriptKind::DownloadEnd:
            m_socket.send(wire::MessageType::DownloadEnd, 0, p);
            break;
        case ScriptKind::Raw:
            m_socket.sendRaw(p.data(), p.size());
            break;
        case ScriptKind::Message:
            if (!p.empty())
                m_socket.send(wire::MessageType(p[0]), sequence, p.data() + 1, p.size() - 1);
            break;
        case ScriptKind::Call:
        case ScriptKind::Count:
            break;
        }
    }

    void run()
    {
        const auto& records = m_script.records;
        size_t next = 0;
        const bool raw = m_script.rawGreeting;
        const std::vector<uint8_t> hello
            = raw && next < records.size() ? records[next++].payload : greeting();
        uint32_t sequence = 0;
        if (m_socket.send(wire::MessageType::Hello, 0, hello) && takeRequest(sequence)) {
            wire::WireWriter accepted;
            accepted.i32(NET_RET_SUCCESS);
            const std::vector<uint8_t> answer
                = raw && next < records.size() ? records[next++].payload : accepted.bytes();
            m_socket.send(wire::MessageType::LoginReply, sequence, answer);
            bool pending = false;
            for (size_t i = next; i < records.size(); ++i) {
                if (records[i].kind != ScriptKind::Call) {
                    send(records[i], sequence);
                    pending = pending && records[i].kind != ScriptKind::Reply;
                    continue;
                }
                // A request the script left unanswered fails, rather than waiting for the client's time-out.
                if (pending)
                    failRequest(sequence);
                if (!takeRequest(sequence))
                    break;
                pending = true;
            }
            if (pending)
                failRequest(sequence);
        }
        ::shutdown(m_socket.fd(), SHUT_WR);
        wire::FrameHeader header;
        std::vector<uint8_t> payload;
        while (m_socket.receive(header, payload) == wire::ReceiveResult::Message) { }
    }

    const DeviceScript& m_script;
    wire::WireSocket m_socket;
    std::thread m_thread;
};

} // namespace

void kovfuzz::setUpTarget() { }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DeviceScript script = kovfuzz::parseDeviceScript(data, size);
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    const kovfuzz::RunFolder folder;
    {
        HostileDevice device(script, ends[1]);
        kovfuzz::SdkClient client(script.recorder, script.events, ends[0], folder.path());
        if (client.login() == NET_RET_SUCCESS) {
            for (const auto& record : script.records) {
                if (record.kind == ScriptKind::Call)
                    client.perform(record.payload);
            }
        }
        client.finish();
    }
    return 0;
}
