#pragma once

// Counted arrays of fixed records in a message payload (the recorder's cameras, found recordings,
// discovered devices): a u32 count, then exactly that many records of the record's size, copied
// byte for byte, and nothing after them. Texts in such records come from the peer: each is made to
// end within its field before a caller reads it.

#include "sdk/src/protocol/WireReader.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kov::wire {

// Makes each text field end within itself.
template <typename... Texts> void endTexts(Texts&... texts)
{
    static_assert((std::is_array_v<Texts> && ...), "text fields are character arrays");
    ((texts[sizeof texts - 1] = '\0'), ...);
}

// Reads the count into `count` and hands each record to `take(index, record)`, which may refuse it
// by returning false. False for a count above `maxCount`, a payload of another length, or a refused
// record; records before a refused one have been taken.
template <typename Record, typename Take>
bool readRecords(WireReader& reader, uint32_t maxCount, uint32_t& count, Take take)
{
    static_assert(std::is_trivially_copyable_v<Record>, "records are copied byte for byte");
    count = reader.u32();
    if (!reader.ok() || count > maxCount || reader.remaining() != size_t(count) * sizeof(Record))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        Record record;
        reader.raw(&record, sizeof record);
        if (!take(i, record))
            return false;
    }
    return true;
}

} // namespace kov::wire
