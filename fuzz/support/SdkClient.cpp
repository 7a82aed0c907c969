/*
 * Plays the application's side of one device login over a socket that is already connected. The
 * constructor sorts the configuration codes, login() opens the session and sets its callbacks, and
 * perform() turns each call record into one session operation. The socket sits in a shared atomic:
 * whoever swaps it for -1, the link opener or finish(), takes charge of it. Data handed to the
 * callbacks is read in full, so that a sanitizer can see a wrong length.
 */
#include "fuzz/support/SdkClient.h"

#include "fuzz/support/FuzzSupport.h"

#include "sdk/src/protocol/ConfigShapes.h"

#include <QDir>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>

namespace kovfuzz {

namespace {

    using kov::sdk::LoginResult;
    using kov::sdk::LoginSession;
    using kov::sdk::LoginTarget;
    using kov::sdk::SdkSettings;

    // The values are kept apart so that no two kinds of handle coincide: a stream's is 100 plus
    // its channel, which is never 1 or 55.
    constexpr TVX_HANDLE kLoginHandle = 1;
    constexpr TVX_HANDLE kFirstStreamHandle = 100;
    constexpr TVX_HANDLE kPlaybackHandle = 55;

    // Where the callbacks put what they read, so that no read is optimised away.
    std::atomic<std::uint64_t> sink { 0 };

    // Reads each byte, so a length that reaches past its buffer is met here. The sum stays local
    // until the end to need just one atomic addition per call.
    void touch(const void* data, size_t length)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        std::uint64_t sum = 0;
        for (size_t i = 0; i < length; ++i)
            sum += bytes[i];
        sink += sum;
    }

    void onFrame(TVX_HANDLE, int, void* data, int length, void*, double)
    {
        // A negative length would turn into a huge size_t, so it counts as nothing to read.
        touch(data, length > 0 ? size_t(length) : 0);
    }
    void onPlaybackFrame(TVX_HANDLE, int, int, void* data, int length, void*, double)
    {
        touch(data, length > 0 ? size_t(length) : 0);
    }
    void onPlaybackEvent(TVX_HANDLE, int event, void*) { sink += std::uint64_t(event); }
    void onCameraEvent(TVX_HANDLE, NetEvent* event, void*) { touch(event, sizeof *event); }
    void onRecorderEvent(TVX_HANDLE, NvrEvent* event, void*) { touch(event, sizeof *event); }

    SdkSettings settings()
    {
        SdkSettings s;
        s.connectTimeout = std::chrono::milliseconds(2000);
        s.requestTimeout = std::chrono::milliseconds(2000);
        // A lost link is not logged in again within one input.
        s.reconnectInterval = std::chrono::hours(1);
        return s;
    }

    // Lets the session log in over the socket at hand instead of connecting to the target's
    // address. The lambda holds its own share of the descriptor, so the atomic lives as long as
    // the opener does.
    kov::sdk::LinkOpener openerOn(const std::shared_ptr<std::atomic<int>>& descriptor)
    {
        return [descriptor](kov::sdk::DeviceLink& link, const LoginTarget& target, const SdkSettings& s) {
            // The swap hands the socket out once. A later attempt finds -1 and is told that the
            // device is offline, and finish() no longer closes a socket that was given to the
            // link.
            const int socket = descriptor->exchange(-1);
            if (socket < 0) {
                LoginResult offline;
                offline.code = NET_RET_DEVICE_OFFLINE;
                return offline;
            }
            return link.openConnected(
                socket, target.user, target.password, target.events, s.connectTimeout, s.requestTimeout);
        };
    }

    LoginTarget target(bool recorder, bool events)
    {
        LoginTarget t;
        t.address = "127.0.0.1";
        t.user = "admin";
        t.events = events;
        t.recorder = recorder;
        return t;
    }

