/*
 * Serves one client connection on a thread of its own, from the first bytes to the cleanup. run()
 * hands an HTTP client to the device's web server; otherwise handshake() logs the client in, and
 * one loop then shares the thread between frames, download pieces and requests, which
 * handleRequest() passes to a handler. A handler returns false to end the session, while a refusal
 * is a reply with an error status. Where a request moves or restarts the device, the reply goes
 * out first. m_pushMutex keeps pushed events behind the login reply.
 */
#include "devsim/device/SimSession.h"

#include "TarvexNetSDK.h"
#include "devsim/device/SimDevice.h"
#include "devsim/media/AudioTone.h"
#include "devsim/media/VideoClip.h"
#include "devsim/model/FlatXml.h"
#include "sdk/src/protocol/ConfigShapes.h"
#include "sdk/src/protocol/LoginProof.h"
#include "sdk/src/protocol/WireReader.h"
#include "sdk/src/protocol/WireWriter.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

namespace kov::devsim {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

    // The first int32 of a record (its channel), 0 for a shorter one.
    int32_t firstInt(const std::string& input)
    {
        // Copied byte by byte because the string's data need not be aligned for an int32.
        int32_t v = 0;
        if (input.size() >= sizeof v)
            std::memcpy(&v, input.data(), sizeof v);
        return v;
    }

    constexpr auto kLoginWait = 10s;
    // How long a new connection may take to show an HTTP request line before the device greets.
    constexpr auto kHttpSniffWait = 30ms;
    // Whole microseconds, rounded down: 25 frames a second would give 40000, 30 would give 33333.
    constexpr auto kFrameInterval = std::chrono::microseconds(1000000 / VideoClip::kFramesPerSecond);
    constexpr size_t kMaxTalkBlock = 64 * 1024;

    double wallSeconds()
    {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }

    // One expected slot of a camera request: its largest size, and whether it comes sealed.
    struct FlatShape {
        // The limit applies to the plain record, after a sealed slot has been opened.
        uint32_t size = 0;
        bool sealed = false;
    };

    // The expected flattened slots of a camera code (nested blocks give two).
    std::vector<FlatShape> flatSlots(const std::vector<wire::SlotShape>& shapes)
    {
        // The result lines up by index with the slots of a request, so a nested block has to add
        // its two entries in the order outer, then nested.
        std::vector<FlatShape> flat;
        for (const auto& s : shapes) {
            switch (s.kind) {
            case wire::SlotKind::Fixed:
            case wire::SlotKind::Text:
                flat.push_back(FlatShape { s.size, s.sealed });
                break;
            case wire::SlotKind::SizedBy:
                // The length of such a slot is only known from the request, so the general blob
                // limit is its bound.
                flat.push_back(FlatShape { wire::kMaxBlob, false });
                break;
            case wire::SlotKind::Nested:
                flat.push_back(FlatShape { s.size, false });
                flat.push_back(FlatShape { s.nestedSize, false });
                break;
            case wire::SlotKind::Frame:
                // A size of 0 means that the slot must be there but empty: any byte in it exceeds
                // the limit in onCameraConfig().
                flat.push_back(FlatShape { 0, false });
                break;
            }
        }
        return flat;
    }

} // namespace

SimSession::SimSession(SimDevice& device, int fd)
    : m_device(device)
    , m_socket(fd)
{
}

SimSession::~SimSession()
{
    // The thread has to be joined before the SD card forgets this session, or a request still
    // running could use the card under a session already ended.
    stop();
    m_device.sdCard().endSession(this);
}

void SimSession::start()
{
    // The thread uses this object until it is joined, so the session must stay at its address and
    // be stopped before its members go.
    m_thread = std::thread([this] { run(); });
}

void SimSession::stop()
{
    // Set before anything is woken, so that whatever wakes up finds the flag already true. The
    // session thread must not call stop(), since a thread cannot join itself.
    m_stopping = true;
    {
        // Taking the mutex closes the gap between a sleeper's check of m_stopping and its wait.
        // Without it the notification could fall into that gap and the sleep would run its full
        // time.
        std::lock_guard lock(m_sleepMutex);
        m_sleepWake.notify_all();
    }
    // Wakes a poll or a receive that is waiting on the socket, so the join below does not have to
    // sit out its timeout.
    m_socket.shutdown();
    if (m_thread.joinable())
        m_thread.join();
}

bool SimSession::sleepInterruptible(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_sleepMutex);
    // True when the whole time has passed, false when the session is stopping. wait_for returns
    // the predicate's last value, hence the negation; a stop that came before the call returns at
    // once.
    return !m_sleepWake.wait_for(lock, duration, [&] { return m_stopping.load(); });
}

bool SimSession::opensWithHttp()
{
    pollfd p { m_socket.fd(), POLLIN, 0 };
    // A client of the device protocol waits for the hello and sends nothing first, so for it this
    // poll runs into its timeout and the hello comes that much later. A poll error also counts as
    // not HTTP.
    if (::poll(&p, 1, int(std::chrono::milliseconds(kHttpSniffWait).count())) <= 0)
        return false;
    char start[8] = {};
    // MSG_PEEK leaves the bytes in the socket, where the HTTP server or the handshake still has to
    // read them.
    const ssize_t n = ::recv(m_socket.fd(), start, sizeof start, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 && SimHttpServer::looksLikeRequest(start, size_t(n));
}

void SimSession::run()
{
    // Each way out of this branch, a failed handshake included, reaches the cleanup at the end of
    // the function.
    if (opensWithHttp()) {
        m_device.http().serve(
            m_socket.fd(), [this](std::chrono::milliseconds d) { return sleepInterruptible(d); });
    } else if (handshake()) {
        // Sent before the loop starts, so these events come ahead of the first frame and of the
        // reply to the first request.
        if (m_events) {
            for (const auto& e : m_device.loginEvents())
                sendEvent(e);
        }
        // The due times advance by a fixed interval instead of being measured from the end of each
        // send, so the time spent on sending does not slow the frame rate.
        auto next = Clock::now() + kFrameInterval;
        wire::FrameHeader header;
        std::vector<uint8_t> payload;
        while (!m_stopping) {
            const auto now = Clock::now();
            if (now >= next) {
                sendFrames();
                next += kFrameInterval;
                // After a stall, pace from now instead of bursting to catch up.
                if (next < now)
                    next = now + kFrameInterval;
                // Sending may have taken a while, so the clock is read again before the next wait
                // is worked out.
                continue;
            }
            // A download goes on between frames and requests, one piece at a time.
            const bool sentChunk = m_download && sendDownloadChunk();
            // The cast rounds down, so one millisecond is added: with 0.4 ms left the wait is 1
            // ms, where 0 would make the loop spin until the frame is due.
            int waitMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()) + 1;
            // With no stream and no playback no frame is due, so the loop can sleep longer; a
            // request still wakes the poll at once.
            if (m_streams.empty() && m_playbacks.empty())
                waitMs = 200;
            // After a piece went out the poll only looks for a waiting request and returns, so the
            // download runs at full speed. A download held back by its rate is tried again after
            // at most 5 ms.
            if (sentChunk)
                waitMs = 0;
            else if (m_download)
                waitMs = std::min(waitMs, 5);
            pollfd p { m_socket.fd(), POLLIN, 0 };
            const int rc = ::poll(&p, 1, waitMs);
            // A signal that interrupts the poll is no error: the loop goes on through the check
            // below.
            if (rc < 0 && errno != EINTR)
                break;
            if (rc <= 0)
                continue;
            // Whatever is not a complete message, such as a timeout or a closed connection, ends
            // the session, because the start of the next message could no longer be found.
            if (m_socket.receive(header, payload, 5s) != wire::ReceiveResult::Message)
                break;
            // After the login a client may send nothing but requests; a second Login message ends
            // the session too.
            if (header.type != wire::MessageType::Request || !handleRequest(header.sequence, payload))
                break;
        }
    }
    // The device was told of each start in onRealPlay() and onStartPlayback(), so what is still
    // open is given back here one by one to keep its counts right.
    for (size_t i = 0; i < m_streams.size(); ++i)
        m_device.streamStopped();
    m_streams.clear();
    for (size_t i = 0; i < m_playbacks.size(); ++i)
        m_device.playbackStopped();
    m_playbacks.clear();
    m_device.sessionLoggedOut(this);
    m_socket.shutdown();
    // Set last, when the streams, the playbacks and the login have been given back.
    m_finished = true;
}

