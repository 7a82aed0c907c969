#include "sdk/src/protocol/WireWriter.h"

#include <cstring>

namespace kov::wire {

void WireWriter::u16(uint16_t v)
{
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
}

void WireWriter::u32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        u8(uint8_t(v >> (8 * i)));
}

void WireWriter::u64(uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        u8(uint8_t(v >> (8 * i)));
}

void WireWriter::f64(double v)
{
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    u64(bits);
}

void WireWriter::raw(const void* data, size_t length)
{
    if (length == 0)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + length);
}

void WireWriter::blob(const void* data, size_t length)
{
    u32(static_cast<uint32_t>(length));
    raw(data, length);
}

} // namespace kov::wire
