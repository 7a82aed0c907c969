/*
 * Turns a frame header into its 16 wire bytes and back: magic, type, a zero reserved word,
 * sequence and length, in the same order on both sides. Decoding fills the caller's header only
 * after its checks pass.
 */
#include "sdk/src/protocol/WireFormat.h"

#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"

namespace kov::wire {

namespace {

    // The enum has gaps, such as 4 to 9, so a range test would not do. A type left out here has
    // its frames refused by decodeHeader().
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
    bytes::ByteWriter w(out, kHeaderSize);
    w.u32(kMagic);
    w.u16(static_cast<uint16_t>(header.type));
    w.u16(0);
    w.u32(header.sequence);
    w.u32(header.length);
}

bool decodeHeader(const uint8_t* in, FrameHeader& header)
{
    bytes::ByteReader r(in, kHeaderSize);
    const uint32_t magic = r.u32();
    const uint16_t type = r.u16();
    const uint16_t reserved = r.u16();
    const uint32_t sequence = r.u32();
    const uint32_t length = r.u32();
    // A length of 4194304 still passes and 4194305 fails; WireSocket::receive() sizes its buffer
    // by this value.
    if (!r.ok() || magic != kMagic || reserved != 0 || !knownType(type) || length > kMaxPayload)
        return false;
    header.type = static_cast<MessageType>(type);
    header.sequence = sequence;
    header.length = length;
    return true;
}

} // namespace kov::wire