// Runs hello, login and login reply in this order and returns true only for a client that is
// logged in. A message of the wrong type or shape closes the connection without an answer, while a
// refused login gets its code first.
bool SimSession::handshake()
{
    if (m_device.isMuted()) {
        // Holds the connection and says nothing until either side ends it.
        uint8_t scratch[256];
        while (!m_stopping) {
            pollfd p { m_socket.fd(), POLLIN, 0 };
            // What the client sends is read and dropped. A result of 0 means that it closed the
            // connection, a negative one that the connection failed; the timeout of 100 ms lets
            // the loop look at m_stopping.
            if (::poll(&p, 1, 100) > 0 && ::recv(m_socket.fd(), scratch, sizeof scratch, 0) <= 0)
                break;
        }
        return false;
    }
    // Made anew for each connection: the client's proof and the session key both depend on it.
    const wire::Nonce nonce = wire::LoginProof::randomNonce();
    wire::WireWriter hello;
    hello.u32(wire::kProtocolVersion);
    hello.u8(m_device.isRecorder() ? uint8_t(wire::DeviceKind::Recorder) : uint8_t(wire::DeviceKind::Camera));
    hello.u32(uint32_t(m_device.isRecorder() ? m_device.profile().channelCount : 1));
    hello.raw(nonce.data(), nonce.size());
    if (!m_socket.send(wire::MessageType::Hello, 0, hello.bytes()))
        return false;
    wire::FrameHeader header;
    std::vector<uint8_t> payload;
    // The fields below are read only from a Login message; any other type or a wait beyond
    // kLoginWait ends the handshake here.
    if (m_socket.receive(header, payload, std::chrono::duration_cast<std::chrono::milliseconds>(kLoginWait))
            != wire::ReceiveResult::Message
        || header.type != wire::MessageType::Login)
        return false;
    wire::WireReader r(payload.data(), payload.size());
    const std::string user = r.text(wire::kMaxNameLength);
    wire::Nonce clientNonce {};
    wire::Proof proof {};
    r.raw(clientNonce.data(), clientNonce.size());
    r.raw(proof.data(), proof.size());
    const bool events = r.u8() != 0;
    // Checked once after all the fields: the values read so far mean nothing when the reader ran
    // out of bytes, and left-over bytes point to another message layout.
    if (!r.ok() || !r.atEnd())
        return false;
    wire::PasswordKey key {};
    // Besides the result code this call fills in key, from which the session key is derived below.
    const int code = m_device.checkLogin(user, nonce, clientNonce, proof, key);
    wire::WireWriter answer;
    answer.i32(code);
    // Must come before key is overwritten, or the session key would be derived from zeros and no
    // sealed record of the client would open.
    m_sessionKey = wire::LoginProof::sessionKey(key, nonce, clientNonce);
    std::fill(key.begin(), key.end(), uint8_t(0));
    m_user = user;
    // Held from the login reply until m_loggedIn is set. An event from another thread waits for
    // the mutex in sendEvent(), so it cannot reach the client ahead of the reply.
    std::lock_guard lock(m_pushMutex);
    if (!m_socket.send(wire::MessageType::LoginReply, header.sequence, answer.bytes())
        || code != NET_RET_SUCCESS)
        return false;
    // Set only after the reply went out with success; sendEvent() needs both flags.
    m_events = events;
    m_loggedIn = true;
    m_device.sessionLoggedIn(this, m_user, peerAddress());
    return true;
}

std::string SimSession::peerAddress() const
{
    // The address is read as IPv4. If the peer is already gone or the address cannot be turned
    // into text, the result is an empty string.
    sockaddr_in peer {};
    socklen_t length = sizeof peer;
    char text[INET_ADDRSTRLEN] = {};
    if (::getpeername(m_socket.fd(), reinterpret_cast<sockaddr*>(&peer), &length) != 0
        || !::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text))
        return {};
    return text;
}

bool SimSession::reply(uint32_t sequence, int32_t status, const std::vector<uint8_t>& body)
{
    // The status leads the payload as four bytes in the machine's own byte order, and the body
    // follows. The sequence number is the request's, which lets the client match the two.
    uint8_t head[4];
    std::memcpy(head, &status, sizeof head);
    return m_socket.send(wire::MessageType::Reply, sequence, head, sizeof head, body.data(), body.size());
}

void SimSession::sendEvent(const DeviceEvent& event)
{
    std::lock_guard lock(m_pushMutex);
    // Read under the mutex that handshake() holds while it sets them. A session that did not ask
    // for events at login drops them here without an error.
    if (!m_events || !m_loggedIn)
        return;
    uint8_t head[4];
    // The event type takes the first four bytes and its payload follows unchanged. The sequence
    // number 0 is used because no request is being answered.
    std::memcpy(head, &event.type, sizeof head);
    m_socket.send(wire::MessageType::Event, 0, head, sizeof head, event.payload.data(), event.payload.size());
}

void SimSession::sendGarbage(Garbage kind)
{
    std::lock_guard lock(m_pushMutex);
    // Before the login the client is still in the handshake, so nothing is sent then.
    if (!m_loggedIn)
        return;
    switch (kind) {
    case Garbage::Noise: {
        const char noise[] = "this is not a frame of the device protocol at all";
        // The size counts the string's closing zero byte, which goes out as well.
        m_socket.sendRaw(noise, sizeof noise);
        break;
    }
    case Garbage::Oversized: {
        uint8_t header[wire::kHeaderSize];
        wire::encodeHeader(wire::FrameHeader { wire::MessageType::Event, 0, 0 }, header);
        // The header is encoded with a length of 0 and bytes 12 to 15 are then overwritten with a
        // length one above the limit. No payload follows: the client has to react to the header
        // alone.
        const uint32_t huge = wire::kMaxPayload + 1;
        std::memcpy(header + 12, &huge, sizeof huge);
        m_socket.sendRaw(header, sizeof header);
        break;
    }
    case Garbage::Truncated: {
        uint8_t header[wire::kHeaderSize];
        // The header promises 64 bytes, but only 32 follow before the shutdown, so the client sees
        // the connection end in the middle of a message.
        wire::encodeHeader(wire::FrameHeader { wire::MessageType::Event, 0, 64 }, header);
        const uint8_t half[32] = {};
        m_socket.sendRaw(header, sizeof header);
        m_socket.sendRaw(half, sizeof half);
        m_socket.shutdown();
        break;
    }
    }
}

void SimSession::sendFrames()
{
    // Playbacks move on by one tick per call, so their speed depends on run() calling this once
    // per frame interval.
    if (!m_playbacks.empty())
        tickPlaybacks();
    // Taken once, so that the video frames of all streams in this round carry the same time.
    const double now = wallSeconds();
    for (auto& [id, s] : m_streams) {
        // 4 bytes of stream id, 1 byte of frame type and 8 bytes of time make 13.
        uint8_t head[13];
        std::memcpy(head, &id, 4);
        if (s.clip && !s.clip->units.empty()) {
            // The clip repeats without end: with 100 units, index 250 sends unit 50.
            const AccessUnit& unit = s.clip->units[s.index % s.clip->units.size()];
            head[4] = NET_FRAME_VIDEO;
            std::memcpy(head + 5, &now, 8);
            // One failed send ends the round for the other streams too, as they share the socket.
            // Nothing is reported from here: run() finds out about the connection at its next
            // receive.
            if (!m_socket.send(
                    wire::MessageType::Frame, 0, head, sizeof head, unit.data.data(), unit.data.size()))
                return;
            m_device.frameSent();
        }
        // Counts on even without a clip, so the audio blocks keep moving.
        ++s.index;
        if (m_device.profile().carriesAudio(s.channel)) {
            const auto& block = AudioTone::block(s.index);
            head[4] = NET_FRAME_AUDIO;
            m_socket.send(wire::MessageType::Frame, 0, head, sizeof head, block.data(), block.size());
        }
    }
}

