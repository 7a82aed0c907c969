// Seeds of the SDK link and simulator targets, captured from the system itself:
// the library's login session talks to a simulated device through a relay that
// records what passes. The device's messages, with the client's operations
// between them, make the link target's device scripts; the client's requests
// make the simulator target's inputs.

#include "fuzz/seeds/SeedOutput.h"
#include "fuzz/support/DeviceScript.h"
#include "fuzz/support/SdkClient.h"
#include "fuzz/support/SimProfiles.h"

#include "devsim/device/SimDevice.h"
#include "devsim/device/SimSession.h"
#include "sdk/src/protocol/WireSocket.h"

#include <sys/socket.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

namespace wire = kov::wire;
using kovfuzz::DeviceScript;
using kovfuzz::ScriptKind;
using kovfuzz::SdkClient;
using namespace std::chrono_literals;

// Longer payloads are cut (a script record holds at most 64 KiB, and the
// fuzzer does better with small seeds); streams are sampled.
constexpr size_t kMaxPayload = 4096;
// The limit holds for each sampled kind separately, so one capture can keep six live frames and
// six playback frames.
constexpr int kMaxSampled = 6;

// Stands between client and device while two threads pump messages, one per direction, and the
// capturing thread adds the operations. One mutex guards the script, the requests and the counts,
// so the order in which the threads take it is the order of the script's records.
class Relay {
public:
    explicit Relay(bool keepGreeting)
        : m_keepGreeting(keepGreeting)
    {
    }

    // The client's operation that follows, as a Call record.
    void call(const std::vector<uint8_t>& operation)
    {
        // Must come before the operation is performed, or the device's answers could stand in the
        // script ahead of the call that caused them.
        std::lock_guard lock(m_mutex);
        m_script.records.push_back({ ScriptKind::Call, operation });
    }

    // Waits (a while at most) for the device to send a message of this kind.
    void awaitDevice(ScriptKind kind)
    {
        std::unique_lock lock(m_mutex);
        // The counts are never reset, so a kind that already came earlier in this capture ends the
        // wait at once. A timeout is no failure: the capture goes on with what it has.
        m_changed.wait_for(lock, 3s, [&] { return m_seen[size_t(kind)] > 0; });
    }

    // From the device to the client, recording the device's messages.
    void deviceToClient(wire::WireSocket& from, wire::WireSocket& to)
    {
        wire::FrameHeader header;
        std::vector<uint8_t> payload;
        while (from.receive(header, payload) == wire::ReceiveResult::Message) {
            // Recorded before it is passed on: the client can't react to a message, and so add its
            // next call, until the message is in the script.
            record(header.type, payload);
            if (!to.send(header.type, header.sequence, payload))
                break;
        }
        to.shutdown();
    }

    // From the client to the device, recording the requests.
    void clientToDevice(wire::WireSocket& from, wire::WireSocket& to)
    {
        wire::FrameHeader header;
        std::vector<uint8_t> payload;
        while (from.receive(header, payload) == wire::ReceiveResult::Message) {
            // Other message types are passed on without being kept. Requests are stored whole
            // here; capture() cuts them when it writes the seed.
            if (header.type == wire::MessageType::Request) {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(payload);
            }
            if (!to.send(header.type, header.sequence, payload))
                break;
        }
        to.shutdown();
    }

