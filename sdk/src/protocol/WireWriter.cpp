/*
 * Appends values to one growing payload buffer, low byte first; doubles go as their 64-bit
 * pattern.
 */
#include "sdk/src/protocol/WireWriter.h"

#include "platform/bytes/LittleEndian.h"

#include <bit>

namespace kov::wire {

namespace {

    // The argument's type sets the width on the wire: a uint32_t 0x01020304 adds the four bytes 04
    // 03 02 01.
    template <typename T> void append(std::vector<uint8_t>& bytes, T v)
    {
        const size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        bytes::storeLittleEndian(bytes.data() + at, v);
    }

} // namespace

void WireWriter::u16(uint16_t v) { append(m_bytes, v); }

void WireWriter::u32(uint32_t v) { append(m_bytes, v); }

void WireWriter::u64(uint64_t v) { append(m_bytes, v); }

void WireWriter::f64(double v) { append(m_bytes, std::bit_cast<uint64_t>(v)); }

void WireWriter::raw(const void* data, size_t length)
{
    // An empty text may come with a null pointer.
    if (length == 0)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + length);
}

void WireWriter::blob(const void* data, size_t length)
{
    // The prefix counts only the bytes after it, so "abc" takes 7 bytes in all.
    u32(static_cast<uint32_t>(length));
    raw(data, length);
}

} // namespace kov::wire