bool SimSession::handleRequest(uint32_t sequence, const std::vector<uint8_t>& payload)
{
    using Handler = bool (SimSession::*)(wire::Operation, uint32_t, wire::WireReader&);
    // The table pairs an operation with its handler. Where two operations share one, as OpenTalk
    // and CloseTalk do, the handler tells them apart by its first argument.
    struct Entry {
        wire::Operation op;
        Handler handler;
    };
    static constexpr Entry kOperations[] = {
        { wire::Operation::Ping, &SimSession::onPing },
        { wire::Operation::RealPlay, &SimSession::onRealPlay },
        { wire::Operation::StopRealPlay, &SimSession::onStopRealPlay },
        { wire::Operation::OpenTalk, &SimSession::onTalkSwitch },
        { wire::Operation::CloseTalk, &SimSession::onTalkSwitch },
        { wire::Operation::Talk, &SimSession::onTalk },
        { wire::Operation::Ptz, &SimSession::onPtz },
        { wire::Operation::GetConfig, &SimSession::onConfig },
        { wire::Operation::SetConfig, &SimSession::onConfig },
        { wire::Operation::ModifyLogin, &SimSession::onModifyLogin },
        { wire::Operation::Discovery, &SimSession::onDiscovery },
        { wire::Operation::GetDevInfo, &SimSession::onDevInfo },
        { wire::Operation::SearchRecords, &SimSession::onSearchRecords },
        { wire::Operation::StartPlayback, &SimSession::onStartPlayback },
        { wire::Operation::PlaybackCommand, &SimSession::onPlaybackCommand },
        { wire::Operation::StopPlayback, &SimSession::onStopPlayback },
        { wire::Operation::Download, &SimSession::onDownload },
        { wire::Operation::CancelDownload, &SimSession::onCancelDownload },
        { wire::Operation::GetIpcList, &SimSession::onIpcList },
        { wire::Operation::UpgradeIpc, &SimSession::onUpgradeIpc },
        { wire::Operation::ImportConfig, &SimSession::onImportConfig },
        { wire::Operation::UpgradeFirmware, &SimSession::onUpgradeFirmware },
        { wire::Operation::RecorderFirmware, &SimSession::onRecorderFirmware },
    };
    wire::WireReader r(payload.data(), payload.size());
    const auto op = static_cast<wire::Operation>(r.u16());
    // Without an operation code there is nothing to answer, so the session ends.
    if (!r.ok())
        return false;
    const auto delay = m_device.delayFor(op);
    // The delay holds up the whole session: frames, download pieces and further requests wait with
    // it, because they share this thread. A stop during the delay ends the session without a
    // reply.
    if (delay.count() > 0 && !sleepInterruptible(delay))
        return false;
    // A failure set for the operation is answered before the handler runs, so the request leaves
    // the device's state unchanged.
    if (const auto failure = m_device.failureFor(op))
        return reply(sequence, *failure);
    const auto entry = std::find_if(
        std::begin(kOperations), std::end(kOperations), [op](const Entry& e) { return e.op == op; });
    // An unknown operation is refused but keeps the connection open, unlike a malformed request.
    if (entry == std::end(kOperations))
        return reply(sequence, NET_RET_UNSUPPORTED);
    return (this->*entry->handler)(op, sequence, r);
}

uint32_t SimSession::allChannelsMask() const
{
    const int channels = m_device.profile().channelCount;
    // Shifting a 32-bit value by 32 is undefined in C++, hence the separate case. With 4 channels
    // the result is 16 - 1 = 15, the lowest four bits.
    return channels >= 32 ? 0xffffffffu : ((1u << channels) - 1);
}

bool SimSession::onPing(wire::Operation, uint32_t sequence, wire::WireReader&)
{
    return reply(sequence, NET_RET_SUCCESS);
}

bool SimSession::onTalkSwitch(wire::Operation op, uint32_t sequence, wire::WireReader&)
{
    if (m_device.isRecorder() || !m_device.profile().capabilities.talk)
        return reply(sequence, NET_RET_UNSUPPORTED);
    // Opening twice or closing what is not open succeeds as well; the flag just takes the state
    // asked for.
    m_talkOpen = op == wire::Operation::OpenTalk;
    return reply(sequence, NET_RET_SUCCESS);
}

bool SimSession::onRealPlay(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const uint32_t id = r.u32();
    const int channel = int(r.u32());
    const int type = int(r.u32());
    // A request that is too short or too long ends the session: client and device then disagree on
    // the layout.
    if (!r.ok() || !r.atEnd())
        return false;
    // The client chooses the id and finds its frames by it, so an id in use is refused; otherwise
    // the new stream would replace the old one and the device's count of streams would be off.
    if (m_streams.count(id) || (type != NET_STREAM_MAIN && type != NET_STREAM_SUB)
        || !m_device.channelStreamable(channel))
        return reply(sequence, NET_RET_FAILED);
    Stream s;
    s.channel = channel;
    s.type = type;
    s.clip = type == NET_STREAM_MAIN ? VideoClip::mainStream() : VideoClip::subStream();
    m_streams[id] = s;
    m_device.streamStarted();
    // Frames are sent by this same thread, so the first one cannot overtake this reply.
    return reply(sequence, NET_RET_SUCCESS);
}

bool SimSession::onStopRealPlay(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const uint32_t id = r.u32();
    if (!r.ok())
        return false;
    // The device is told only if a stream was really removed. An unknown id is answered with
    // success, so stopping twice does no harm.
    if (m_streams.erase(id))
        m_device.streamStopped();
    return reply(sequence, NET_RET_SUCCESS);
}

bool SimSession::onTalk(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    // The block is read and checked before m_talkOpen is looked at: one that is too large ends the
    // session even when talk is closed.
    const std::string_view pcm = r.blob(kMaxTalkBlock);
    if (!r.ok())
        return false;
    if (!m_talkOpen)
        return reply(sequence, NET_RET_FAILED);
    // Only the number of bytes is kept; the sound itself is dropped.
    m_device.addTalkBytes(pcm.size());
    return reply(sequence, NET_RET_SUCCESS);
}

