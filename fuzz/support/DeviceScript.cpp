/*
 * Turns fuzz input into a device script and back again. Parsing takes any bytes, since the reader
 * gives zeros past the end. A script within the format's limits is unchanged after being written
 * and parsed.
 */
#include "fuzz/support/DeviceScript.h"

#include "fuzz/support/FuzzSupport.h"

#include <algorithm>

namespace kovfuzz {

DeviceScript parseDeviceScript(const uint8_t* data, size_t size)
{
    ByteReader in(data, size);
    DeviceScript script;
    const uint8_t mode = in.u8();
    script.recorder = mode & 1;
    script.events = mode & 2;
    script.rawGreeting = mode & 4;
    // Mode 0x1b, for example, is a recorder with events and (0x1b >> 3) + 1 = 4 channels.
    script.channels = script.recorder ? (mode >> 3) + 1 : 1;
    while (!in.atEnd()) {
        ScriptRecord record;
        // The modulo maps any byte to a real kind: with ten kinds, 23 becomes PlaybackFrame.
        record.kind = ScriptKind(in.u8() % uint8_t(ScriptKind::Count));
        const QByteArray payload = in.bytes(in.u16());
        record.payload.assign(payload.begin(), payload.end());
        script.records.push_back(std::move(record));
    }
    return script;
}

std::vector<uint8_t> writeDeviceScript(const DeviceScript& script)
{
    std::vector<uint8_t> out;
    out.push_back(uint8_t((script.recorder ? 1 : 0) | (script.events ? 2 : 0) | (script.rawGreeting ? 4 : 0)
        | (script.recorder ? (std::clamp(script.channels, 1, 32) - 1) << 3 : 0)));
    for (const ScriptRecord& record : script.records) {
        const size_t length = std::min<size_t>(record.payload.size(), 0xffff);
        out.push_back(uint8_t(record.kind));
        out.push_back(uint8_t(length & 0xff));
        out.push_back(uint8_t(length >> 8));
        out.insert(out.end(), record.payload.begin(), record.payload.begin() + std::ptrdiff_t(length));
    }
    return out;
}

} // namespace kovfuzz
