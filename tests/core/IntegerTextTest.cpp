// The one reading of a number typed into a text field.

#include "core/helpers/IntegerText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(IntegerText, ReadsBlanksASignAndDigitsUpToTheFirstOtherCharacter)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct {
        const char* text;
        int value;
    } cases[] = {
        { "3600", 3600 },
        { "  \t42", 42 },
        { "+7", 7 },
        { "-15", -15 },
        { "12abc", 12 },
        { "1 2", 1 },
        { "", 0 },
        { "abc", 0 },
        { "-", 0 },
        { " + 5", 0 }, // a blank after the sign ends the number
        { "2147483647", kMax },
        { "2147483648", kMax }, // saturated, never wrapped
        { "99999999999999999999999", kMax },
        { "-2147483648", kMin },
        { "-99999999999999999999999", kMin },
        { "0005", 5 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntegerText::intValue(QString::fromLatin1(c.text)), c.value) << c.text;
    // Only ASCII digits count (full-width digits are not read as numbers).
    EXPECT_EQ(IntegerText::intValue(QStringLiteral("１２")), 0);
}

TEST(IntegerText, Reads64BitValuesByTheSameRule)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const struct {
        const char* text;
        qint64 value;
    } cases[] = {
        { "281474976710655", 281474976710655LL }, // every half hour of a day
        { " -5x", -5 },
        { "9223372036854775807", kMax },
        { "9223372036854775808", kMax },
        { "-9223372036854775808", kMin },
        { "-99999999999999999999999", kMin },
        { "", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntegerText::int64Value(QString::fromLatin1(c.text)), c.value) << c.text;
}

} // namespace