bool SimSession::onPtz(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const bool recorder = m_device.isRecorder();
    PtzCommandRecord cmd;
    cmd.channel = int(r.u32());
    cmd.cmd = r.i32();
    cmd.param1 = r.i32();
    cmd.param2 = r.i32();
    cmd.param3 = r.i32();
    cmd.param4 = r.i32();
    cmd.name = r.text(wire::kMaxNameLength);
    if (!r.ok() || !r.atEnd())
        return false;
    // A camera has channel 0 only. The check has to come before the lambda below, which uses the
    // channel as an index.
    if (cmd.channel < 0 || cmd.channel >= (recorder ? m_device.profile().channelCount : 1))
        return reply(sequence, NET_RET_PARAMETER_ERROR);
    // Recorded before it is carried out, so a command that apply() refuses is in the record too.
    m_device.recordPtz(cmd);
    bool presetsChanged = false;
    DeviceEvent change;
    const int result
        = m_device.withState([&](CameraConfigStore&, RecorderConfigStore&, std::vector<PtzState>& ptz) {
              PtzState& state = ptz[size_t(cmd.channel)];
              // Sets presetsChanged when the presets are no longer the same; the change event is
              // then built from the state while it is still at hand inside withState().
              const int rc = state.apply(cmd, presetsChanged);
              if (presetsChanged && !recorder) {
                  const PresetPointChange p = state.presetChange();
                  change.type = NET_EVENT_PRESET_POINT;
                  // The event carries the raw bytes of the structure. The recorder's variant below
                  // adds the channel, which a camera does not need.
                  change.payload.assign(
                      reinterpret_cast<const uint8_t*>(&p), reinterpret_cast<const uint8_t*>(&p) + sizeof p);
              } else if (presetsChanged) {
                  const PresetPointChange p = state.presetChange();
                  NvrPresetChange n {};
                  n.channel = cmd.channel;
                  n.count = uint8_t(p.count);
                  std::memcpy(n.presetName, p.presetName, sizeof n.presetName);
                  change.type = NVR_EVENT_PRESET;
                  change.payload.assign(
                      reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n) + sizeof n);
              }
              return rc;
          });
    wire::WireWriter w;
    // There are two results: the reply's status says that the request was understood, and the body
    // carries what the command itself returned.
    w.i32(result);
    const bool sent = reply(sequence, NET_RET_SUCCESS, w.bytes());
    // Sent after the reply and outside withState(). It goes out even if the reply failed, since
    // other sessions need to learn of the change as well.
    if (presetsChanged)
        m_device.broadcast(change);
    return sent;
}

bool SimSession::onConfig(wire::Operation op, uint32_t sequence, wire::WireReader& r)
{
    const int code = int(r.u32());
    const bool write = r.u8() != 0;
    // The direction is stated twice, by the operation and by the flag in the request. If the two
    // differ the request is malformed and the session ends.
    if (!r.ok() || write != (op == wire::Operation::SetConfig))
        return false;
    return m_device.isRecorder() ? onRecorderConfig(sequence, code, write, r)
                                 : onCameraConfig(sequence, code, write, r);
}

bool SimSession::configReply(
    uint32_t sequence, int code, bool write, int32_t status, const std::vector<uint8_t>& body)
{
    // The log takes its input from m_configInput, so a handler has to set or clear that member
    // before its first call here. Otherwise the entry would show the input of an earlier request.
    m_device.withSteering([&](ConfigSteering& s) { s.log(code, write, status, m_configInput); });
    return reply(sequence, status, body);
}

// Has three outcomes: no value means carry on, true means that a set failure was answered, and
// false means that the session has to end. Callers test whether there is a value and then return
// it.
std::optional<bool> SimSession::steerConfig(
    uint32_t sequence, int code, bool write, std::optional<int> channel)
{
    // Both settings are fetched in one call and the sleep comes after it, so the steering is not
    // occupied while this session waits.
    const auto [delay, failure] = m_device.withSteering([&](ConfigSteering& s) {
        return std::pair(s.delay(code, write, channel), s.failure(code, write, channel));
    });
    if (delay.count() > 0 && !sleepInterruptible(delay))
        return false;
    if (failure)
        return configReply(sequence, code, write, *failure);
    return std::nullopt;
}

std::string SimSession::sealed(const std::string& plain) const
{
    // Uses the key agreed at this login, so only this session's client can open the result.
    const auto bytes = wire::LoginProof::seal(m_sessionKey, plain);
    return std::string(bytes.begin(), bytes.end());
}

bool SimSession::onRecorderConfig(uint32_t sequence, int code, bool write, wire::WireReader& r)
{
    // A sealed record is longer than its plain form, so the limit allows for the seal on top of
    // the largest blob.
    std::string input(r.blob(wire::kMaxBlob + wire::LoginProof::kSealOverhead));
    r.u32(); // the caller's reply capacity; the library checks the fit
    if (!r.ok() || !r.atEnd())
        return false;
    // A code without a known shape is not refused here: it counts as unsealed, and the store
    // decides below whether it knows the code.
    const auto shape = wire::ConfigShapes::recorder(code);
    const bool secret = shape && shape->sealed;
    // A sealed record holds a password: the log of codes keeps none of it.
    m_configInput = secret ? std::string() : input;
    const std::optional<int> channel = RecorderConfigStore::channelOf(code, write, input);
    // This tests for a value, not for true: a false inside still leaves the function and ends the
    // session.
    if (const auto steered = steerConfig(sequence, code, write, channel))
        return *steered;
    // An empty record of a sealed code, as a read may send, is passed on without trying to open
    // it.
    if (secret && !input.empty()) {
        const auto plain = wire::LoginProof::open(m_sessionKey, input);
        if (!plain)
            return configReply(sequence, code, write, NET_RET_DATA_ERROR);
        input = *plain;
    }
    // The files of these come in pieces (RecorderFirmware), never as a path.
    if (write && (code == NVR_CFG_UPGRADE || code == NVR_CFG_PATCH_INSTALL))
        return configReply(sequence, code, write, NET_RET_UNSUPPORTED);
    // A factory reset restores the records; the reboot that follows it restarts.
    const bool restarts = write && (code == NVR_CFG_REBOOT || code == NVR_CFG_PATCH_UNINSTALL);
    // The restart is claimed before anything is changed. If the claim is refused, the client gets
    // the busy status and the records stay as they were.
    if (restarts && !m_device.announceRestart())
        return configReply(sequence, code, write, NET_RET_SYSTEM_BUSY);
    if (write && code == NVR_CFG_PATCH_UNINSTALL && !m_device.removeRecorderPatch()) {
        // The patch could not be removed, so the restart announced above will not take place and
        // the claim is given back.
        m_device.cancelRestart();
        return configReply(sequence, code, write, NET_RET_PARAMETER_ERROR);
    }
    std::vector<DeviceEvent> events;
    std::string text;
    // A network write moves the recorder; one that leads nowhere it may go answers -1.
    bool moves = false;
    // Only prepared here; moves tells whether completeMove() has to follow. The refusal travels in
    // the text with a status of success, so the client has to read the body.
    if (write && code == NVR_CFG_NETWORK && m_device.prepareRecorderMove(input, moves) != NET_RET_SUCCESS) {
        wire::WireWriter w;
        w.text(FlatXml::reply(-1, {}));
        return configReply(sequence, code, write, NET_RET_SUCCESS, w.bytes());
    }
    const bool known
        = m_device.withState([&](CameraConfigStore&, RecorderConfigStore& store, std::vector<PtzState>& ptz) {
              // The events are collected in a list and go out after the reply.
              return write ? store.write(code, input, text, ptz, events) : store.read(code, input, text, ptz);
          });
    if (!known)
        return configReply(sequence, code, write, NET_RET_UNSUPPORTED);
    if (write) {
        m_device.recordWrite(code, input);
        m_device.logRecorderSetting(this);
        // A camera bound or unbound: the channel states and their events follow.
        const auto answered = FlatXml::parse(text);
        // The store's answer is parsed before the steering may edit it below, so the channel state
        // follows what was really stored and not what the client is told.
        if ((code == NVR_CFG_ADD_IPC || code == NVR_CFG_REMOVE_IPC) && answered && answered->count("result")
            && answered->at("result") == "0")
            m_device.setChannelState(firstInt(input), code == NVR_CFG_ADD_IPC, true);
    }
    // Has to come before sealing, since the sealed text can no longer be edited.
    m_device.withSteering([&](ConfigSteering& s) { s.editRecorderReply(code, write, text, channel); });
    wire::WireWriter w;
    w.text(secret ? sealed(text) : text);
    // The reply goes first, while the connection and the address still hold. The events follow,
    // and the move or the restart comes last.
    const bool sent = configReply(sequence, code, write, NET_RET_SUCCESS, w.bytes());
    for (const auto& e : events)
        m_device.broadcast(e);
    if (moves)
        m_device.completeMove();
    if (write && code == NVR_CFG_RESTORE_FACTORY)
        m_device.restoreFactoryRecords();
    if (restarts)
        m_device.goOffline();
    // A failed reply ends the session, but only after the steps above have been carried out.
    return sent;
}

