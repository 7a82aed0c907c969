/*
 * Keeps one login to a camera or a recorder going over a DeviceLink. Calls from the application
 * take the current link, write their arguments, wait for the reply and check its shape. What the
 * device pushes goes the other way: events to the dispatcher, frames through a gate to the
 * callback of their stream or playback, download pieces to the recorder files. After a loss, a
 * thread logs in again and reopens streams and talk. m_mutex guards the link, streams, playback,
 * talk flag and changeable account; m_reconnectMutex guards the stop and loss flags and the
 * reconnect thread.
 */
#include "sdk/src/LoginSession.h"

#include "sdk/src/FileTransfer.h"

#include "sdk/src/protocol/ConfigShapes.h"
#include "sdk/src/protocol/LoginProof.h"
#include "sdk/src/protocol/WireReader.h"
#include "sdk/src/protocol/WireRecords.h"
#include "sdk/src/protocol/WireWriter.h"

#include <sodium.h>

#include <cstring>

namespace kov::sdk {

namespace {

    // talk() accepts a block of 65536 bytes and refuses 65537 as a parameter error.
    constexpr size_t kMaxTalkBlock = 64 * 1024;
    // A camera (and a recorder, of its own firmware) answers the end of its upgrade once it
    // has flashed the firmware.
    constexpr std::chrono::minutes kCameraUpgradeWait { 10 };
    constexpr int kMaxDiscoveryNodes = 256;

    // One pointer of a camera parameter block, flattened (nested blocks give two).
    struct FlatSlot {
        // Memory of the caller, not owned here; null with a size of 0 for a slot that was left
        // out.
        void* pointer = nullptr;
        uint32_t size = 0;
        bool writeBack = true;
        bool text = false; // an XML or text answer: it ends within the slot
        bool frame = false; // `pointer` is a variable that receives a frame kept by the library
        bool sealed = false; // a record holding a password: sealed with the session key both ways
    };

    // Walks the shapes and the caller's block side by side and appends the entries in the order
    // they go over the wire. A Nested shape adds two, so one Fixed and one Nested shape give three
    // entries. After false, `out` may hold a part of them and must not be used.
    bool flattenCameraSlots(
        const std::vector<wire::SlotShape>& shapes, NetConfigParam* block, std::vector<FlatSlot>& out)
    {
        // Slot 0 holds the code's record; later slots may be left out.
        if (!shapes.empty() && (!block || !block->slot[0]))
            return false;
        for (size_t i = 0; i < shapes.size(); ++i) {
            const auto& shape = shapes[i];
            void* p = block ? block->slot[i] : nullptr;
            switch (shape.kind) {
            case wire::SlotKind::Fixed:
                // A sealed record must be there: an empty slot would not seal.
                if (shape.sealed && !p)
                    return false;
                // A slot left out still gets an entry of size 0. It is sent as an empty blob,
                // which keeps the later slots at their positions, and its answer must be empty as
                // well.
                out.push_back(FlatSlot {
                    p, p ? shape.size : 0, true, shape.size == NET_CFG_XML_LEN, false, shape.sealed });
                break;
            case wire::SlotKind::SizedBy: {
                // The length stands in another slot: if that one holds 500, 500 bytes of this slot
                // are sent and an answer of up to 500 is taken. A missing length slot counts as 0.
                // Negative lengths, lengths above kMaxBlob and a positive length without a buffer
                // are refused.
                int32_t size = 0;
                if (block && shape.sizeSlot < 4 && block->slot[shape.sizeSlot])
                    std::memcpy(&size, block->slot[shape.sizeSlot], sizeof size);
                if (size < 0 || uint32_t(size) > wire::kMaxBlob || (size > 0 && !p))
                    return false;
                out.push_back(FlatSlot { p, uint32_t(size), true, true });
                break;
            }
            case wire::SlotKind::Text: {
                if (!p)
                    return false;
                // The scan never goes past the slot's width. With a width of 64, a text of 63
                // characters passes, and 64 bytes without a terminator are refused. The terminator
                // itself is not sent.
                const size_t length = strnlen(static_cast<const char*>(p), shape.size);
                if (length >= shape.size)
                    return false;
                out.push_back(FlatSlot { p, uint32_t(length), false });
                break;
            }
            case wire::SlotKind::Nested: {
                auto* inner = static_cast<NetConfigParam*>(p);
                if (!inner || !inner->slot[0] || !inner->slot[1])
                    return false;
                // Both inner pointers were checked above, since each is sent with its full size.
                out.push_back(FlatSlot { inner->slot[0], shape.size, true });
                out.push_back(FlatSlot { inner->slot[1], shape.nestedSize, true });
                break;
            }
            case wire::SlotKind::Frame:
                if (!p)
                    return false;
                out.push_back(FlatSlot { p, 0, false, false, true });
                break;
            }
        }
        return true;
    }