    DeviceScript script()
    {
        std::lock_guard lock(m_mutex);
        return m_script;
    }
    std::vector<std::vector<uint8_t>> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    // Turns a wire message into a script record. The kind chosen here also selects the count that
    // awaitDevice() watches.
    void record(wire::MessageType type, const std::vector<uint8_t>& payload)
    {
        ScriptKind kind = ScriptKind::Message;
        switch (type) {
        case wire::MessageType::Hello:
        case wire::MessageType::LoginReply:
            // A dropped greeting returns before the counting below, so it neither raises a count
            // nor wakes a waiter.
            if (!m_keepGreeting)
                return;
            kind = ScriptKind::Raw; // as the greeting records of a script with its own greeting
            break;
        case wire::MessageType::Reply:
            kind = ScriptKind::Reply;
            break;
        case wire::MessageType::Event:
            kind = ScriptKind::Event;
            break;
        case wire::MessageType::Frame:
            kind = ScriptKind::Frame;
            break;
        case wire::MessageType::PlaybackFrame:
            kind = ScriptKind::PlaybackFrame;
            break;
        case wire::MessageType::PlaybackEvent:
            kind = ScriptKind::PlaybackEvent;
            break;
        case wire::MessageType::DownloadData:
            kind = ScriptKind::DownloadData;
            break;
        case wire::MessageType::DownloadEnd:
            kind = ScriptKind::DownloadEnd;
            break;
        default:
            break;
        }
        std::lock_guard lock(m_mutex);
        const bool sampled = kind == ScriptKind::Frame || kind == ScriptKind::PlaybackFrame
            || kind == ScriptKind::DownloadData;
        // The count is read before it is raised: values 0 to 5 keep a record, and the seventh
        // frame of a kind finds 6 and is dropped.
        if (!sampled || m_seen[size_t(kind)] < kMaxSampled) {
            // A payload of 10000 bytes keeps its first 4096; one of 100 bytes is kept whole.
            std::vector<uint8_t> kept(
                payload.begin(), payload.begin() + std::ptrdiff_t(std::min(payload.size(), kMaxPayload)));
            // Types without a kind of their own carry their wire type as the first byte, since the
            // kind alone would not tell them apart. It is added after the cut, so such a record
            // can reach 4097 bytes.
            if (kind == ScriptKind::Message)
                kept.insert(kept.begin(), uint8_t(type));
            m_script.records.push_back({ kind, std::move(kept) });
        }
        // Messages left out by the sampling count too, and the waiter is woken for every kind and
        // checks its own.
        ++m_seen[size_t(kind)];
        m_changed.notify_all();
    }

    const bool m_keepGreeting;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    DeviceScript m_script;
    std::vector<std::vector<uint8_t>> m_requests;
    // Indexed by kind, with Count as the size. Count is therefore no valid index and must not be
    // passed to awaitDevice().
    int m_seen[size_t(ScriptKind::Count)] = {};
};

// One client operation of a capture; the default Count means that the next step follows without
// waiting.
struct Step {
    std::vector<uint8_t> operation;
    // The device's message that the step waits for before the next one (a stream's frames, a download's
    // data).
    ScriptKind awaited = ScriptKind::Count;
};

// Runs the steps once against a fresh simulated device and writes two seeds from it. The chain is
// client, clientPair, relay, devicePair, session: the client holds clientPair[0], the relay
// clientPair[1] and devicePair[0], the session devicePair[1].
void capture(SeedOutput& out, const QString& name, bool recorder, const std::vector<Step>& steps,
    bool keepGreeting = false)
{
    kov::devsim::SimDevice device(recorder ? kovfuzz::simulatedRecorder() : kovfuzz::simulatedCamera());
    device.setUpgradeTime(0ms);
    int clientPair[2];
    int devicePair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, clientPair) != 0
        || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, devicePair) != 0) {
        out.failed(QStringLiteral("no socket pairs for %1").arg(name));
        return;
    }
    auto session = std::make_shared<kov::devsim::SimSession>(device, devicePair[1]);
    session->start();
    Relay relay(keepGreeting);
    {
        wire::WireSocket clientSide(clientPair[1]);
        wire::WireSocket deviceSide(devicePair[0]);
        std::thread up([&] { relay.clientToDevice(clientSide, deviceSide); });
        std::thread down([&] { relay.deviceToClient(deviceSide, clientSide); });
        {
            // The client lives in a scope of its own so that it is gone before the joins: the
            // relay's threads run until their connections stop giving messages.
            SdkClient client(recorder, true, clientPair[0], out.scratch(name));
            if (client.login() != NET_RET_SUCCESS)
                out.failed(QStringLiteral("no login for %1").arg(name));
            for (const Step& step : steps) {
                relay.call(step.operation);
                client.perform(step.operation);
                if (step.awaited != ScriptKind::Count)
                    relay.awaitDevice(step.awaited);
            }
            client.finish();
        }
        // Both threads use the relay and the two sockets by reference, so they must end before
        // this scope does.
        up.join();
        down.join();
    }
    session->stop();

    DeviceScript script = relay.script();
    script.recorder = recorder;
    script.events = true;
    // Has to match what the relay kept, as Raw greeting records are in the script only with this
    // flag.
    script.rawGreeting = keepGreeting;
    script.channels = recorder ? kovfuzz::simulatedRecorder().channelCount : 1;
    out.seed("sdk_link", name, kovfuzz::writeDeviceScript(script));

    // The first byte has bit 0 for a recorder and bit 1 always set: 2 for a camera, 3 for a
    // recorder.
    QByteArray requests(1, char((recorder ? 1 : 0) | 2));
    for (const auto& request : relay.requests()) {
        // Each request follows its length in two bytes, low byte first: 300 bytes give 0x2c 0x01.
        // The cut at 0x7fff keeps the top bit of the second byte clear.
        const size_t length = std::min<size_t>(request.size(), 0x7fff);
        requests.append(char(length & 0xff)).append(char(length >> 8));
        requests.append(reinterpret_cast<const char*>(request.data()), qsizetype(length));
    }
    out.seed("devsim_session", name, requests);
}