bool SimSession::onCameraConfig(uint32_t sequence, int code, bool write, wire::WireReader& r)
{
    // For a camera the log gets an empty input, whatever the slots hold.
    m_configInput.clear();
    const uint8_t count = r.u8();
    std::vector<std::string> slots;
    // Each slot may be sealed, so the limit includes the seal's overhead; which slots really are
    // is only checked once the shape of the code is known.
    for (uint8_t i = 0; i < count; ++i)
        slots.emplace_back(r.blob(wire::kMaxBlob + wire::LoginProof::kSealOverhead));
    if (!r.ok() || !r.atEnd())
        return false;
    if (const auto steered = steerConfig(sequence, code, write))
        return *steered;
    const auto shape = wire::ConfigShapes::camera(code);
    if (!shape)
        return configReply(sequence, code, write, NET_RET_UNSUPPORTED);
    const auto expected = flatSlots(write ? shape->writeSlots : shape->readSlots);
    // The number of slots has to match exactly, which also makes the index into expected valid in
    // the loop below.
    if (expected.size() != slots.size())
        return configReply(sequence, code, write, NET_RET_UNSUPPORTED);
    for (size_t i = 0; i < slots.size(); ++i) {
        if (expected[i].sealed) {
            // A record holding a password comes sealed with this login's key, or not at all.
            const auto plain = wire::LoginProof::open(m_sessionKey, slots[i]);
            if (!plain)
                return configReply(sequence, code, write, NET_RET_DATA_ERROR);
            // The plain record takes the slot's place, so the size check and all later steps see
            // it unsealed.
            slots[i] = *plain;
        }
        if (slots[i].size() > expected[i].size)
            return configReply(sequence, code, write, NET_RET_UNSUPPORTED);
    }
    // What a real camera refuses (a code its model lacks, a value out of range).
    const std::optional<int> refused
        = m_device.withState([&](CameraConfigStore& store, RecorderConfigStore&, std::vector<PtzState>& ptz) {
              const auto byValue = store.refusal(code, write, slots);
              // A refusal by the store comes first; the PTZ state is asked only if the store has
              // no objection. A camera has one PTZ state, at index 0.
              return byValue ? byValue : CameraConfigStore::ptzRefusal(code, write, slots, ptz[0]);
          });
    // Checked before the move and the restart are prepared, so a refused write has nothing to
    // undo.
    if (refused)
        return configReply(sequence, code, write, *refused);
    bool moves = false;
    if (write && (code == NET_CFG_IP_INFO || code == NET_CFG_PORT_INFO)) {
        // Only prepares the new address or port and reports in moves whether one is due. The
        // switch waits for completeMove(), after the reply, which still has to travel over the old
        // connection.
        const int status = m_device.prepareMove(code, slots[0], moves);
        if (status != NET_RET_SUCCESS)
            return configReply(sequence, code, write, status);
    }
    const bool restarts = write
        && (code == NET_CFG_REBOOT || code == NET_CFG_RESTORE_FACTORY || code == NET_CFG_PATCH_UNINSTALL);
    // Claimed before the store is touched, so that a busy device leaves the records unchanged.
    if (restarts && !m_device.announceRestart())
        return configReply(sequence, code, write, NET_RET_SYSTEM_BUSY);
    if (write && code == NET_CFG_PATCH_UNINSTALL && !m_device.removePatch()) {
        m_device.cancelRestart();
        return configReply(sequence, code, write, NET_RET_PARAMETER_ERROR);
    }
    std::vector<DeviceEvent> events;
    std::vector<std::string> answer;
    bool known = false;
    // The SD card codes form one range and are answered by the card. It is given this session as
    // the key to what it keeps for it, which the destructor ends.
    if (code >= NET_CFG_SD_RECORD_SEARCH && code <= NET_CFG_SD_AUDIO_FRAME) {
        known = m_device.sdCard().read(this, code, slots, answer);
    } else {
        known = m_device.withState(
            [&](CameraConfigStore& store, RecorderConfigStore&, std::vector<PtzState>& ptz) {
                return write ? store.write(code, slots, answer, ptz[0], events)
                             : store.read(code, slots, answer, ptz[0]);
            });
    }
    if (!known)
        return configReply(sequence, code, write, NET_RET_UNSUPPORTED);
    m_device.answerSystem(code, write, slots, answer);
    if (write) {
        m_device.recordWrite(code, slots);
        m_device.logCameraEvent(CameraLogType::Write, this);
    }
    // The log above has the request as it was written; the steering changes only the answer.
    m_device.withSteering([&](ConfigSteering& s) { s.editCameraAnswer(code, write, answer); });
    wire::WireWriter w;
    w.u8(uint8_t(answer.size()));
    // Slots are sealed by the same table that the request was checked against. An answer may have
    // more slots than that table, and the extra ones go out plain.
    for (size_t i = 0; i < answer.size(); ++i)
        w.text(i < expected.size() && expected[i].sealed ? sealed(answer[i]) : answer[i]);
    const bool sent = configReply(sequence, code, write, NET_RET_SUCCESS, w.bytes());
    for (const auto& e : events)
        m_device.broadcast(e);
    if (moves)
        m_device.completeMove();
    // A factory reset has its own way to restart, so goOffline() must not be called on top of it.
    if (restarts && code == NET_CFG_RESTORE_FACTORY)
        m_device.factoryReset();
    else if (restarts)
        m_device.goOffline();
    return sent;
}

bool SimSession::onModifyLogin(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const std::string_view sealed = r.blob(4096);
    if (!r.ok() || !r.atEnd())
        return false;
    // Opens only with the key of this login; a blob sealed with another key is a data error and
    // the session goes on.
    const auto plain = wire::LoginProof::open(m_sessionKey, sealed);
    if (!plain)
        return reply(sequence, NET_RET_DATA_ERROR);
    // The name and the password are joined by a zero byte: with a name of 4 letters split is 4 and
    // the password starts at 5. An empty name is refused, an empty password is passed on.
    const size_t split = plain->find('\0');
    if (split == std::string::npos || split == 0)
        return reply(sequence, NET_RET_PARAMETER_ERROR);
    const std::string user = plain->substr(0, split);
    const std::string password = plain->substr(split + 1);
    if (!m_device.replaceAccount(m_user, user, password))
        return reply(sequence, NET_RET_FAILED);
    // The session goes on under the new name; a second change would otherwise ask to replace an
    // account that is no longer there.
    m_user = user;
    wire::WireWriter w;
    // A recorder's client expects an XML text with the result, a camera's client only the status,
    // so its text is empty.
    w.text(m_device.isRecorder() ? FlatXml::reply(0, {}) : std::string());
    return reply(sequence, NET_RET_SUCCESS, w.bytes());
}

