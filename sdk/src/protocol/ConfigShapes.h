#pragma once

// What each configuration code carries: for a camera code the slots of its
// pointer block (how many bytes each slot points to, for a read and for a
// write); for a recorder code the size of its input record. The library
// marshals parameter blocks by this table and the simulated devices check
// requests against it; a code missing from it is refused on both sides.
// Records that hold a password travel sealed with the login's session key, in
// the request and in the answer.

#include <cstdint>
#include <optional>
#include <vector>

namespace kov::wire {

enum class SlotKind : uint8_t {
    Fixed, // `size` bytes, read by the device and written back
    SizedBy, // a buffer whose size is the int in slot `sizeSlot` (at most kMaxBlob)
    Text, // a NUL-terminated path or text of at most `size` bytes, sent only
    Nested, // a second pointer block: slot 0 `size` bytes of query, slot 1 `nestedSize` bytes of answer
    Frame, // a pointer variable that receives a frame kept by the library (at most kMaxSdFrame bytes)
};

// Largest SD-card playback frame (a decoded picture) one answer carries.
constexpr uint32_t kMaxSdFrame = 3u * 1024u * 1024u;

struct SlotShape {
    SlotKind kind = SlotKind::Fixed;
    uint32_t size = 0;
    uint8_t sizeSlot = 0;
    uint32_t nestedSize = 0;
    bool sealed = false; // a record holding a password
};

struct CameraCodeShape {
    bool readable = false;
    bool writable = false;
    std::vector<SlotShape> readSlots;
    std::vector<SlotShape> writeSlots;
};

struct RecorderCodeShape {
    bool readable = false;
    bool writable = false;
    int32_t readInput = 0; // bytes of the input record of a read; 0 none
    int32_t writeInput = 0; // of a write; 0 none
    bool writeInputIsText = false; // a path, NUL-terminated within writeInput bytes
    bool sealed = false; // the input record and the reply hold a password
};

class ConfigShapes {
public:
    static std::optional<CameraCodeShape> camera(int code);
    static std::optional<RecorderCodeShape> recorder(int code);
    static std::vector<int> cameraCodes();
    static std::vector<int> recorderCodes();
};

} // namespace kov::wire
