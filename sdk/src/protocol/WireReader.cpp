/*
 * Reads a length-prefixed blob as a view into the payload, without copying.
 */
#include "sdk/src/protocol/WireReader.h"

namespace kov::wire {

std::string_view WireReader::blob(size_t maxLength)
{
    const uint32_t length = u32();
    if (!ok())
        return {};
    // Failing the reader tells this case from a valid blob of length zero.
    if (length > maxLength) {
        fail();
        return {};
    }
    const uint8_t* p = take(length);
    if (!p)
        return {};
    return std::string_view(reinterpret_cast<const char*>(p), length);
}

} // namespace kov::wire