bool SimSession::onDiscovery(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const bool recorder = m_device.isRecorder();
    const uint32_t capacity = r.u32();
    if (!r.ok() || !r.atEnd())
        return false;
    if (!recorder)
        return reply(sequence, NET_RET_UNSUPPORTED);
    std::vector<SearchNode> nodes;
    for (const ChannelProfile& ch : m_device.profile().channels) {
        // Disabled channels take up no place, and the list stops growing at the number of nodes
        // the caller has room for.
        if (!ch.enabled || nodes.size() >= capacity)
            continue;
        // The node starts as zeros and each copy leaves out the last byte, so a name that is too
        // long is cut but still ends with a zero.
        SearchNode n {};
        std::strncpy(n.mac, cameraMac(ch.index).c_str(), sizeof n.mac - 1);
        std::strncpy(n.name, ch.name.c_str(), sizeof n.name - 1);
        n.devType = SEARCH_DEVICE_IPC;
        n.mediaPort = 554;
        n.webPort = 80;
        nodes.push_back(n);
    }
    // The recorder finds itself too: that is how a client sees it back after a restart.
    if (nodes.size() < capacity) {
        const DeviceProfile& profile = m_device.profile();
        SearchNode self {};
        std::strncpy(self.mac, profile.mac.c_str(), sizeof self.mac - 1);
        std::strncpy(self.name, profile.name.c_str(), sizeof self.name - 1);
        in_addr a {};
        // The address is stored in network byte order. If the text is no valid IPv4 address the
        // field stays 0.
        if (inet_pton(AF_INET, m_device.address().c_str(), &a) == 1)
            self.ip = a.s_addr;
        self.devType = SEARCH_DEVICE_NVR;
        self.mediaPort = profile.mediaPort;
        self.webPort = m_device.port();
        std::strncpy(self.uid, profile.serial.c_str(), sizeof self.uid - 1);
        nodes.push_back(self);
    }
    wire::WireWriter w;
    // The count goes first so that the client knows how many nodes of fixed size follow.
    w.u32(uint32_t(nodes.size()));
    w.raw(nodes.data(), nodes.size() * sizeof(SearchNode));
    return reply(sequence, NET_RET_SUCCESS, w.bytes());
}

bool SimSession::onDevInfo(wire::Operation, uint32_t sequence, wire::WireReader&)
{
    if (!m_device.isRecorder())
        return reply(sequence, NET_RET_UNSUPPORTED);
    const tagNvrDevInfo info = m_device.recorderInfo();
    wire::WireWriter w;
    w.raw(&info, sizeof info);
    return reply(sequence, NET_RET_SUCCESS, w.bytes());
}

} // namespace kov::devsim

namespace kov::devsim {

bool SimSession::sendPlaybackEvent(uint32_t id, int event)
{
    wire::WireWriter w;
    w.u32(id);
    // The id comes first, as in the head of a playback frame, so the client can tell its playbacks
    // apart.
    w.i32(event);
    return m_socket.send(wire::MessageType::PlaybackEvent, 0, w.bytes());
}

void SimSession::tickPlaybacks()
{
    std::vector<SimPlayback::Frame> frames;
    std::vector<int> events;
    for (auto& [id, playback] : m_playbacks) {
        // The vectors are shared by all playbacks, and tick() only appends: without this the
        // frames of one would be sent again under the id of the next.
        frames.clear();
        events.clear();
        playback.tick(frames, events);
        for (const auto& f : frames) {
            // 4 bytes of playback id, 1 of channel, 1 of frame type and 8 of recording time. The
            // time is that of the recording, not of the sending.
            uint8_t head[4 + 1 + 1 + 8];
            std::memcpy(head, &id, 4);
            head[4] = uint8_t(f.channel);
            head[5] = NET_FRAME_VIDEO;
            std::memcpy(head + 6, &f.timeStamp, 8);
            m_device.playbackFrameSent(f.channel, f.timeStamp);
            if (!m_socket.send(wire::MessageType::PlaybackFrame, 0, head, sizeof head, f.unit->data.data(),
                    f.unit->data.size()))
                return;
        }
        // The events of a tick follow its frames.
        for (int e : events)
            sendPlaybackEvent(id, e);
    }
}

// Returns true when a piece went out, upon which run() tries the next one without waiting. False
// means that the rate holds the download back, that it has ended or that the send failed.
bool SimSession::sendDownloadChunk()
{
    Download& d = *m_download;
    const auto clip = VideoClip::subStream();
    if (d.rate > 0) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - d.started).count();
        // At a rate of 1000 bytes a second and after 2 seconds, the next piece waits while more
        // than 2000 bytes have been sent.
        if (double(d.sent) > elapsed * double(d.rate))
            return false;
    }
    if (!clip || (d.failAt > 0 && d.sent >= d.failAt)) {
        wire::WireWriter w;
        // The id has to be written before the reset: d refers to the download inside m_download
        // and is gone afterwards.
        w.u32(d.id);
        w.i32(NET_RET_FAILED);
        m_download.reset();
        m_socket.send(wire::MessageType::DownloadEnd, 0, w.bytes());
        return false;
    }
    // Tested after the failure point, so a download set to fail at its full size ends with the
    // failure and not with success.
    if (d.sent >= d.size) {
        wire::WireWriter w;
        w.u32(d.id);
        w.i32(NET_RET_SUCCESS);
        m_download.reset();
        m_socket.send(wire::MessageType::DownloadEnd, 0, w.bytes());
        return false;
    }
    // At most one chunk per call, which lets frames and requests have their turn in between. The
    // last piece is whatever is left.
    uint64_t want = std::min<uint64_t>(wire::kDownloadChunk, d.size - d.sent);
    // A slowed download goes in small pieces, so that it stays in progress for a while.
    if (d.rate > 0)
        want = std::min<uint64_t>(want, std::max<uint64_t>(1, d.rate / VideoClip::kFramesPerSecond));
    // The piece is cut to end exactly at the failure point: with failAt at 1000 and 900 bytes
    // sent, at most 100 more go out before the check above ends the download.
    if (d.failAt > 0)
        want = std::min<uint64_t>(want, d.failAt - d.sent);
    constexpr size_t kHead = 4 + 8 + 8;
    // The buffer is a member, so its memory is reused from piece to piece. It holds 20 bytes of
    // head and then the data.
    m_chunk.resize(kHead + size_t(want));
    std::memcpy(m_chunk.data(), &d.id, 4);
    // Each piece names its own offset and the total size, so the client can show progress from any
    // one of them.
    std::memcpy(m_chunk.data() + 4, &d.sent, 8);
    std::memcpy(m_chunk.data() + 12, &d.size, 8);
    const size_t n = RecordingLibrary::read(*clip, d.segment, d.sent, m_chunk.data() + kHead, size_t(want));
    // The read may deliver less than asked for, so the message is cut to the bytes that are really
    // there, and only those are counted.
    m_chunk.resize(kHead + n);
    d.sent += n;
    return m_socket.send(wire::MessageType::DownloadData, 0, m_chunk);
}

bool SimSession::onSearchRecords(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const uint32_t mask = r.u32();
    const int64_t start = r.i64();
    const int64_t end = r.i64();
    const uint32_t kinds = r.u32();
    if (!r.ok() || !r.atEnd())
        return false;
    if (!m_device.isRecorder())
        return reply(sequence, NET_RET_UNSUPPORTED);
    // A range of a single moment, with end equal to start, is allowed here. A bit for a channel
    // the recorder does not have makes the whole request invalid.
    if (end < start || (mask & ~allChannelsMask()))
        return reply(sequence, NET_RET_PARAMETER_ERROR);
    // Hidden records give an empty list with a status of success, just as a search that finds
    // nothing.
    std::vector<RecordingSegment> found;
    if (!m_device.recordsHidden())
        found = m_device.recordings().search(mask, start, end, int(kinds));
    // Cut to the protocol's limit without telling the client; it can narrow the time range to see
    // the rest.
    if (found.size() > wire::kMaxRecordNodes)
        found.resize(wire::kMaxRecordNodes);
    const auto clip = VideoClip::subStream();
    wire::WireWriter w;
    w.u32(uint32_t(found.size()));
    for (const auto& s : found) {
        NvrRecordNode node {};
        node.fileId = s.fileId;
        node.channel = int8_t(s.channel);
        // The size field has 32 bits, so a larger file is reported as the largest value it can
        // hold instead of wrapping round to a small number.
        node.size = uint32_t(std::min<uint64_t>(clip ? RecordingLibrary::fileSize(*clip, s) : 0, UINT32_MAX));
        node.start = s.start;
        node.end = s.end;
        node.type = int8_t(s.type);
        w.raw(&node, sizeof node);
    }
    return reply(sequence, NET_RET_SUCCESS, w.bytes());
}

