#pragma once

// The SDK link target's input: how a hostile device behaves during one login.
//
//   byte 0   bit 0: a recorder (else a camera); bit 1: the login asks for
//            events; bit 2: the first two records are the greeting's and the
//            login answer's payloads (else both are well formed); bits 3..7:
//            the recorder's channels - 1
//   records  u8 kind, u16 length (little-endian), the payload
//
// A Call record makes the client perform one operation of SdkClient (payload:
// the operation and its arguments); the device then takes the client's next
// request, and the records that follow answer it, up to the next Call. A Reply
// record answers the request taken last (payload: the status, then the body);
// the others are the device's own messages, sent as they come, and Raw bytes
// go out as they stand, framing or not.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kovfuzz {

enum class ScriptKind : uint8_t {
    Reply,
    Event,
    Frame,
    PlaybackFrame,
    PlaybackEvent,
    DownloadData,
    DownloadEnd,
    Raw,
    Call,
    Message, // payload: a message type byte, then the message's payload
    Count
};

struct ScriptRecord {
    ScriptKind kind = ScriptKind::Raw;
    std::vector<uint8_t> payload;
};

struct DeviceScript {
    bool recorder = false;
    bool events = false;
    bool rawGreeting = false;
    int channels = 1; // a recorder's, 1..32
    std::vector<ScriptRecord> records;
};

DeviceScript parseDeviceScript(const uint8_t* data, size_t size);
std::vector<uint8_t> writeDeviceScript(const DeviceScript& script);

} // namespace kovfuzz