    // A camera parameter block with room for every slot of a code's shape.
    class CameraBlock {
    public:
        explicit CameraBlock(const std::vector<kov::wire::SlotShape>& shapes)
        {
            using kov::wire::SlotKind;
            m_buffers.reserve(shapes.size() + 1);
            for (size_t i = 0; i < shapes.size() && i < 4; ++i) {
                const auto& shape = shapes[i];
                switch (shape.kind) {
                case SlotKind::Fixed:
                    // At least four bytes, because the second loop may write a 32-bit room size
                    // into this slot.
                    param.slot[i] = buffer(std::max<size_t>(shape.size, 4));
                    break;
                case SlotKind::SizedBy:
                    param.slot[i] = buffer(kSizedRoom);
                    break;
                case SlotKind::Text: {
                    char* text = static_cast<char*>(buffer(shape.size + 1));
                    std::strncpy(text, "/tmp/kov-fuzz", shape.size);
                    // strncpy() leaves no terminator when the text fills the field, so the field's
                    // last byte is overwritten. A size of 8 gives "/tmp/ko"; a size of 0 gives an
                    // empty string in the one byte allocated.
                    text[shape.size ? shape.size - 1 : 0] = '\0';
                    param.slot[i] = text;
                    break;
                }
                case SlotKind::Nested:
                    m_nested.slot[0] = buffer(shape.size);
                    m_nested.slot[1] = buffer(shape.nestedSize);
                    // Points into this object, so a copied block would still refer to the
                    // original's nested parameters.
                    param.slot[i] = &m_nested;
                    break;
                case SlotKind::Frame:
                    param.slot[i] = &m_frame;
                    break;
                }
            }
            // A sized slot's room is the int in the slot it names.
            for (size_t i = 0; i < shapes.size() && i < 4; ++i) {
                const auto& shape = shapes[i];
                // This needs a second pass, because the slot holding the size may come after the
                // slot it describes. Only a Fixed slot is sure to have room for the four bytes.
                if (shape.kind == SlotKind::SizedBy && shape.sizeSlot < 4 && param.slot[shape.sizeSlot]
                    && shapes[shape.sizeSlot].kind == SlotKind::Fixed) {
                    const int32_t room = kSizedRoom;
                    std::memcpy(param.slot[shape.sizeSlot], &room, sizeof room);
                }
            }
        }

        NetConfigParam param {};

    private:
        static constexpr int32_t kSizedRoom = 4096;

        void* buffer(size_t size)
        {
            // One byte at least, since data() of an empty vector may be null and the slot would
            // then look unset.
            m_buffers.emplace_back(std::max<size_t>(size, 1), 0);
            return m_buffers.back().data();
        }

        // Own the memory behind the slots, so param must not be used once the block is gone. The
        // slots stay valid if the outer vector grows, because moving an inner vector keeps its
        // storage.
        std::vector<std::vector<uint8_t>> m_buffers;
        NetConfigParam m_nested {};
        SdPlayFrame* m_frame = nullptr;
    };

} // namespace

SdkClient::SdkClient(bool recorder, bool events, int fd, const QString& folder)
    : m_descriptor(std::make_shared<std::atomic<int>>(fd))
    , m_session(kLoginHandle, target(recorder, events), settings(), openerOn(m_descriptor))
    , m_recorder(recorder)
    , m_folder(folder)
{
    using kov::wire::ConfigShapes;
    // A code goes into both lists when it can be read and written. The lists hold only codes that
    // have a shape, which is why perform() uses the shape without testing it.
    for (const int code : recorder ? ConfigShapes::recorderCodes() : ConfigShapes::cameraCodes()) {
        bool readable = false;
        bool writable = false;
        if (recorder) {
            const auto shape = ConfigShapes::recorder(code);
            readable = shape && shape->readable;
            writable = shape && shape->writable;
        } else {
            const auto shape = ConfigShapes::camera(code);
            readable = shape && shape->readable;
            writable = shape && shape->writable;
        }
        if (readable)
            m_readableCodes.push_back(code);
        if (writable)
            m_writableCodes.push_back(code);
    }
}

// May follow an explicit finish(): the second swap gives -1, so the socket is not closed twice.
SdkClient::~SdkClient() { finish(); }