bool SimSession::onStartPlayback(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const uint32_t id = r.u32();
    const uint32_t mask = r.u32();
    const uint32_t start = r.u32();
    const uint32_t end = r.u32();
    if (!r.ok() || !r.atEnd())
        return false;
    if (!m_device.isRecorder())
        return reply(sequence, NET_RET_UNSUPPORTED);
    // The id is the client's choice and must be free, since frames and commands are matched to a
    // playback by it alone.
    if (mask == 0 || (mask & ~allChannelsMask()) || end <= start || m_playbacks.count(id))
        return reply(sequence, NET_RET_PARAMETER_ERROR);
    // The playback runs over this extent and not over the range asked for. No extent means that
    // there is nothing to play.
    const auto extent = m_device.recordings().extent(mask, start, end);
    if (!extent || m_device.recordsHidden())
        return reply(sequence, NET_RET_FAILED);
    // SimPlayback keeps a reference to the recordings, so the device's library has to outlive the
    // playback.
    m_playbacks.emplace(
        id, SimPlayback(m_device.recordings(), VideoClip::subStream(), mask, extent->first, extent->second));
    m_device.playbackStarted();
    return reply(sequence, NET_RET_SUCCESS);
}

bool SimSession::onPlaybackCommand(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const uint32_t id = r.u32();
    const int32_t command = r.i32();
    const int32_t value = r.i32();
    if (!r.ok() || !r.atEnd())
        return false;
    // Recorded before the id and the value are checked, so refused commands are in the record too.
    m_device.recordPlaybackCommand({ command, value });
    const auto it = m_playbacks.find(id);
    if (it == m_playbacks.end())
        return reply(sequence, NET_RET_HANDLE_ERROR);
    std::vector<int> events;
    if (!it->second.command(command, value, events))
        return reply(sequence, NET_RET_PARAMETER_ERROR);
    // The reply goes before the events that the command caused, so the client knows the result
    // when they arrive.
    const bool sent = reply(sequence, NET_RET_SUCCESS);
    for (int e : events)
        sendPlaybackEvent(id, e);
    return sent;
}

bool SimSession::onStopPlayback(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const uint32_t id = r.u32();
    if (!r.ok() || !r.atEnd())
        return false;
    // Told only if a playback was removed, which keeps the device's count in step; an unknown id
    // still succeeds.
    if (m_playbacks.erase(id))
        m_device.playbackStopped();
    return reply(sequence, NET_RET_SUCCESS);
}

bool SimSession::onDownload(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const uint32_t id = r.u32();
    NvrRecordNode node {};
    r.raw(&node, sizeof node);
    if (!r.ok() || !r.atEnd())
        return false;
    if (!m_device.isRecorder())
        return reply(sequence, NET_RET_UNSUPPORTED);
    const auto segment = m_device.recordings().find(node.fileId);
    const auto clip = VideoClip::subStream();
    // The client sends back a node from an earlier search. The id, the channel and both times have
    // to match the recording; the size and the type are not compared.
    if (!segment || !clip || segment->channel != node.channel || segment->start != node.start
        || segment->end != node.end)
        return reply(sequence, NET_RET_PARAMETER_ERROR);
    // A session has one download at a time, and a new one does not push the old one aside.
    if (m_download)
        return reply(sequence, NET_RET_SYSTEM_BUSY);
    Download d;
    d.id = id;
    d.segment = *segment;
    // Worked out anew in 64 bits, as the size in the node may have been capped by the search.
    d.size = RecordingLibrary::fileSize(*clip, *segment);
    const double failAt = m_device.downloadFailure();
    // A fraction becomes a byte count: 0.5 of 1000 bytes fails at 500. Values above 1 count as 1,
    // and the result is at least 1 because 0 stands for no failure.
    if (failAt > 0)
        d.failAt = std::max<uint64_t>(1, uint64_t(double(d.size) * std::min(failAt, 1.0)));
    d.rate = m_device.downloadRate();
    // The rate is measured from here, so the time spent before this point does not count.
    d.started = Clock::now();
    m_download = d;
    return reply(sequence, NET_RET_SUCCESS);
}

bool SimSession::onCancelDownload(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const uint32_t id = r.u32();
    if (!r.ok() || !r.atEnd())
        return false;
    // A cancel for another id leaves the running download alone. No DownloadEnd message follows;
    // this reply is the only answer.
    if (m_download && m_download->id == id)
        m_download.reset();
    return reply(sequence, NET_RET_SUCCESS);
}

bool SimSession::onIpcList(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const uint32_t capacity = r.u32();
    if (!r.ok() || !r.atEnd())
        return false;
    if (!m_device.isRecorder())
        return reply(sequence, NET_RET_UNSUPPORTED);
    auto cameras = m_device.networkCameras();
    // The smaller of the caller's room and the protocol's limit decides, and a longer list is cut.
    if (cameras.size() > std::min(capacity, wire::kMaxIpcListNodes))
        cameras.resize(std::min(capacity, wire::kMaxIpcListNodes));
    wire::WireWriter w;
    w.u32(uint32_t(cameras.size()));
    w.raw(cameras.data(), cameras.size() * sizeof(IpcListNode));
    return reply(sequence, NET_RET_SUCCESS, w.bytes());
}

bool SimSession::onUpgradeData(uint32_t sequence, wire::WireReader& r, size_t keepStart)
{
    const std::string_view bytes = r.blob(wire::kTransferChunk);
    if (!r.ok() || !r.atEnd())
        return false;
    // Data before a Begin, or more than the announced size, drops the whole transfer. The pieces
    // that follow are then refused as well, until a new Begin.
    if (!m_upgrade.active || m_upgrade.received + bytes.size() > m_upgrade.size) {
        m_upgrade = Upgrade {};
        return reply(sequence, NET_RET_PARAMETER_ERROR);
    }
    // Collects the first keepStart bytes across pieces: with 256 wanted and pieces of 100, it
    // takes 100, 100 and 56. With 0 nothing is kept.
    if (m_upgrade.start.size() < keepStart)
        m_upgrade.start.append(bytes.substr(0, keepStart - m_upgrade.start.size()));
    m_upgrade.received += bytes.size();
    return reply(sequence, NET_RET_SUCCESS);
}

bool SimSession::onUpgradeIpc(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const bool recorder = m_device.isRecorder();
    const int channels = m_device.profile().channelCount;
    const auto phase = static_cast<wire::UpgradePhase>(r.u8());
    if (!r.ok())
        return false;
    if (!recorder)
        return reply(sequence, NET_RET_UNSUPPORTED);
    switch (phase) {
    case wire::UpgradePhase::Begin: {
        const uint32_t mask = r.u32();
        const uint64_t size = r.u64();
        if (!r.ok() || !r.atEnd())
            return false;
        // The mask and the size are checked first, and the loop stops at the first masked channel
        // whose camera cannot be upgraded, so either all of them qualify or none is touched.
        bool usable = mask != 0 && !(mask & ~allChannelsMask()) && size > 0 && size <= wire::kMaxFirmwareFile;
        for (int ch = 0; usable && ch < channels; ++ch) {
            if (mask & (1u << ch))
                usable = m_device.channelUpgradable(ch);
        }
        if (!usable)
            return reply(sequence, NET_RET_PARAMETER_ERROR);
        // A new Begin replaces a transfer that was not finished. The values are the mask, the
        // size, the bytes received, the active flag, the kept start and the code.
        m_upgrade = Upgrade { mask, size, 0, true, {}, 0 };
        return reply(sequence, NET_RET_SUCCESS);
    }
    case wire::UpgradePhase::Data:
        return onUpgradeData(sequence, r, 0);
    case wire::UpgradePhase::End: {
        if (!r.atEnd())
            return false;
        const Upgrade u = m_upgrade;
        // Cleared before the checks, so an End that fails also finishes the transfer, and a second
        // End finds nothing active.
        m_upgrade = Upgrade {};
        if (!u.active || u.received != u.size)
            return reply(sequence, NET_RET_PARAMETER_ERROR);
        // The recorder answers when the camera has taken the firmware; then the camera restarts.
        if (!sleepInterruptible(m_device.upgradeTime()))
            return false;
        m_device.recordUpgrade(ReceivedUpgrade { u.channelMask, u.size });
        // Comes before the cameras restart, so the client has its answer when their channels drop
        // out.
        const bool sent = reply(sequence, NET_RET_SUCCESS);
        m_device.restartChannelCameras(u.channelMask);
        return sent;
    }
    }
    return reply(sequence, NET_RET_PARAMETER_ERROR);
}