    // Reads at most `max` bytes, so a field without a terminator is not overrun. A longer text is
    // cut, and null gives an empty one.
    std::string boundedText(const char* text, size_t max)
    {
        if (!text)
            return {};
        return std::string(text, strnlen(text, max));
    }

} // namespace

LoginSession::LoginSession(TVX_HANDLE handle, LoginTarget target, SdkSettings settings, LinkOpener opener)
    : m_handle(handle)
    , m_target(std::move(target))
    , m_settings(std::move(settings))
    , m_opener(std::move(opener))
{
}

LoginSession::~LoginSession()
{
    // Has to come first: it joins the reconnect thread, which uses this object through a bare
    // pointer, and closes the link, which has this object as its listener.
    shutdown();
    sodium_memzero(m_target.password.data(), m_target.password.size());
}

// Opens the link without holding m_mutex, because the handshake can take long and the reader
// thread's handlers need that mutex. m_link is set only at the very end, so until then requests
// answer NET_RET_DEVICE_OFFLINE.
int LoginSession::login()
{
    if (m_target.events) {
        m_events = std::make_shared<EventDispatcher>(m_handle, m_target.recorder);
        m_events->start();
    }
    // Made before the link, whose reader thread may report to it at once.
    if (m_target.recorder)
        m_files = std::make_unique<RecorderFiles>(m_settings, m_events);
    auto link = std::make_shared<DeviceLink>();
    link->setListener(this);
    const LoginResult r = openLink(*link, m_target);
    int code = r.code;
    // The device may accept the account and still be of the other kind: a camera login that
    // reaches a recorder ends as NET_RET_UNSUPPORTED.
    if (code == NET_RET_SUCCESS && (r.kind == wire::DeviceKind::Recorder) != m_target.recorder)
        code = NET_RET_UNSUPPORTED;
    if (code != NET_RET_SUCCESS) {
        // After a refused kind the reader thread is already running, so the link is closed before
        // the dispatcher it reports to is stopped.
        link->close();
        if (m_events)
            m_events->stop();
        return code;
    }
    // A camera has the single channel 0, whatever count its login reply carried.
    m_channelCount = m_target.recorder ? r.channelCount : 1;
    if (m_files)
        m_files->setChannelCount(m_channelCount);
    std::lock_guard lock(m_mutex);
    m_link = link;
    return NET_RET_SUCCESS;
}

// Takes each member out under its lock and closes it outside, because closing can wait for threads
// whose handlers take the same locks. A second call finds the reconnect thread, streams, playback
// and link already gone.
void LoginSession::shutdown()
{
    std::thread reconnect;
    {
        std::lock_guard lock(m_reconnectMutex);
        // Set before the link is closed: the linkLost() that follows then returns without
        // reporting the device offline or starting a new reconnect thread.
        m_stopping = true;
        m_reconnectChanged.notify_all();
        reconnect.swap(m_reconnect);
    }
    // Joined without the lock, which reconnectLoop() needs to see the flag. It also has to end
    // before m_link is taken out below, or relogin() could put in a fresh link that nobody closes,
    // or read a password already wiped.
    if (reconnect.joinable())
        reconnect.join();
    if (m_events)
        m_events->stop();
    std::map<TVX_HANDLE, std::shared_ptr<Stream>> streams;
    std::shared_ptr<DeviceLink> link;
    {
        std::lock_guard lock(m_mutex);
        streams.swap(m_streams);
        link.swap(m_link);
        // No re-login follows: the password is not kept a moment longer.
        sodium_memzero(m_target.password.data(), m_target.password.size());
        m_target.password.clear();
    }
    // The gates close ahead of the link, so frames the reader thread still has in hand are not
    // passed to the caller.
    for (auto& [handle, stream] : streams)
        stream->gate.close();
    std::shared_ptr<Playback> playback;
    {
        std::lock_guard lock(m_mutex);
        playback.swap(m_playback);
    }
    if (playback)
        playback->gate.close();
    if (m_files)
        m_files->shutdown();
    if (link)
        link->close();
}

void LoginSession::setCameraEventCallback(TVX_NET_EVENT_CALLBACK callback, void* user)
{
    if (m_events)
        m_events->setCameraCallback(callback, user);
}

void LoginSession::setRecorderEventCallback(TVX_NVR_EVENT_CALLBACK callback, void* user)
{
    if (m_events)
        m_events->setRecorderCallback(callback, user);
}

std::shared_ptr<DeviceLink> LoginSession::currentLink()
{
    std::lock_guard lock(m_mutex);
    return m_link;
}

// Used by login() and relogin() alike. An opener given to the constructor replaces the whole
// connection step, including the use of the configured time-outs.
LoginResult LoginSession::openLink(DeviceLink& link, const LoginTarget& target)
{
    if (m_opener)
        return m_opener(link, target, m_settings);
    return link.open(target.address, target.port, target.user, target.password, target.events,
        m_settings.connectTimeout, m_settings.requestTimeout);
}

int LoginSession::request(wire::Operation op, const std::vector<uint8_t>& arguments, DeviceLink::Reply& reply)
{
    // The copy keeps this link alive while the call waits, even if relogin() puts another in its
    // place. A request under way is not carried over to the new link.
    auto link = currentLink();
    if (!link || !link->isUp())
        return NET_RET_DEVICE_OFFLINE;
    return link->request(op, arguments, reply, m_settings.requestTimeout);
}

// The caller's handle doubles as the stream id on the wire, and linkFrame() finds the stream by
// it. Because the handle stays the same, a stream reopened after a new login goes on with its old
// callback.
int LoginSession::sendOpenStream(const std::shared_ptr<DeviceLink>& link, const Stream& stream)
{
    wire::WireWriter w;
    w.u32(uint32_t(stream.handle));
    w.u32(uint32_t(stream.channel));
    w.u32(uint32_t(stream.streamType));
    DeviceLink::Reply reply;
    return link->request(wire::Operation::RealPlay, w.bytes(), reply, m_settings.requestTimeout);
}

// Registers the stream, then asks the device with m_mutex released, since frames that arrive
// before the reply need that mutex in linkFrame(). On a refusal the entry is removed and the gate
// closed, so a frame that had already found the stream is not delivered later.
int LoginSession::openStream(
    TVX_HANDLE streamHandle, int channel, int streamType, TVX_REALDATA_CALLBACK callback, void* user)
{
    if (streamType != NET_STREAM_MAIN && streamType != NET_STREAM_SUB)
        return NET_RET_PARAMETER_ERROR;
    // With 8 channels, 0 to 7 pass and 8 is refused.
    if (channel < 0 || uint32_t(channel) >= m_channelCount)
        return NET_RET_PARAMETER_ERROR;
    auto stream = std::make_shared<Stream>();
    stream->handle = streamHandle;
    stream->channel = channel;
    stream->streamType = streamType;
    stream->callback = callback;
    stream->user = user;
    std::shared_ptr<DeviceLink> link;
    {
        std::lock_guard lock(m_mutex);
        // A camera login carries one stream; a recorder login one per channel.
        if (!m_target.recorder && !m_streams.empty())
            return NET_RET_FAILED;
        for (const auto& [h, s] : m_streams) {
            // The channel alone decides, so the main and the sub stream of one channel cannot be
            // open together.
            if (s->channel == channel)
                return NET_RET_FAILED;
        }
        if (!m_link || !m_link->isUp())
            return NET_RET_DEVICE_OFFLINE;
        link = m_link;
        // Registered before the request, so the first frame (an IDR) is not lost.
        m_streams[streamHandle] = stream;
    }
    const int code = sendOpenStream(link, *stream);
    if (code != NET_RET_SUCCESS) {
        std::lock_guard lock(m_mutex);
        m_streams.erase(streamHandle);
        stream->gate.close();
    }
    return code;
}

bool LoginSession::closeStream(TVX_HANDLE streamHandle)
{
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard lock(m_mutex);
        // A negative handle stands for the first stream in the map, the one with the lowest
        // handle.
        auto it = streamHandle < 0 ? m_streams.begin() : m_streams.find(streamHandle);
        if (it == m_streams.end())
            return false;
        stream = it->second;
        m_streams.erase(it);
    }
    // The entry is gone already, so no new frame finds the stream. relogin(), which may still hold
    // it in its own list, notices the closed gate.
    stream->gate.close();
    // The device's answer is not needed: nothing of the stream reaches the caller any more.
    wire::WireWriter w;
    w.u32(uint32_t(stream->handle));
    if (auto link = currentLink())
        link->post(wire::Operation::StopRealPlay, w.bytes());
    return true;
}

