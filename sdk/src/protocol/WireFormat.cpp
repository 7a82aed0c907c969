#include "sdk/src/protocol/WireFormat.h"

namespace kov::wire {

namespace {

    void put32(uint8_t* p, uint32_t v)
    {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
        p[3] = uint8_t(v >> 24);
    }

    uint32_t get32(const uint8_t* p)
    {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    bool knownType(uint16_t t)
    {
        switch (static_cast<MessageType>(t)) {
        case MessageType::Hello:
        case MessageType::Login:
        case MessageType::LoginReply:
        case MessageType::Request:
        case MessageType::Reply:
        case MessageType::Event:
        case MessageType::Frame:
        case MessageType::PlaybackFrame:
        case MessageType::PlaybackEvent:
        case MessageType::DownloadData:
        case MessageType::DownloadEnd:
        case MessageType::Bye:
            return true;
        }
        return false;
    }

} // namespace

void encodeHeader(const FrameHeader& header, uint8_t* out)
{
    put32(out, kMagic);
    const auto type = static_cast<uint16_t>(header.type);
    out[4] = uint8_t(type);
    out[5] = uint8_t(type >> 8);
    out[6] = 0;
    out[7] = 0;
    put32(out + 8, header.sequence);
    put32(out + 12, header.length);
}

bool decodeHeader(const uint8_t* in, FrameHeader& header)
{
    if (get32(in) != kMagic)
        return false;
    const uint16_t type = uint16_t(in[4] | in[5] << 8);
    if (in[6] != 0 || in[7] != 0 || !knownType(type))
        return false;
    const uint32_t length = get32(in + 12);
    if (length > kMaxPayload)
        return false;
    header.type = static_cast<MessageType>(type);
    header.sequence = get32(in + 8);
    header.length = length;
    return true;
}

} // namespace kov::wire
