#pragma once

// Builds a message payload: little-endian integers, doubles and length-prefixed
// blobs appended to a growing buffer. Used by one thread at a time.

#include <cstdint>
#include <string_view>
#include <vector>

namespace kov::wire {

class WireWriter {
public:
    void u8(uint8_t v) { m_bytes.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u64(uint64_t v);
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void f64(double v);
    // Raw bytes without a length.
    void raw(const void* data, size_t length);
    // A u32 length followed by the bytes.
    void blob(const void* data, size_t length);
    void text(std::string_view s) { blob(s.data(), s.size()); }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::vector<uint8_t>& bytes() { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace kov::wire