size_t LoginSession::streamCount()
{
    std::lock_guard lock(m_mutex);
    return m_streams.size();
}

int LoginSession::setTalk(bool open)
{
    DeviceLink::Reply reply;
    const int code = request(open ? wire::Operation::OpenTalk : wire::Operation::CloseTalk, {}, reply);
    // The flag follows the device's answer only: after a failed close, talk still counts as open,
    // and relogin() would open it again.
    if (code == NET_RET_SUCCESS) {
        std::lock_guard lock(m_mutex);
        m_talkOpen = open;
    }
    return code;
}

int LoginSession::talk(const char* pcm, int length)
{
    if (!pcm || length <= 0 || size_t(length) > kMaxTalkBlock)
        return NET_RET_PARAMETER_ERROR;
    {
        std::lock_guard lock(m_mutex);
        // Refused here without asking the device when talk was not opened.
        if (!m_talkOpen)
            return NET_RET_FAILED;
    }
    wire::WireWriter w;
    w.blob(pcm, size_t(length));
    DeviceLink::Reply reply;
    return request(wire::Operation::Talk, w.bytes(), reply);
}

// The result has two sources: a link or status code if the request failed, otherwise the number
// the device put in its reply. That reply must be exactly one 32-bit value; anything shorter or
// longer gives PTZ_PRESET_FAILED.
int LoginSession::ptz(int channel, const PTZCommand& command)
{
    if (channel < 0 || uint32_t(channel) >= m_channelCount)
        return NET_RET_PARAMETER_ERROR;
    wire::WireWriter w;
    w.u32(uint32_t(channel));
    w.i32(command.cmd);
    w.i32(command.param1);
    w.i32(command.param2);
    w.i32(command.param3);
    w.i32(command.param4);
    w.text(boundedText(command.name, wire::kMaxNameLength));
    DeviceLink::Reply reply;
    const int code = request(wire::Operation::Ptz, w.bytes(), reply);
    if (code != NET_RET_SUCCESS)
        return code;
    wire::WireReader r(reply.payload.data(), reply.payload.size());
    const int32_t result = r.i32();
    return r.ok() && r.atEnd() ? result : PTZ_PRESET_FAILED;
}

