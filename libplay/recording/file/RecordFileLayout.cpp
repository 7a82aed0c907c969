#include "libplay/recording/file/RecordFileLayout.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

class ByteWriter {
public:
    explicit ByteWriter(unsigned char* out)
        : m_out(out)
    {
    }
    void u8(std::uint8_t v) { m_out[m_pos++] = v; }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out[m_pos++] = static_cast<unsigned char>(v >> (8 * i));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f64(double v)
    {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            m_out[m_pos++] = static_cast<unsigned char>(bits >> (8 * i));
    }
    void raw(const char* data, std::size_t n)
    {
        std::memcpy(m_out + m_pos, data, n);
        m_pos += n;
    }
    std::size_t pos() const { return m_pos; }

private:
    unsigned char* m_out;
    std::size_t m_pos = 0;
};

class ByteReader {
public:
    explicit ByteReader(const unsigned char* in)
        : m_in(in)
    {
    }
    std::uint8_t u8() { return m_in[m_pos++]; }
    std::uint32_t u32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(m_in[m_pos++]) << (8 * i);
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    double f64()
    {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= std::uint64_t(m_in[m_pos++]) << (8 * i);
        return std::bit_cast<double>(bits);
    }
    void raw(char* out, std::size_t n)
    {
        std::memcpy(out, m_in + m_pos, n);
        m_pos += n;
    }

private:
    const unsigned char* m_in;
    std::size_t m_pos = 0;
};

} // namespace

QByteArray RecordFileLayout::encodeHead(const RECORD_FILE_HEAD_INFO& head)
{
    QByteArray out(kRecordFileHeadSize, '\0');
    ByteWriter w(reinterpret_cast<unsigned char*>(out.data()));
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
    return out;
}

RECORD_FILE_HEAD_INFO RecordFileLayout::decodeHead(const unsigned char* bytes)
{
    RECORD_FILE_HEAD_INFO head;
    ByteReader r(bytes);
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
    return head;
}

QByteArray RecordFileLayout::encodeIndex(const RECORD_FILE_INDEX_INFO& index)
{
    QByteArray out(kRecordFileIndexSize, '\0');
    ByteWriter w(reinterpret_cast<unsigned char*>(out.data()));
    w.i32(index.Size);
    w.i32(index.Count);
    for (const auto& entry : index.Index) {
        w.u32(entry.TimeOffset);
        w.u32(entry.FileOffset);
    }
    return out;
}

RECORD_FILE_INDEX_INFO RecordFileLayout::decodeIndex(const unsigned char* bytes)
{
    RECORD_FILE_INDEX_INFO index;
    ByteReader r(bytes);
    index.Size = r.i32();
    index.Count = r.i32();
    for (auto& entry : index.Index) {
        entry.TimeOffset = r.u32();
        entry.FileOffset = r.u32();
    }
    return index;
}

void RecordFileLayout::encodeBlockHead(const RECORD_FILE_BLOCK_HEAD& block, unsigned char* bytes)
{
    ByteWriter w(bytes);
    w.u8(static_cast<std::uint8_t>(block.DataType));
    w.u32(block.TimeStamp);
    w.i32(block.DataLen);
}

RECORD_FILE_BLOCK_HEAD RecordFileLayout::decodeBlockHead(const unsigned char* bytes)
{
    RECORD_FILE_BLOCK_HEAD block;
    ByteReader r(bytes);
    block.DataType = static_cast<std::int8_t>(r.u8());
    block.TimeStamp = r.u32();
    block.DataLen = r.i32();
    return block;
}

QByteArray RecordFileLayout::cutUtf8(const QByteArray& utf8, qsizetype maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;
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
    const QByteArray utf8 = cutUtf8(name.toUtf8(), kRecordFileChannelNameSize - 1);
    std::memcpy(head.ChannelName.data(), utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QString RecordFileLayout::channelName(const RECORD_FILE_HEAD_INFO& head)
{
    const char* begin = head.ChannelName.data();
    const char* end = std::find(begin, begin + head.ChannelName.size(), '\0');
    return QString::fromUtf8(begin, end - begin);
}
