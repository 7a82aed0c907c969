#pragma once

// Reads a message payload that came from a peer. Every read is bounded by the
// bytes left; the first read past the end marks the reader failed, and every
// later read then returns zero or empty, so a caller checks ok() once at the end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kov::wire {

class WireReader {
public:
    WireReader(const uint8_t* data, size_t length)
        : m_data(data)
        , m_length(length)
    {
    }

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint64_t u64();
    int64_t i64() { return static_cast<int64_t>(u64()); }
    double f64();
    // Copies exactly `length` bytes, or fails and leaves `out` untouched.
    bool raw(void* out, size_t length);
    // A u32 length and the bytes; a length above `maxLength` or past the end fails.
    // The view stays valid as long as the underlying buffer.
    std::string_view blob(size_t maxLength);
    std::string text(size_t maxLength) { return std::string(blob(maxLength)); }

    bool ok() const { return !m_failed; }
    bool atEnd() const { return m_offset == m_length; }
    size_t remaining() const { return m_failed ? 0 : m_length - m_offset; }

private:
    bool take(size_t n);

    const uint8_t* m_data;
    size_t m_length;
    size_t m_offset = 0;
    bool m_failed = false;
};

} // namespace kov::wire