bool LoginSession::modifyLogin(const char* user, const char* password, char* reply, int replyLength)
{
    if (!user || !password)
        return false;
    // One byte more than the limit is looked at, which tells a name of exactly the longest length
    // from one that is too long. An empty password is allowed, an empty user name is not.
    const size_t userLength = strnlen(user, wire::kMaxNameLength + 1);
    const size_t passwordLength = strnlen(password, wire::kMaxNameLength + 1);
    if (userLength == 0 || userLength > wire::kMaxNameLength || passwordLength > wire::kMaxNameLength)
        return false;
    auto link = currentLink();
    if (!link || !link->isUp())
        return false;
    // The zero byte separates the two: "admin" and "pw1" become 5 + 1 + 3 = 9 bytes. Neither part
    // can contain a zero, as strnlen stopped at the first one.
    std::string plain(user, userLength);
    plain.push_back('\0');
    plain.append(password, passwordLength);
    wire::WireWriter w;
    // Sealed with the key of the link that also carries the request; a link from a later login has
    // its own key.
    const auto sealed = wire::LoginProof::seal(link->sessionKey(), plain);
    sodium_memzero(plain.data(), plain.size());
    w.blob(sealed.data(), sealed.size());
    DeviceLink::Reply answer;
    if (link->request(wire::Operation::ModifyLogin, w.bytes(), answer, m_settings.requestTimeout)
        != NET_RET_SUCCESS)
        return false;
    {
        // The device took the new account: later automatic re-logins use it,
        // whatever becomes of the reply text.
        std::lock_guard lock(m_mutex);
        sodium_memzero(m_target.password.data(), m_target.password.size());
        m_target.user.assign(user, userLength);
        m_target.password.assign(password, passwordLength);
    }
    wire::WireReader r(answer.payload.data(), answer.payload.size());
    const std::string_view text = r.blob(wire::kMaxBlob);
    if (!r.ok())
        return false;
    // A buffer of 64 takes up to 63 characters. For a longer text the call returns false although
    // the account has changed by then. Without a buffer the text is dropped.
    if (reply && replyLength > 0) {
        if (text.size() >= size_t(replyLength))
            return false;
        std::memcpy(reply, text.data(), text.size());
        reply[text.size()] = '\0';
    }
    return true;
}

bool LoginSession::upgradeCamera(const NetConfigParam* param)
{
    // The device cannot read this computer's disk: the file itself goes, in pieces.
    if (!param || !param->slot[0])
        return false;
    // currentLink() may be null, which sendFirmwareFile() turns into false. The transfer stays on
    // this one link: if it is lost midway the upgrade fails and does not go on after a new login.
    // The last step alone may block the caller for ten minutes.
    return sendFirmwareFile(currentLink(), wire::Operation::UpgradeFirmware, {},
        static_cast<const char*>(param->slot[0]), m_settings.requestTimeout,
        std::chrono::duration_cast<std::chrono::milliseconds>(kCameraUpgradeWait));
}

bool LoginSession::importCameraConfig(const NetConfigParam* param)
{
    // As with an upgrade, the camera gets the file itself, not this computer's path.
    std::vector<uint8_t> bytes;
    if (!param || !param->slot[0]
        || !readSmallFile(static_cast<const char*>(param->slot[0]), wire::kMaxConfigFile, bytes))
        return false;
    auto link = currentLink();
    if (!link || !link->isUp())
        return false;
    // The whole file travels in a single blob, which is why readSmallFile() limits it to
    // kMaxConfigFile. An empty file was refused there too.
    wire::WireWriter w;
    w.blob(bytes.data(), bytes.size());
    DeviceLink::Reply reply;
    return link->request(wire::Operation::ImportConfig, w.bytes(), reply, m_settings.requestTimeout)
        == NET_RET_SUCCESS;
}