int SdkClient::login()
{
    const int code = m_session.login();
    if (code != NET_RET_SUCCESS)
        return code;
    // The callbacks are set only after a successful login; on failure the code is returned with
    // none of them set.
    if (m_recorder)
        m_session.setRecorderEventCallback(onRecorderEvent, nullptr);
    else
        m_session.setCameraEventCallback(onCameraEvent, nullptr);
    if (auto* files = m_session.files()) {
        QDir().mkpath(m_folder + QStringLiteral("/downloads"));
        files->setDownloadPath((m_folder + QStringLiteral("/downloads/")).toLocal8Bit().constData());
    }
    return code;
}

void SdkClient::finish()
{
    m_session.shutdown();
    // A login that never opened its link leaves the socket to be closed here.
    const int fd = m_descriptor->exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

// Builds the payload that perform() reads: the operation's byte, then its arguments in the order
// in which they are read.
std::vector<uint8_t> SdkClient::call(Operation op, std::initializer_list<uint8_t> arguments)
{
    std::vector<uint8_t> bytes { uint8_t(op) };
    bytes.insert(bytes.end(), arguments.begin(), arguments.end());
    return bytes;
}

void SdkClient::perform(const std::vector<uint8_t>& call)
{
    // Arguments missing from a short payload read as zero, so each operation can run with no
    // arguments at all.
    ByteReader in(call.data(), call.size());
    const auto op = Operation(in.u8() % OperationCount);
    // Kept at 1 or more because it serves as a divisor below, even when the session reports no
    // channels.
    const uint32_t channels = std::max<uint32_t>(m_session.channelCount(), 1);
    auto link = m_session.link();
    auto* files = m_session.files();
    switch (op) {
    case OpenStream: {
        // With 4 channels, the argument bytes 6 and 1 open the sub stream of channel 2 under
        // handle 102.
        const int channel = int(in.u8() % channels);
        m_session.openStream(kFirstStreamHandle + channel, channel,
            (in.u8() & 1) ? NET_STREAM_SUB : NET_STREAM_MAIN, onFrame, nullptr);
        break;
    }
    case CloseStream:
        m_session.closeStream(-1);
        break;
    case ReadConfig:
    case WriteConfig: {
        const bool write = op == WriteConfig;
        const std::vector<int>& codes = write ? m_writableCodes : m_readableCodes;
        if (codes.empty())
            break;
        // The modulo needs the empty check above it. In a list of 7 codes, for example, 300 picks
        // index 6.
        const int code = codes[in.u16() % codes.size()];
        if (m_recorder) {
            const auto shape = kov::wire::ConfigShapes::recorder(code);
            const int32_t inSize = write ? shape->writeInput : shape->readInput;
            std::vector<char> input(size_t(std::max(inSize, 1)), '\0');
            // Makes a non-empty text: the zero that ends it is the next byte, which exists only
            // for sizes above 1.
            if (inSize > 1)
                input[0] = 'x';
            std::vector<char> output(8192, '\0');
            // A code without input gets a null pointer, although the vector always holds a byte.
            NvrConfigParam param { inSize > 0 ? input.data() : nullptr, output.data(),
                int32_t(output.size()) };
            m_session.recorderConfig(write, code, &param);
        } else {
            const auto shape = kov::wire::ConfigShapes::camera(code);
            CameraBlock block(write ? shape->writeSlots : shape->readSlots);
            m_session.cameraConfig(write, code, &block.param);
        }
        break;
    }
    case SetTalk:
        m_session.setTalk(in.u8() & 1);
        break;
    case Talk: {
        QByteArray pcm = in.rest();
        // An empty payload is replaced by 320 bytes of sound, so that a bare Talk call still has
        // something to send.
        if (pcm.isEmpty())
            pcm = QByteArray(320, '\x10');
        m_session.talk(pcm.constData(), int(pcm.size()));
        break;
    }
    case Ptz: {
        PTZCommand command {};
        const int channel = int(in.u8() % channels);
        // The command and both parameters go through unreduced, so values outside the known
        // commands are tried too.
        command.cmd = in.u8();
        command.param1 = in.u8();
        command.param2 = in.u8();
        command.name = "preset";
        m_session.ptz(channel, command);
        break;
    }
    case ModifyLogin: {
        // The argument sets the room for the reply, from 1 to 256 bytes, so small buffers are
        // tried as well.
        std::vector<char> reply(size_t(in.u8()) + 1, '\0');
        m_session.modifyLogin("admin", "", reply.data(), int(reply.size()));
        break;
    }
    case Discovery: {
        // Between 1 and 8 nodes, and the same number is passed on as the room available.
        std::vector<SearchNode> nodes(size_t(in.u8() % 8) + 1);
        m_session.discovery(nodes.data(), int(nodes.size()));
        break;
    }
    case DevInfo: {
        tagNvrDevInfo info {};
        m_session.devInfo(&info);
        break;
    }
    case SearchRecords:
        if (files) {
            int count = 0;
            const int64_t now = int64_t(std::time(nullptr));
            // Shifting a 32-bit value by 32 is undefined, so 32 channels or more take the full
            // mask. Four channels give 0xf.
            const uint32_t mask = channels >= 32 ? 0xffffffffu : (1u << channels) - 1;
            if (files->searchRecords(link, mask, now - 3 * 3600, now, 0xff, count)) {
                NvrRecordNode node {};
                for (int i = 0; i < count; ++i)
                    files->recordNode(i, node);
            }
        }
        break;
    case Download:
        if (files) {
            NvrRecordNode node {};
            // Without a record from an earlier search, a made-up one of 4,096 bytes and 60 seconds
            // is asked for, so a download can be tried on its own.
            if (!files->recordNode(0, node)) {
                node.fileId = 1;
                node.size = 4096;
                node.start = 1700000000;
                node.end = 1700000060;
                node.type = 1;
            }
            files->download(link, node);
        }
        break;
    case CancelDownload:
        if (files)
            files->cancelDownload(link);
        break;
    case IpcList:
        if (files) {
            // Offers room for 1 to 16 entries; the variable is passed on along with the list.
            int size = int(in.u8() % 16) + 1;
            std::vector<IpcListNode> list(static_cast<size_t>(size));
            files->ipcList(link, list.data(), size);
        }
        break;
    case StartPlayback: {
        PlaybackParam param {};
        // Start and end come from one reading of the clock, so the range is exactly one hour long
        // and ended an hour ago.
        const int32_t now = int32_t(std::time(nullptr));
        param.channelMask = 1;
        param.start = now - 2 * 3600;
        param.end = now - 3600;
        m_session.startPlayback(kPlaybackHandle, param, onPlaybackFrame, onPlaybackEvent, nullptr);
        break;
    }
    case PlaybackCommand:
        m_session.playbackCommand(kPlaybackHandle, in.u8() % 6, int(in.u32()));
        break;
    case StopPlayback:
        m_session.stopPlayback(kPlaybackHandle);
        break;
    case ImportConfig:
        if (files) {
            const QString path = m_folder + QStringLiteral("/import.bin");
            QByteArray bytes = in.rest();
            if (bytes.isEmpty())
                bytes = "<config/>";
            // The import takes a path, so the payload goes through a file in the run's folder and
            // is skipped if it cannot be written in full.
            if (writeFile(path, bytes))
                files->importConfig(link, path.toLocal8Bit().constData());
        }
        break;
    case UpgradeIpc:
        if (files) {
            const QString path = m_folder + QStringLiteral("/firmware.bin");
            if (writeFile(path, QByteArray(100, '\x5a')))
                files->upgradeIpc(link, path.toLocal8Bit().constData(), 1);
        }
        break;
    // Not reachable after the modulo above; listed so that the switch names the enumeration's end
    // value too.
    case OperationCount:
        break;
    }
}

} // namespace kovfuzz
