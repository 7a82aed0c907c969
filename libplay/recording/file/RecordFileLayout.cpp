/*
 * Converts recording-file records between structs and their stored bytes one field at a time, and
 * trims or checks the values that need it. An encoder and its decoder name the fields in the same
 * order, and that order is the format, so a change on one side must be made on the other. Decoders
 * read all the fields first and test the cursor once at the end. They judge only the length:
 * version, entry count and block plausibility are left to the callers, with isWholeBlock for the
 * last.
 */
#include "libplay/recording/file/RecordFileLayout.h"

#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"

#include <algorithm>
#include <cstring>

using kov::bytes::ByteReader;
using kov::bytes::ByteWriter;

QByteArray RecordFileLayout::encodeHead(const RECORD_FILE_HEAD_INFO& head)
{
    // The struct can't be copied as one piece, because the compiler may pad it, for instance
    // behind the two one-byte fields.
    QByteArray out(kRecordFileHeadSize, '\0');
    ByteWriter w(out.data(), std::size_t(out.size()));
    w.i32(head.Ver);
    w.i32(head.Len);
    w.u8(static_cast<std::uint8_t>(head.RecordType));
    w.u8(static_cast<std::uint8_t>(head.EncodeType));
    w.i32(head.ChannelID);
    w.f64(head.StartTime);
    w.f64(head.EndTime);
    w.f64(head.fps);
    w.u32(head.SamplesPerSec);
    w.u32(head.BitsPerSample);
    w.u32(head.Channel);
    w.u32(head.UnUse1);
    w.u32(head.UnUse2);
    w.u32(head.UnUse3);
    w.u32(head.UnUse4);
    w.raw(head.IP.data(), head.IP.size());
    w.raw(head.ChannelName.data(), head.ChannelName.size());
    // The widths add up to 4 + 4 + 1 + 1 + 4 + 3 * 8 + 7 * 4 + 20 + 200 = 286; a field added
    // without changing kRecordFileHeadSize trips this in debug builds.
    Q_ASSERT(w.ok() && w.remaining() == 0);
    return out;
}

std::optional<RECORD_FILE_HEAD_INFO> RecordFileLayout::decodeHead(
    const unsigned char* bytes, std::size_t length)
{
    RECORD_FILE_HEAD_INFO head;
    ByteReader r(bytes, length);
    head.Ver = r.i32();
    head.Len = r.i32();
    head.RecordType = static_cast<std::int8_t>(r.u8());
    head.EncodeType = static_cast<std::int8_t>(r.u8());
    head.ChannelID = r.i32();
    head.StartTime = r.f64();
    head.EndTime = r.f64();
    head.fps = r.f64();
    head.SamplesPerSec = r.u32();
    head.BitsPerSample = r.u32();
    head.Channel = r.u32();
    head.UnUse1 = r.u32();
    head.UnUse2 = r.u32();
    head.UnUse3 = r.u32();
    head.UnUse4 = r.u32();
    r.raw(head.IP.data(), head.IP.size());
    r.raw(head.ChannelName.data(), head.ChannelName.size());
    if (!r.ok())
        return std::nullopt;
    return head;
}

QByteArray RecordFileLayout::encodeIndex(const RECORD_FILE_INDEX_INFO& index)
{
    QByteArray out(kRecordFileIndexSize, '\0');
    ByteWriter w(out.data(), std::size_t(out.size()));
    w.i32(index.Size);
    w.i32(index.Count);
    for (const auto& entry : index.Index) {
        w.u32(entry.TimeOffset);
        w.u32(entry.FileOffset);
    }
    Q_ASSERT(w.ok() && w.remaining() == 0);
    return out;
}

std::optional<RECORD_FILE_INDEX_INFO> RecordFileLayout::decodeIndex(
    const unsigned char* bytes, std::size_t length)
{
    RECORD_FILE_INDEX_INFO index;
    ByteReader r(bytes, length);
    index.Size = r.i32();
    index.Count = r.i32();
    // All entries are read whatever Count says, as the index has a fixed size. Count is returned
    // unchecked, so compare it with RECORD_FILE_INDEX_LEN before using it as a bound.
    for (auto& entry : index.Index) {
        entry.TimeOffset = r.u32();
        entry.FileOffset = r.u32();
    }
    if (!r.ok())
        return std::nullopt;
    return index;
}

bool RecordFileLayout::encodeBlockHead(
    const RECORD_FILE_BLOCK_HEAD& block, unsigned char* bytes, std::size_t capacity)
{
    if (!bytes || capacity < kRecordFileBlockHeadSize)
        return false;
    // The cursor gets 9 bytes even if capacity is larger, so bytes behind the header stay
    // untouched.
    ByteWriter w(bytes, kRecordFileBlockHeadSize);
    w.u8(static_cast<std::uint8_t>(block.DataType));
    w.u32(block.TimeStamp);
    w.i32(block.DataLen);
    return w.ok();
}

std::optional<RECORD_FILE_BLOCK_HEAD> RecordFileLayout::decodeBlockHead(
    const unsigned char* bytes, std::size_t length)
{
    RECORD_FILE_BLOCK_HEAD block;
    ByteReader r(bytes, length);
    block.DataType = static_cast<std::int8_t>(r.u8());
    block.TimeStamp = r.u32();
    block.DataLen = r.i32();
    if (!r.ok())
        return std::nullopt;
    return block;
}

bool RecordFileLayout::isWholeBlock(const RECORD_FILE_BLOCK_HEAD& block, std::uint64_t payloadRoom)
{
    return (block.DataType == FILE_FRAME_AUDIO || block.DataType == FILE_FRAME_VIDEO) && block.DataLen > 0
        && static_cast<std::uint64_t>(block.DataLen) <= payloadRoom;
}

QByteArray RecordFileLayout::cutUtf8(const QByteArray& utf8, qsizetype maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;
    // With maxBytes 2, the bytes 61 C3 A9 start at end = 2, step back over A9 to C3 and keep just
    // 61.
    qsizetype end = std::max<qsizetype>(maxBytes, 0);
    // Step back over continuation bytes to the lead byte of the character that
    // does not fit, and cut in front of it.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}

void RecordFileLayout::setChannelName(RECORD_FILE_HEAD_INFO& head, const QString& name)
{
    head.ChannelName.fill('\0');
    // One byte less than the field, so the fill above leaves a terminating zero.
    const QByteArray utf8 = cutUtf8(name.toUtf8(), kRecordFileChannelNameSize - 1);
    std::memcpy(head.ChannelName.data(), utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QString RecordFileLayout::channelName(const RECORD_FILE_HEAD_INFO& head)
{
    const char* begin = head.ChannelName.data();
    // Without a zero byte this is the end of the field.
    const char* end = std::find(begin, begin + head.ChannelName.size(), '\0');
    return QString::fromUtf8(begin, end - begin);
}