// Looks up the slots the code uses, sends one blob for each and expects one answer for each in the
// same order. Slots marked as sealed are encrypted on the way out and opened on the way back. The
// caller's slots are written only after the whole reply has been checked.
bool LoginSession::cameraConfig(bool write, int code, void* param)
{
    // Handled ahead of the shape lookup, because slot 0 holds the path of a local file here and
    // the file's content is what has to be sent.
    if (write && code == NET_CFG_UPGRADE)
        return upgradeCamera(static_cast<NetConfigParam*>(param));
    if (write && code == NET_CFG_IMPORT_CONFIG)
        return importCameraConfig(static_cast<NetConfigParam*>(param));
    const auto shape = wire::ConfigShapes::camera(code);
    if (!shape || !(write ? shape->writable : shape->readable))
        return false;
    const auto& shapes = write ? shape->writeSlots : shape->readSlots;
    std::vector<FlatSlot> slots;
    if (!flattenCameraSlots(shapes, static_cast<NetConfigParam*>(param), slots))
        return false;
    // Sealing and the request use one link: its key is the one the device agreed.
    auto link = currentLink();
    if (!link || !link->isUp())
        return false;
    wire::WireWriter w;
    w.u32(uint32_t(code));
    w.u8(write ? 1 : 0);
    // Counts the flattened entries, not the caller's slots: a nested block makes two.
    w.u8(uint8_t(slots.size()));
    for (const auto& s : slots) {
        if (s.sealed) {
            const auto sealed = wire::LoginProof::seal(
                link->sessionKey(), std::string_view(static_cast<const char*>(s.pointer), s.size));
            w.blob(sealed.data(), sealed.size());
        } else {
            w.blob(s.pointer, s.size);
        }
    }
    DeviceLink::Reply reply;
    const int status = link->request(write ? wire::Operation::SetConfig : wire::Operation::GetConfig,
        w.bytes(), reply, m_settings.requestTimeout);
    if (status != NET_RET_SUCCESS) {
        // The device information's second slot takes the result code the camera refused with.
        auto* block = static_cast<NetConfigParam*>(param);
        // Only a refused read fills this slot, and only with codes from 1 to NET_RET_LOCKED, so a
        // negative status is not stored.
        if (!write && code == NET_CFG_DEV_INFO && block->slot[1] && status > 0 && status <= NET_RET_LOCKED) {
            const int32_t refused = status;
            std::memcpy(block->slot[1], &refused, sizeof refused);
        }
        return false;
    }
    wire::WireReader r(reply.payload.data(), reply.payload.size());
    const uint8_t count = r.u8();
    // Answers are matched to slots by position alone, so a different count makes the reply
    // useless.
    if (!r.ok() || count != slots.size())
        return false;
    std::vector<std::string_view> answers;
    // Given its full size now: `answers` will point into these strings, and a vector that grew
    // could move them.
    std::vector<std::string> opened(slots.size());
    for (const auto& s : slots) {
        // An answer may be shorter than its slot, never longer.
        const size_t limit = s.frame ? wire::kMaxSdFrame : s.writeBack ? s.size : 0;
        // A sealed slot of 200 bytes may be answered with 200 plus the sealing overhead. A slot
        // that is not written back has a limit of 0, so only an empty answer passes.
        answers.push_back(r.blob(s.sealed ? limit + wire::LoginProof::kSealOverhead : limit));
    }
    if (!r.ok() || !r.atEnd())
        return false;
    const auto wipe = [&] {
        for (auto& o : opened)
            sodium_memzero(o.data(), o.size());
    };
    // A pass of its own before the copying below: if the last sealed answer is bad, none of the
    // caller's slots has been touched yet.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].sealed)
            continue;
        // A sealed answer that does not open, or opens to more than its slot, is refused whole.
        auto plain = wire::LoginProof::open(link->sessionKey(), answers[i]);
        if (plain)
            opened[i] = std::move(*plain);
        if (!plain || opened[i].size() > slots[i].size) {
            wipe();
            return false;
        }
        answers[i] = opened[i];
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        // An empty answer leaves an ordinary slot as the caller filled it, whereas a frame slot is
        // always set, if need be to a frame of length 0.
        if (slots[i].frame) {
            keepFrame(code, answers[i], static_cast<SdPlayFrame**>(slots[i].pointer));
        } else if (slots[i].writeBack && slots[i].pointer && !answers[i].empty()) {
            std::memcpy(slots[i].pointer, answers[i].data(), answers[i].size());
            if (slots[i].text) {
                auto* text = static_cast<char*>(slots[i].pointer);
                // In a slot of 100 bytes, an answer of 20 gets its terminator at index 20. One of
                // 100 loses its last byte to it at index 99.
                text[std::min<size_t>(answers[i].size(), slots[i].size - 1)] = '\0';
            }
        }
    }
    wipe();
    return true;
}

// Builds the header and the data in a buffer this object owns and gives the caller a pointer into
// it. The caller must not free it and must have finished with it before the next call of the same
// kind, which refills the buffer, or before the login is destroyed.
void LoginSession::keepFrame(int code, std::string_view data, SdPlayFrame** out)
{
    std::lock_guard lock(m_mutex);
    // One frame of each kind is kept until the next call of that kind.
    auto& buffer = code == NET_CFG_SD_AUDIO_FRAME ? m_sdAudio : m_sdVideo;
    buffer.assign(SD_PLAY_FRAME_DATA_OFFSET + data.size(), 0);
    SdPlayFrame header {};
    header.length = int32_t(data.size());
    std::memcpy(buffer.data(), &header, sizeof header);
    std::memcpy(buffer.data() + SD_PLAY_FRAME_DATA_OFFSET, data.data(), data.size());
    *out = reinterpret_cast<SdPlayFrame*>(buffer.data());
}

bool LoginSession::upgradeRecorder(int code, const NvrConfigParam* param)
{
    // As with a camera, the recorder gets the file itself, in pieces, not this computer's path.
    if (!param || !param->in)
        return false;
    const char* path = static_cast<const char*>(param->in);
    // The path is a fixed-width field, so it must end within NVR_CFG_PATH_LEN bytes before it is
    // used as a C string.
    if (strnlen(path, NVR_CFG_PATH_LEN) >= NVR_CFG_PATH_LEN)
        return false;
    wire::WireWriter which;
    // Goes in the Begin message ahead of the file size and tells the recorder whether this is an
    // upgrade or a patch.
    which.u32(uint32_t(code));
    return sendFirmwareFile(currentLink(), wire::Operation::RecorderFirmware, which.bytes(), path,
        m_settings.requestTimeout, std::chrono::duration_cast<std::chrono::milliseconds>(kCameraUpgradeWait));
}

