#pragma once

// Reads a message payload that came from a peer: the bounded little-endian
// cursor of platform/bytes, plus the protocol's length-prefixed blobs. Every
// read is bounded by the bytes left; the first read past the end marks the
// reader failed, and every later read then returns zero or empty, so a caller
// checks ok() once at the end.

#include "platform/bytes/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kov::wire {

class WireReader : public bytes::ByteReader {
public:
    using ByteReader::ByteReader;

    // A u32 length and the bytes; a length above `maxLength` or past the end fails.
    // The view stays valid as long as the underlying buffer.
    std::string_view blob(size_t maxLength);
    std::string text(size_t maxLength) { return std::string(blob(maxLength)); }
};

} // namespace kov::wire
