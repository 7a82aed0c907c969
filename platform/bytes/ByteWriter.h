#pragma once

// Writes little-endian values into a buffer of a fixed size. Every write is
// bounded by the room left; the first write that does not fit marks the writer
// failed and writes nothing, and every later write then writes nothing either,
// so a caller checks ok() once at the end. The writer never owns the buffer.
// Header-only, plain C++ (no Qt), the counterpart of ByteReader.

#include "platform/bytes/LittleEndian.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kov::bytes {

class ByteWriter {
public:
    ByteWriter(void* out, std::size_t capacity)
        : m_out(static_cast<std::uint8_t*>(out))
        , m_capacity(out ? capacity : 0)
    {
    }

    void u8(std::uint8_t v) { store(v); }
    void u16(std::uint16_t v) { store(v); }
    void u32(std::uint32_t v) { store(v); }
    void i32(std::int32_t v) { store(static_cast<std::uint32_t>(v)); }
    void u64(std::uint64_t v) { store(v); }
    void i64(std::int64_t v) { store(static_cast<std::uint64_t>(v)); }
    void f64(double v) { store(std::bit_cast<std::uint64_t>(v)); }

    // Raw bytes without a length.
    void raw(const void* data, std::size_t length)
    {
        std::uint8_t* p = reserve(length);
        if (p && length > 0)
            std::memcpy(p, data, length);
    }

    bool ok() const { return !m_failed; }
    std::size_t size() const { return m_offset; }
    std::size_t remaining() const { return m_failed ? 0 : m_capacity - m_offset; }

private:
    std::uint8_t* reserve(std::size_t length)
    {
        if (m_failed || length > m_capacity - m_offset) {
            m_failed = true;
            return nullptr;
        }
        std::uint8_t* p = m_out + m_offset;
        m_offset += length;
        return p;
    }

    template <typename T> void store(T v)
    {
        if (std::uint8_t* p = reserve(sizeof(T)))
            storeLittleEndian(p, v);
    }

    std::uint8_t* m_out;
    std::size_t m_capacity;
    std::size_t m_offset = 0;
    bool m_failed = false;
};

} // namespace kov::bytes