// Sends one input record or text and gets one text back, unlike the camera's several slots. The
// input's size comes from the code's shape, the room for the answer from the caller. If the shape
// is sealed, both directions are encrypted.
bool LoginSession::recorderConfig(bool write, int code, void* param)
{
    if (write && (code == NVR_CFG_UPGRADE || code == NVR_CFG_PATCH_INSTALL))
        return upgradeRecorder(code, static_cast<NvrConfigParam*>(param));
    const auto shape = wire::ConfigShapes::recorder(code);
    if (!shape || !(write ? shape->writable : shape->readable) || !param)
        return false;
    auto* p = static_cast<NvrConfigParam*>(param);
    const int32_t inSize = write ? shape->writeInput : shape->readInput;
    size_t sendSize = 0;
    if (inSize > 0) {
        if (!p->in)
            return false;
        if (write && shape->writeInputIsText) {
            // Only the characters are sent, without the terminator, and the text must end within
            // the field: 255 characters fit a field of 256, but 256 do not.
            sendSize = strnlen(static_cast<const char*>(p->in), size_t(inSize));
            if (sendSize >= size_t(inSize))
                return false;
        } else {
            sendSize = size_t(inSize);
        }
    }
    // A length without a buffer is a caller's mistake and is refused; a length of 0 means that no
    // answer is wanted.
    if (p->outLen < 0 || (p->outLen > 0 && !p->out))
        return false;
    const uint32_t outLen = p->out ? uint32_t(std::min<int32_t>(p->outLen, int32_t(wire::kMaxBlob))) : 0;
    // Sealing and the request use one link: its key is the one the device agreed.
    auto link = currentLink();
    if (!link || !link->isUp())
        return false;
    wire::WireWriter w;
    w.u32(uint32_t(code));
    w.u8(write ? 1 : 0);
    if (shape->sealed && sendSize > 0) {
        const auto sealed = wire::LoginProof::seal(
            link->sessionKey(), std::string_view(static_cast<const char*>(p->in), sendSize));
        w.blob(sealed.data(), sealed.size());
    } else {
        w.blob(p->in, sendSize);
    }
    w.u32(outLen);
    DeviceLink::Reply reply;
    if (link->request(write ? wire::Operation::SetConfig : wire::Operation::GetConfig, w.bytes(), reply,
            m_settings.requestTimeout)
        != NET_RET_SUCCESS)
        return false;
    wire::WireReader r(reply.payload.data(), reply.payload.size());
    // The limit is the protocol's, not the caller's: a longer answer than the caller has room for
    // is read in full and then refused below.
    std::string_view text = r.blob(wire::kMaxBlob + (shape->sealed ? wire::LoginProof::kSealOverhead : 0));
    if (!r.ok() || !r.atEnd())
        return false;
    std::string opened;
    if (shape->sealed) {
        auto plain = wire::LoginProof::open(link->sessionKey(), text);
        if (!plain)
            return false;
        opened = std::move(*plain);
        // `text` now points into `opened`, which therefore has to stay unchanged until the copy is
        // made.
        text = opened;
    }
    bool fits = true;
    // A buffer of 64 takes at most 63 bytes and the terminator. With 64 or more the buffer is left
    // as it was and the call fails. Without a buffer the answer is dropped and the call succeeds.
    if (outLen > 0) {
        // A reply that does not fit with its terminator is not cut short.
        fits = text.size() < outLen;
        if (fits) {
            std::memcpy(p->out, text.data(), text.size());
            p->out[text.size()] = '\0';
        }
    }
    sodium_memzero(opened.data(), opened.size());
    return fits;
}

int LoginSession::discovery(SearchNode* nodes, int capacity)
{
    if (!nodes || capacity <= 0)
        return 0;
    // A capacity of 1000 asks for 256 nodes, and the same number limits what is read from the
    // reply.
    const int wanted = std::min(capacity, kMaxDiscoveryNodes);
    wire::WireWriter w;
    w.u32(uint32_t(wanted));
    DeviceLink::Reply reply;
    if (request(wire::Operation::Discovery, w.bytes(), reply) != NET_RET_SUCCESS)
        return 0;
    wire::WireReader r(reply.payload.data(), reply.payload.size());
    uint32_t count = 0;
    const bool read
        = wire::readRecords<SearchNode>(r, uint32_t(wanted), count, [&](uint32_t i, SearchNode& node) {
              wire::endTexts(node.mac, node.name, node.uid);
              // Nodes are stored while the reply is still being read, so after a result of 0 the
              // array may hold some that do not count.
              nodes[i] = node;
              return true;
          });
    return read ? int(count) : 0;
}

bool LoginSession::devInfo(tagNvrDevInfo* info)
{
    if (!info)
        return false;
    DeviceLink::Reply reply;
    // The payload is copied as raw bytes over the structure, so its size has to match exactly.
    if (request(wire::Operation::GetDevInfo, {}, reply) != NET_RET_SUCCESS
        || reply.payload.size() != sizeof(tagNvrDevInfo))
        return false;
    std::memcpy(info, reply.payload.data(), sizeof *info);
    // Callers read these as texts: each ends within its field.
    wire::endTexts(info->model, info->version, info->firmware, info->patch);
    return true;
}

bool LoginSession::linkEvent(uint32_t type, const uint8_t* payload, size_t length)
{
    // Returning false ends the link: an event that cannot fit the caller's record breaks the
    // protocol.
    if (length > EventDispatcher::payloadCapacity(m_target.recorder))
        return false;
    if (m_events)
        m_events->push(type, payload, length);
    return true;
}

// Runs on the link's reader thread. The stream is looked up under m_mutex, but the callback runs
// without it, as it may call closeStream(), which takes the same mutex. The shared pointer keeps
// the stream alive if it is closed in the meantime. Frames for an unknown id are dropped without
// ending the link.
void LoginSession::linkFrame(
    uint32_t streamId, int frameType, double timeStamp, const uint8_t* data, size_t length)
{
    // The callback takes the length as an int, which a larger value would overflow.
    if (length > size_t(INT32_MAX))
        return;
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_streams.find(TVX_HANDLE(streamId));
        if (it == m_streams.end())
            return;
        stream = it->second;
    }
    stream->gate.run([&] {
        if (stream->callback)
            stream->callback(
                stream->handle, frameType, const_cast<uint8_t*>(data), int(length), stream->user, timeStamp);
    });
}