Step op(SdkClient::Operation operation, std::initializer_list<uint8_t> arguments = {},
    ScriptKind awaited = ScriptKind::Count)
{
    return { SdkClient::call(operation, arguments), awaited };
}

// The step's number is the first argument, in one byte: a count of 64 gives 0 to 63, and beyond
// 256 the numbers would repeat.
std::vector<Step> configSteps(SdkClient::Operation operation, int count)
{
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back(op(operation, { uint8_t(i), 0 }));
    return steps;
}

} // namespace

// Each name serves both seeds and the client's scratch folder, so it should stay unique among the
// captures.
void makeLinkSeeds(SeedOutput& out)
{
    using Op = SdkClient;
    // Waiting for a frame right after opening the stream gets live pictures into the script before
    // the later operations, above all before the stream is closed.
    const std::vector<Step> cameraLive = {
        op(Op::OpenStream, { 0, 1 }, ScriptKind::Frame),
        op(Op::Ptz, { 0, 1, 1, 5 }),
        op(Op::SetTalk, { 1 }),
        op(Op::Talk),
        op(Op::SetTalk, { 0 }),
        op(Op::CloseStream),
        op(Op::DevInfo),
        op(Op::Discovery, { 3 }),
        op(Op::ModifyLogin, { 200 }),
    };
    capture(out, QStringLiteral("camera-live"), false, cameraLive);
    // Only the first two steps, opening the stream and one Ptz call, this time with the device's
    // greeting kept.
    capture(
        out, QStringLiteral("camera-greeting"), false, { cameraLive.begin(), cameraLive.begin() + 2 }, true);
    capture(out, QStringLiteral("camera-read-configs"), false, configSteps(Op::ReadConfig, 64));
    capture(out, QStringLiteral("camera-write-configs"), false, configSteps(Op::WriteConfig, 16));
    capture(out, QStringLiteral("recorder-live"), true,
        { op(Op::OpenStream, { 1, 1 }, ScriptKind::Frame), op(Op::Ptz, { 1, 2, 1, 3 }), op(Op::CloseStream),
            op(Op::DevInfo) });
    capture(out, QStringLiteral("recorder-read-configs"), true, configSteps(Op::ReadConfig, 48));
    capture(out, QStringLiteral("recorder-write-configs"), true, configSteps(Op::WriteConfig, 16));
    // The order matters: the download and the playback each wait for their first data before they
    // are cancelled or stopped, so that the script holds some of it.
    capture(out, QStringLiteral("recorder-files"), true,
        {
            op(Op::SearchRecords),
            op(Op::Download, {}, ScriptKind::DownloadData),
            op(Op::CancelDownload),
            op(Op::IpcList, { 8 }),
            op(Op::StartPlayback, {}, ScriptKind::PlaybackFrame),
            op(Op::PlaybackCommand, { 1 }),
            op(Op::StopPlayback),
            op(Op::UpgradeIpc),
            op(Op::ImportConfig),
        });
}
