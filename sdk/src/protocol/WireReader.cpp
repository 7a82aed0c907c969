#include "sdk/src/protocol/WireReader.h"

#include <cstring>

namespace kov::wire {

bool WireReader::take(size_t n)
{
    if (m_failed || n > m_length - m_offset) {
        m_failed = true;
        return false;
    }
    return true;
}

uint8_t WireReader::u8()
{
    if (!take(1))
        return 0;
    return m_data[m_offset++];
}

uint16_t WireReader::u16()
{
    if (!take(2))
        return 0;
    const uint16_t v = uint16_t(m_data[m_offset] | m_data[m_offset + 1] << 8);
    m_offset += 2;
    return v;
}

uint32_t WireReader::u32()
{
    if (!take(4))
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(m_data[m_offset + i]) << (8 * i);
    m_offset += 4;
    return v;
}

uint64_t WireReader::u64()
{
    if (!take(8))
        return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(m_data[m_offset + i]) << (8 * i);
    m_offset += 8;
    return v;
}

double WireReader::f64()
{
    const uint64_t bits = u64();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

bool WireReader::raw(void* out, size_t length)
{
    if (!take(length))
        return false;
    if (length > 0)
        std::memcpy(out, m_data + m_offset, length);
    m_offset += length;
    return true;
}

std::string_view WireReader::blob(size_t maxLength)
{
    const uint32_t length = u32();
    if (m_failed)
        return {};
    if (length > maxLength || !take(length)) {
        m_failed = true;
        return {};
    }
    std::string_view view(reinterpret_cast<const char*>(m_data + m_offset), length);
    m_offset += length;
    return view;
}

} // namespace kov::wire