void LoginSession::reportOffline()
{
    if (!m_events)
        return;
    if (m_target.recorder) {
        // Every channel without a camera: the gateway marks them all disconnected.
        ConnectConfigList list {};
        for (int i = 0; i < NVR_MAX_CHANNEL; ++i)
            list.config[i].channel = i;
        // All entries are numbered but only the first m_channelCount count: with 4 channels, 0 to
        // 3 are valid.
        list.count = int32_t(m_channelCount);
        m_events->push(NVR_EVENT_CHANNEL_STATE, reinterpret_cast<const uint8_t*>(&list), sizeof list);
    } else {
        m_events->push(NETSTATE_CONNECTERROR_EVENT_CHG, nullptr, 0);
    }
}

// Tells the downloads, then the playback, and only then takes m_reconnectMutex. The caller's end
// event may shut this login down, and shutdown() needs that mutex itself.
void LoginSession::linkLost()
{
    // The caller's end event may end this login (and another thread then release it): the
    // login stays until this function has left it.
    const auto self = weak_from_this().lock();
    if (m_files)
        m_files->linkLost();
    // The recorder forgets a playback with the connection: the caller hears of its end.
    if (auto playback = currentPlayback(0))
        playback->gate.run([&] {
            if (playback->eventCallback)
                playback->eventCallback(playback->handle, NVR_PB_EVENT_END, playback->user);
        });
    // Held from the check to the creation of the thread. shutdown() sets its flag under the same
    // mutex, so it either finds the thread and joins it or prevents it from being made.
    std::lock_guard lock(m_reconnectMutex);
    if (m_stopping)
        return;
    reportOffline();
    m_lost = true;
    m_reconnectChanged.notify_all();
    // Made on the first loss: a login whose device stays up needs no such thread.
    if (!m_reconnect.joinable())
        m_reconnect = std::thread([this] { reconnectLoop(); });
}

// Sleeps until a loss, waits the interval and then tries to log in, again and again until it
// succeeds. Each attempt, including the first, comes a full interval after its cause, so a device
// that refuses at once is not flooded with logins.
void LoginSession::reconnectLoop()
{
    std::unique_lock lock(m_reconnectMutex);
    for (;;) {
        m_reconnectChanged.wait(lock, [&] { return m_lost || m_stopping; });
        if (m_stopping)
            return;
        // This wait ends early only for a shutdown, which therefore need not sit out the interval.
        if (m_reconnectChanged.wait_for(lock, m_settings.reconnectInterval, [&] { return m_stopping; }))
            return;
        // Cleared before the attempt, not after it: if the new link is lost while relogin() is
        // still busy, linkLost() sets the flag again and the loop sees it.
        m_lost = false;
        // Released during the attempt, because linkLost() and shutdown() need the mutex and a
        // login can take long.
        lock.unlock();
        const bool back = relogin();
        lock.lock();
        if (!back)
            m_lost = true;
    }
}

// Opens a new link, makes it the current one and then restores on it what the old one carried.
// Returns false if the login fails or a device of the other kind answers; the old link, streams
// and talk flag then stay as they were for the next attempt.
bool LoginSession::relogin()
{
    LoginTarget target;
    {
        std::lock_guard lock(m_mutex);
        // A copy, so that the slow login runs without the lock. It holds the latest account,
        // including one set by modifyLogin(), and its password is wiped right after use.
        target = m_target;
    }
    auto link = std::make_shared<DeviceLink>();
    link->setListener(this);
    const LoginResult r = openLink(*link, target);
    sodium_memzero(target.password.data(), target.password.size());
    if (r.code != NET_RET_SUCCESS || (r.kind == wire::DeviceKind::Recorder) != m_target.recorder) {
        link->close();
        return false;
    }
    std::shared_ptr<DeviceLink> old;
    std::vector<std::shared_ptr<Stream>> streams;
    bool talkOpen = false;
    {
        // The link is swapped and the streams are listed under one lock. A stream added before
        // this moment is reopened below, and one added later already uses the new link.
        std::lock_guard lock(m_mutex);
        old = m_link;
        m_link = link;
        for (const auto& [h, s] : m_streams)
            streams.push_back(s);
        talkOpen = m_talkOpen;
    }
    // Closed outside m_mutex, since close() waits for the old reader thread, which may itself be
    // waiting for that mutex in linkFrame().
    if (old)
        old->close();
    for (const auto& s : streams) {
        // A stream stopped while it was being reopened must not stay open on the device.
        if (sendOpenStream(link, *s) == NET_RET_SUCCESS && !s->gate.isOpen()) {
            wire::WireWriter w;
            w.u32(uint32_t(s->handle));
            link->post(wire::Operation::StopRealPlay, w.bytes());
        }
    }
    if (talkOpen) {
        DeviceLink::Reply reply;
        link->request(wire::Operation::OpenTalk, {}, reply, m_settings.requestTimeout);
    }
    // Only a camera login is told of the return in this way.
    if (m_events && !m_target.recorder)
        m_events->push(NETSTATE_RECONNECTRESULT, nullptr, 0);
    return true;
}

// An id of 0 stands for whatever playback is running, which linkLost() uses. The returned pointer
// keeps the playback alive after the lock is released.
std::shared_ptr<LoginSession::Playback> LoginSession::currentPlayback(uint32_t playbackId)
{
    std::lock_guard lock(m_mutex);
    if (!m_playback || (playbackId != 0 && uint32_t(m_playback->handle) != playbackId))
        return nullptr;
    return m_playback;
}

