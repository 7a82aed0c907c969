// The bounded little-endian cursors every reader of outside bytes goes through:
// byte order, reads and writes past the end, and the failed state.

#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using kov::bytes::ByteReader;
using kov::bytes::ByteWriter;

// The expected values are laid out by hand, so a writer and a reader that shared the same wrong
// byte order would still fail here.
TEST(ByteCursorTest, ValuesRoundTripInLittleEndianOrder)
{
    std::array<std::uint8_t, 32> out {};
    ByteWriter w(out.data(), out.size());
    w.u8(0x01);
    w.u16(0x0302);
    w.u32(0x07060504);
    w.i32(-2);
    w.u64(0x0f0e0d0c0b0a0908ull);
    w.f64(1.5);
    w.raw("xyz", 3);
    ASSERT_TRUE(w.ok());
    // 1 + 2 + 4 + 4 + 8 + 8 + 3 bytes.
    EXPECT_EQ(w.size(), 30u);
    // The first three writes give 1 to 7, -2 is fe ff ff ff in two's complement, and the last four
    // bytes are the low half of the 64-bit value.
    const std::array<std::uint8_t, 15> expectedStart { 1, 2, 3, 4, 5, 6, 7, 0xfe, 0xff, 0xff, 0xff, 8, 9, 10,
        11 };
    EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), out.begin()));

    ByteReader r(out.data(), w.size());
    EXPECT_EQ(r.u8(), 0x01);
    EXPECT_EQ(r.u16(), 0x0302);
    EXPECT_EQ(r.u32(), 0x07060504u);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.u64(), 0x0f0e0d0c0b0a0908ull);
    EXPECT_EQ(r.f64(), 1.5);
    char text[3];
    EXPECT_TRUE(r.raw(text, 3));
    EXPECT_EQ(std::string(text, 3), "xyz");
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteCursorTest, AReadPastTheEndFailsReturnsZeroAndStaysFailed)
{
    const std::uint8_t bytes[] = { 0xaa, 0xbb, 0xcc };
    const struct {
        const char* what;
        std::function<bool(ByteReader&)> read; // true when the read gave nothing
    } cases[] = {
        { "u32 over 3 bytes", [](ByteReader& r) { return r.u32() == 0; } },
        { "u64 over 3 bytes", [](ByteReader& r) { return r.u64() == 0; } },
        { "f64 over 3 bytes", [](ByteReader& r) { return r.f64() == 0.0; } },
        { "take of 4", [](ByteReader& r) { return r.take(4) == nullptr; } },
        { "skip beyond", [](ByteReader& r) { return !r.skip(SIZE_MAX); } },
        { "raw of 4",
            [](ByteReader& r) {
                std::uint8_t out[4] = { 1, 1, 1, 1 };
                return !r.raw(out, 4) && out[0] == 1; // untouched
            } },
    };
    for (const auto& c : cases) {
        // Each case needs a reader of its own, since one failure would carry over to the next.
        ByteReader r(bytes, sizeof bytes);
        EXPECT_TRUE(c.read(r)) << c.what;
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.remaining(), 0u) << c.what;
        EXPECT_EQ(r.u8(), 0) << c.what; // a byte is there, but the reader stays failed
    }

    // A null pointer makes the claimed length of 100 count as 0. Taking zero bytes still succeeds
    // with a non-null pointer, so null from take stands for failure alone.
    ByteReader none(nullptr, 100);
    EXPECT_EQ(none.remaining(), 0u);
    EXPECT_NE(none.take(0), nullptr);
    EXPECT_EQ(none.u8(), 0);
    EXPECT_FALSE(none.ok());

    // After fail() the next byte, 0xbb, is no longer handed out.
    ByteReader refused(bytes, sizeof bytes);
    EXPECT_EQ(refused.u8(), 0xaa);
    refused.fail(); // a value the caller does not accept
    EXPECT_EQ(refused.u8(), 0);
    EXPECT_FALSE(refused.ok());
}

TEST(ByteCursorTest, AWriteThatDoesNotFitWritesNothingAndStaysFailed)
{
    std::array<std::uint8_t, 6> out {};
    out.fill(0x55);
    // The writer is told of 5 of the 6 bytes, which leaves out[5] as a guard against writing past
    // its limit.
    ByteWriter w(out.data(), 5);
    w.u32(0x01020304);
    w.u16(0x0605); // one byte of room left
    EXPECT_FALSE(w.ok());
    // This byte would fit in the room left, but the failed u16 has closed the writer: the size
    // stays 4 and out[4] keeps its fill.
    w.u8(0x07);
    EXPECT_EQ(w.size(), 4u);
    EXPECT_EQ(out[4], 0x55);
    EXPECT_EQ(out[5], 0x55);
    EXPECT_EQ(w.remaining(), 0u);
}
