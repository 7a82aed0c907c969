// The one integer reading of a text field: blanks, a sign, digits; anything else ends the number.

#include "core/helpers/TextInteger.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TextInteger, ReadsLeadingBlanksASignAndDigits)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct {
        QString text;
        int value;
    } cases[] = {
        { QStringLiteral("8000"), 8000 },
        { QStringLiteral("  \t\n8000"), 8000 },
        { QStringLiteral("+554"), 554 },
        { QStringLiteral("-12"), -12 },
        { QStringLiteral("0080"), 80 },
        { QStringLiteral("80ab"), 80 }, // what follows the digits is ignored
        { QStringLiteral("8 000"), 8 },
        { QString(), 0 },
        { QStringLiteral("abc"), 0 },
        { QStringLiteral("   "), 0 },
        { QStringLiteral("-"), 0 },
        { QStringLiteral("+-5"), 0 },
        { QStringLiteral("- 5"), 0 },
        { QStringLiteral("٣٤"), 0 }, // digits of other scripts are not read
        { QStringLiteral("８０"), 0 },
        { QStringLiteral("2147483647"), kMax },
        { QStringLiteral("2147483648"), kMax }, // beyond the range: its nearest end
        { QStringLiteral("99999999999999999999"), kMax },
        { QStringLiteral("-2147483648"), kMin },
        { QStringLiteral("-2147483649"), kMin },
        { QStringLiteral("-99999999999999999999"), kMin },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TextInteger::intValue(c.text), c.value);
    }
}

} // namespace