int LoginSession::startPlayback(TVX_HANDLE playbackHandle, const PlaybackParam& param,
    TVX_PLAYBACK_DATA_CALLBACK dataCallback, TVX_PLAYBACK_EVENT_CALLBACK eventCallback, void* user)
{
    // A mask with bit 31 set is below 0 and names no channel a recorder has.
    const uint32_t channels = m_channelCount >= 32 ? 0xffffffffu : ((1u << m_channelCount) - 1);
    // With 8 channels the allowed bits are (1 << 8) - 1 = 0xFF, so a mask of 0x100 is refused.
    // From 32 channels on, all bits are allowed without a shift, which would be undefined at that
    // width. The end must lie after the start.
    if (!m_target.recorder || param.channelMask <= 0 || (uint32_t(param.channelMask) & ~channels)
        || param.start < 0 || param.end <= param.start)
        return NET_RET_PARAMETER_ERROR;
    auto playback = std::make_shared<Playback>();
    playback->handle = playbackHandle;
    playback->dataCallback = dataCallback;
    playback->eventCallback = eventCallback;
    playback->user = user;
    std::shared_ptr<DeviceLink> link;
    {
        std::lock_guard lock(m_mutex);
        if (m_playback)
            return NET_RET_FAILED;
        if (!m_link || !m_link->isUp())
            return NET_RET_DEVICE_OFFLINE;
        link = m_link;
        // Registered first, so the first frames are not lost.
        m_playback = playback;
    }
    wire::WireWriter w;
    w.u32(uint32_t(playbackHandle));
    w.u32(uint32_t(param.channelMask));
    w.u32(uint32_t(param.start));
    w.u32(uint32_t(param.end));
    DeviceLink::Reply reply;
    const int code
        = link->request(wire::Operation::StartPlayback, w.bytes(), reply, m_settings.requestTimeout);
    if (code != NET_RET_SUCCESS) {
        {
            std::lock_guard lock(m_mutex);
            // stopPlayback() may have removed this playback during the request, and another may
            // have taken its place; that one must not be cleared.
            if (m_playback == playback)
                m_playback.reset();
        }
        playback->gate.close();
    }
    return code;
}

bool LoginSession::playbackCommand(TVX_HANDLE playbackHandle, int command, int value)
{
    // A range check, which relies on the command codes lying between SEEK and BACKWARD. Without
    // the matching playback the recorder is not asked.
    if (command < NVR_PB_CMD_SEEK || command > NVR_PB_CMD_BACKWARD
        || !currentPlayback(uint32_t(playbackHandle)))
        return false;
    wire::WireWriter w;
    w.u32(uint32_t(playbackHandle));
    w.i32(command);
    w.i32(value);
    DeviceLink::Reply reply;
    return request(wire::Operation::PlaybackCommand, w.bytes(), reply) == NET_RET_SUCCESS;
}

bool LoginSession::stopPlayback(TVX_HANDLE playbackHandle)
{
    std::shared_ptr<Playback> playback;
    {
        std::lock_guard lock(m_mutex);
        if (!m_playback || m_playback->handle != playbackHandle)
            return false;
        // Taken out under the lock, so of two simultaneous stops only one goes on, and a new
        // playback may start from here.
        playback.swap(m_playback);
    }
    playback->gate.close();
    wire::WireWriter w;
    w.u32(uint32_t(playbackHandle));
    // Posted without waiting: with the gate closed, the recorder's answer makes no difference to
    // the caller.
    if (auto link = currentLink())
        link->post(wire::Operation::StopPlayback, w.bytes());
    return true;
}

void LoginSession::linkPlaybackFrame(
    uint32_t playbackId, int channel, int frameType, double timeStamp, const uint8_t* data, size_t length)
{
    if (length > size_t(INT32_MAX))
        return;
    auto playback = currentPlayback(playbackId);
    // An id of 0 from the device has to be refused here, because currentPlayback() would match it
    // to any playback.
    if (!playback || playbackId == 0)
        return;
    playback->gate.run([&] {
        if (playback->dataCallback)
            playback->dataCallback(playback->handle, channel, frameType, const_cast<uint8_t*>(data),
                int(length), playback->user, timeStamp);
    });
}

void LoginSession::linkPlaybackEvent(uint32_t playbackId, int event)
{
    auto playback = currentPlayback(playbackId);
    if (!playback || playbackId == 0)
        return;
    // The event only reaches the callback. The playback stays registered, even after an end event,
    // until stopPlayback() or shutdown() removes it.
    playback->gate.run([&] {
        if (playback->eventCallback)
            playback->eventCallback(playback->handle, event, playback->user);
    });
}

bool LoginSession::linkDownloadData(
    uint32_t downloadId, uint64_t offset, uint64_t total, const uint8_t* data, size_t length)
{
    // Without recorder files, as on a camera login, the piece is ignored and the link goes on.
    // Otherwise the result of downloadData() decides whether the link survives.
    return !m_files || m_files->downloadData(currentLink(), downloadId, offset, total, data, length);
}

void LoginSession::linkDownloadEnd(uint32_t downloadId, int status)
{
    if (m_files)
        m_files->downloadEnd(downloadId, status);
}

} // namespace kov::sdk
