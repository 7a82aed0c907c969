#pragma once

// How the area editors turn a converted coordinate into a record's integer: the whole
// part, truncated towards zero, kept within int32 (nothing else is representable in
// the records). Any thread.

#include <cstdint>

class EditorUnits {
public:
    static std::int32_t truncated(double value);
};
