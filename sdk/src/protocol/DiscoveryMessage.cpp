/*
 * Turns device search probes and answers into bytes and back, and parses the endpoint text. Each
 * message starts with an 8-byte magic and a request id; the id in an answer must equal the one the
 * client sent, which ties it to its probe. Encoder and decoder handle the fields in the same
 * order, so a change to one needs the same change in the other.
 */
#include "sdk/src/protocol/DiscoveryMessage.h"

#include "sdk/src/protocol/WireReader.h"
#include "sdk/src/protocol/WireWriter.h"

#include <cstring>

namespace kov::wire {

namespace {

    // Exactly eight characters without a terminator, so sizeof gives the bytes sent.
    constexpr char kProbeMagic[8] = { 'K', 'O', 'V', 'P', 'R', 'O', 'B', 'E' };
    constexpr char kAnswerMagic[8] = { 'K', 'O', 'V', 'F', 'O', 'U', 'N', 'D' };

    // Consumes the eight bytes, leaving the reader at the request id.
    bool hasMagic(WireReader& r, const char (&magic)[8])
    {
        char got[8] = {};
        return r.raw(got, sizeof got) && std::memcmp(got, magic, sizeof got) == 0;
    }

} // namespace

std::vector<uint8_t> DiscoveryMessage::encodeProbe(uint32_t requestId)
{
    WireWriter w;
    w.raw(kProbeMagic, sizeof kProbeMagic);
    w.u32(requestId);
    return w.bytes();
}

std::optional<uint32_t> DiscoveryMessage::decodeProbe(const uint8_t* data, size_t length)
{
    WireReader r(data, length);
    if (!hasMagic(r, kProbeMagic))
        return std::nullopt;
    const uint32_t id = r.u32();
    // Trailing bytes are refused as well as missing ones.
    if (!r.ok() || !r.atEnd())
        return std::nullopt;
    return id;
}

std::vector<uint8_t> DiscoveryMessage::encodeAnswer(
    uint32_t requestId, const std::vector<DiscoveredDevice>& devices)
{
    WireWriter w;
    w.raw(kAnswerMagic, sizeof kAnswerMagic);
    w.u32(requestId);
    // Devices beyond the first 256 are dropped, since decodeAnswer() rejects a larger count.
    const size_t count = devices.size() < kMaxDiscoveredDevices ? devices.size() : kMaxDiscoveredDevices;
    w.u32(uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        const auto& d = devices[i];
        // The texts are cut to the limits that decodeAnswer() reads with: 15, 23 and 35 bytes.
        w.text(d.mac.substr(0, 15));
        w.text(d.name.substr(0, 23));
        w.u32(d.ipv4);
        w.i32(d.deviceType);
        w.u16(d.mediaPort);
        w.u16(d.webPort);
        w.text(d.uid.substr(0, 35));
    }
    return w.bytes();
}

bool DiscoveryMessage::decodeAnswer(
    const uint8_t* data, size_t length, uint32_t requestId, std::vector<DiscoveredDevice>& devices)
{
    WireReader r(data, length);
    if (!hasMagic(r, kAnswerMagic) || r.u32() != requestId)
        return false;
    const uint32_t count = r.u32();
    if (!r.ok() || count > kMaxDiscoveredDevices)
        return false;
    // Collected aside first, so a malformed entry leaves the caller's list untouched.
    std::vector<DiscoveredDevice> found;
    for (uint32_t i = 0; i < count; ++i) {
        DiscoveredDevice d;
        d.mac = r.text(15);
        d.name = r.text(23);
        d.ipv4 = r.u32();
        d.deviceType = r.i32();
        d.mediaPort = r.u16();
        d.webPort = r.u16();
        d.uid = r.text(35);
        if (!r.ok())
            return false;
        found.push_back(std::move(d));
    }
    if (!r.atEnd())
        return false;
    // Appends, so answers from several responders can gather in one list.
    devices.insert(devices.end(), found.begin(), found.end());
    return true;
}

std::optional<Endpoint> parseEndpoint(const std::string& text)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size() || text.size() - colon > 6)
        return std::nullopt;
    unsigned long port = 0;
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        port = port * 10 + unsigned(text[i] - '0');
    }
    if (port == 0 || port > 65535)
        return std::nullopt;
    return Endpoint { text.substr(0, colon), uint16_t(port) };
}

} // namespace kov::wire
