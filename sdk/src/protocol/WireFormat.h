#pragma once

// The framed protocol between libTarvexNetSDK and the devices it talks to (the
// simulator here): constants, message types and operation codes. Every frame is
// a 16-byte little-endian header followed by its payload.

#include <cstddef>
#include <cstdint>

namespace kov::wire {

constexpr uint32_t kMagic = 0x3156474Bu; // "KGV1" on the wire
constexpr uint32_t kProtocolVersion = 1;
constexpr size_t kHeaderSize = 16;
// No message is larger: an IDR access unit of the main stream is far smaller.
constexpr uint32_t kMaxPayload = 4u * 1024u * 1024u;
constexpr size_t kNonceSize = 32;
constexpr size_t kProofSize = 32;
constexpr size_t kMaxNameLength = 127;
// Largest single blob inside a message (a configuration record, a reply text).
constexpr uint32_t kMaxBlob = 256u * 1024u;

enum class MessageType : uint16_t {
    Hello = 1, // device -> client: version, device kind, channel count, nonce
    Login = 2, // client -> device: user, client nonce, proof, event flag
    LoginReply = 3, // device -> client: result code
    Request = 10, // client -> device: operation and its arguments
    Reply = 11, // device -> client: status and the operation's answer
    Event = 20, // device -> client: event type and payload
    Frame = 21, // device -> client: stream id, frame type, time stamp, data
    PlaybackFrame = 22, // device -> client: playback id, channel, frame type, time stamp, data
    PlaybackEvent = 23, // device -> client: playback id, event
    DownloadData = 24, // device -> client: download id, offset, bytes
    DownloadEnd = 25, // device -> client: download id, status
    Bye = 30,
};

enum class Operation : uint16_t {
    ModifyLogin = 1, // sealed new user name and password
    RealPlay = 2, // channel, stream type -> stream id
    StopRealPlay = 3, // stream id
    OpenTalk = 4,
    CloseTalk = 5,
    Talk = 6, // PCM bytes
    Ptz = 7, // channel, five ints, name
    GetConfig = 8, // code, slots -> slots (camera) or in -> reply text (recorder)
    SetConfig = 9,
    Discovery = 10, // capacity -> search nodes
    GetDevInfo = 11, // -> device information record
    Ping = 12,
    SearchRecords = 13, // channel mask, start, end, kind mask -> record nodes
    StartPlayback = 14, // playback id, channel mask, start, end
    PlaybackCommand = 15, // playback id, command, value
    StopPlayback = 16, // playback id
    Download = 17, // download id, record -> total size; then DownloadData and DownloadEnd
    CancelDownload = 18, // download id
    GetIpcList = 19, // capacity -> camera list nodes
    UpgradeIpc = 20, // phase (begin: channel mask, size; data: bytes; end) -> after the upgrade
    ImportConfig = 21, // file bytes; the recorder restarts after its answer, a camera restores its records
    UpgradeFirmware = 22, // a camera's own: phase (begin: size; data: bytes; end) -> taken; it restarts
    // A recorder's own firmware (NVR_CFG_UPGRADE) or patch (NVR_CFG_PATCH_INSTALL): phase
    // (begin: the code, size; data: bytes; end) -> taken; it restarts.
    RecorderFirmware = 23,
};

// Bounds of the record, camera-list and transfer messages.
constexpr uint32_t kMaxRecordNodes = 4096;
constexpr uint32_t kMaxIpcListNodes = 256;
constexpr uint32_t kTransferChunk = 256u * 1024u; // a piece of an upload
constexpr uint32_t kDownloadChunk = 1024u * 1024u; // a piece of a download
constexpr uint32_t kMaxConfigFile = 2u * 1024u * 1024u;
constexpr uint64_t kMaxFirmwareFile = 256ull * 1024u * 1024u;

enum class UpgradePhase : uint8_t { Begin = 0, Data = 1, End = 2 };

// Status of a reply; the SDK's result codes travel as they are.
constexpr int32_t kStatusOk = 0;
constexpr int32_t kStatusFailed = 1;

enum class DeviceKind : uint8_t {
    Camera = 0,
    Recorder = 1,
};

// One message header as read from or written to the wire.
struct FrameHeader {
    MessageType type = MessageType::Bye;
    uint32_t sequence = 0;
    uint32_t length = 0;
};

// Encodes a header into exactly kHeaderSize bytes.
void encodeHeader(const FrameHeader& header, uint8_t* out);
// Parses and checks a header: magic, reserved field, known type, bounded length.
bool decodeHeader(const uint8_t* in, FrameHeader& header);

} // namespace kov::wire
