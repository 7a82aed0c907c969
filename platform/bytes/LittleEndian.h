#pragma once

// Little-endian encoding of unsigned integers at a given place. The caller
// guarantees the place holds sizeof(T) bytes; ByteReader and ByteWriter are the
// bounded cursors built on these, and code that reads outside bytes uses them.
// Header-only, plain C++ (no Qt), so every layer can include it.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kov::bytes {

template <typename T> constexpr T loadLittleEndian(const std::uint8_t* p)
{
    static_assert(std::is_unsigned_v<T>);
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v = T(v | T(T(p[i]) << (8 * i)));
    return v;
}

template <typename T> constexpr void storeLittleEndian(std::uint8_t* p, T v)
{
    static_assert(std::is_unsigned_v<T>);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

} // namespace kov::bytes
