#pragma once

// Reads little-endian values from bytes that came from outside (a file, a peer).
// Every read is bounded by the bytes left; the first read past the end marks the
// reader failed, and every later read then returns zero or empty, so a caller
// checks ok() once at the end. The reader never owns the bytes.
// Header-only, plain C++ (no Qt): the device SDK's protocol and the recording
// files read through it alike.

#include "platform/bytes/LittleEndian.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kov::bytes {

class ByteReader {
public:
    ByteReader(const void* data, std::size_t length)
        : m_data(data ? static_cast<const std::uint8_t*>(data) : kNoBytes)
        , m_length(data ? length : 0)
    {
    }

    std::uint8_t u8() { return load<std::uint8_t>(); }
    std::uint16_t u16() { return load<std::uint16_t>(); }
    std::uint32_t u32() { return load<std::uint32_t>(); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64() { return load<std::uint64_t>(); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    double f64() { return std::bit_cast<double>(u64()); }

    // Copies exactly `length` bytes, or fails and leaves `out` untouched.
    bool raw(void* out, std::size_t length)
    {
        const std::uint8_t* p = take(length);
        if (!p)
            return false;
        if (length > 0)
            std::memcpy(out, p, length);
        return true;
    }

    // The next `length` bytes in place (valid as long as the bytes read), or
    // nullptr when fewer are left; a zero length gives the present place.
    const std::uint8_t* take(std::size_t length)
    {
        if (m_failed || length > m_length - m_offset) {
            m_failed = true;
            return nullptr;
        }
        const std::uint8_t* p = m_data + m_offset;
        m_offset += length;
        return p;
    }

    bool skip(std::size_t length) { return take(length) != nullptr; }

    // Marks the reader failed, as a read past the end does: for a value that was
    // read whole but lies outside what the caller accepts (a count, a length).
    void fail() { m_failed = true; }

    bool ok() const { return !m_failed; }
    bool atEnd() const { return m_offset == m_length; }
    std::size_t remaining() const { return m_failed ? 0 : m_length - m_offset; }
    std::size_t offset() const { return m_offset; }

private:
    // Stands in for absent bytes, so that a zero-length take is never a null place.
    static constexpr std::uint8_t kNoBytes[1] = { 0 };

    template <typename T> T load()
    {
        const std::uint8_t* p = take(sizeof(T));
        return p ? loadLittleEndian<T>(p) : T(0);
    }

    const std::uint8_t* m_data;
    std::size_t m_length;
    std::size_t m_offset = 0;
    bool m_failed = false;
};

} // namespace kov::bytes