bool SimSession::onUpgradeFirmware(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    // The first line of the file names what it is; the rest is only counted.
    constexpr size_t kHeaderBytes = 256;
    const auto phase = static_cast<wire::UpgradePhase>(r.u8());
    if (!r.ok())
        return false;
    if (m_device.isRecorder())
        return reply(sequence, NET_RET_UNSUPPORTED);
    switch (phase) {
    case wire::UpgradePhase::Begin: {
        const uint64_t size = r.u64();
        if (!r.ok() || !r.atEnd())
            return false;
        if (size == 0 || size > wire::kMaxFirmwareFile)
            return reply(sequence, NET_RET_PARAMETER_ERROR);
        // A camera upgrades only itself, so the mask is the single bit of channel 0.
        m_upgrade = Upgrade { 1, size, 0, true, {}, 0 };
        return reply(sequence, NET_RET_SUCCESS);
    }
    case wire::UpgradePhase::Data:
        return onUpgradeData(sequence, r, kHeaderBytes);
    case wire::UpgradePhase::End: {
        if (!r.atEnd())
            return false;
        const Upgrade u = m_upgrade;
        m_upgrade = Upgrade {};
        // All the announced bytes must have arrived, and the kept start must be a header that can
        // be read.
        if (!u.active || u.received != u.size || !CameraSystemState::readHeader(u.start))
            return reply(sequence, NET_RET_PARAMETER_ERROR);
        // Claimed before the long wait below, so a restart that is already under way is found now
        // and not after the flashing.
        if (!m_device.announceRestart())
            return reply(sequence, NET_RET_SYSTEM_BUSY);
        // The camera answers once it has flashed the firmware, then restarts.
        if (!sleepInterruptible(m_device.upgradeTime()) || !m_device.installFirmware(u.start)) {
            // A stop or a failed installation gives the claim back, or the device would remain
            // announced as restarting. The client gets no reply: the session ends.
            m_device.cancelRestart();
            return false;
        }
        m_device.recordUpgrade(ReceivedUpgrade { 1, u.size });
        m_device.logCameraEvent(CameraLogType::Upgrade, this);
        const bool sent = reply(sequence, NET_RET_SUCCESS);
        m_device.goOffline();
        return sent;
    }
    }
    return reply(sequence, NET_RET_PARAMETER_ERROR);
}

bool SimSession::onRecorderFirmware(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    constexpr size_t kHeaderBytes = 256;
    const auto phase = static_cast<wire::UpgradePhase>(r.u8());
    if (!r.ok())
        return false;
    if (!m_device.isRecorder())
        return reply(sequence, NET_RET_UNSUPPORTED);
    switch (phase) {
    case wire::UpgradePhase::Begin: {
        const int code = int(r.u32());
        const uint64_t size = r.u64();
        if (!r.ok() || !r.atEnd())
            return false;
        // configReply() logs this member, and a firmware file is no config record, so what an
        // earlier request left there is cleared.
        m_configInput.clear();
        if (code != NVR_CFG_UPGRADE && code != NVR_CFG_PATCH_INSTALL)
            return reply(sequence, NET_RET_UNSUPPORTED);
        // The code's steering (fail-code, delay-code) applies to the whole transfer.
        if (const auto steered = steerConfig(sequence, code, true))
            return *steered;
        if (size == 0 || size > wire::kMaxFirmwareFile)
            return configReply(sequence, code, true, NET_RET_PARAMETER_ERROR);
        // The code is kept for End, whose request does not repeat it. This Begin is answered with
        // a plain reply, so a transfer that succeeds gets its one entry in the log of codes at the
        // end.
        m_upgrade = Upgrade { 0, size, 0, true, {}, code };
        return reply(sequence, NET_RET_SUCCESS);
    }
    case wire::UpgradePhase::Data:
        return onUpgradeData(sequence, r, kHeaderBytes);
    case wire::UpgradePhase::End: {
        if (!r.atEnd())
            return false;
        const Upgrade u = m_upgrade;
        m_upgrade = Upgrade {};
        m_configInput.clear();
        // Without an active transfer no code is known, so the answer cannot go through the log of
        // codes.
        if (!u.active || u.received != u.size || !CameraSystemState::readHeader(u.start))
            return u.active ? configReply(sequence, u.code, true, NET_RET_PARAMETER_ERROR)
                            : reply(sequence, NET_RET_PARAMETER_ERROR);
        const auto header = CameraSystemState::readHeader(u.start);
        // The header says whether the file is a patch, and that has to fit the code given at
        // Begin: a patch sent as a full upgrade is refused, and so is the reverse.
        if (header->patch != (u.code == NVR_CFG_PATCH_INSTALL))
            return configReply(sequence, u.code, true, NET_RET_PARAMETER_ERROR);
        if (!m_device.announceRestart())
            return configReply(sequence, u.code, true, NET_RET_SYSTEM_BUSY);
        // The recorder answers once it has flashed the file, then restarts.
        if (!sleepInterruptible(m_device.upgradeTime())
            || !m_device.installRecorderFirmware(u.code, u.start)) {
            // The claim is given back on a stop as well as on a failed installation, and the
            // session ends without a reply.
            m_device.cancelRestart();
            return false;
        }
        m_device.recordUpgrade(ReceivedUpgrade { 0, u.size });
        const bool sent = configReply(sequence, u.code, true, NET_RET_SUCCESS);
        // Last, because it takes the device off the network and the reply has to be out by then.
        m_device.goOffline();
        return sent;
    }
    }
    return reply(sequence, NET_RET_PARAMETER_ERROR);
}

bool SimSession::onImportConfig(wire::Operation, uint32_t sequence, wire::WireReader& r)
{
    const std::string_view bytes = r.blob(wire::kMaxConfigFile);
    if (!r.ok() || !r.atEnd())
        return false;
    if (bytes.empty())
        return reply(sequence, NET_RET_PARAMETER_ERROR);
    if (!m_device.isRecorder()) {
        // A camera takes its records from one of its own export files, without a restart.
        const bool restored
            = m_device.withState([&](CameraConfigStore& store, RecorderConfigStore&, std::vector<PtzState>&) {
                  return store.restore(std::string(bytes));
              });
        // Only a file that was restored is recorded; any other one is answered with a parameter
        // error.
        if (restored)
            m_device.recordImport(std::string(bytes));
        return reply(sequence, restored ? NET_RET_SUCCESS : NET_RET_PARAMETER_ERROR);
    }
    // Claimed before the records are replaced, so a device that is already restarting keeps them
    // as they are.
    if (!m_device.announceRestart())
        return reply(sequence, NET_RET_SYSTEM_BUSY);
    // One of its own export files brings its records back; any other file is only kept.
    m_device.withState([&](CameraConfigStore&, RecorderConfigStore& store, std::vector<PtzState>&) {
        return store.restore(std::string(bytes));
    });
    m_device.recordImport(std::string(bytes));
    // The reply tells that the file was taken, not that records were restored from it, and it has
    // to go out before the recorder leaves the network.
    const bool sent = reply(sequence, NET_RET_SUCCESS);
    m_device.goOffline();
    return sent;
}

} // namespace kov::devsim
