#include "core/helpers/TextInteger.h"

#include <limits>

int TextInteger::intValue(const QString& text)
{
    qsizetype i = 0;
    const qsizetype length = text.size();
    while (i < length && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < length && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Counted in the negative range, which holds the larger magnitude.
    constexpr int kMin = std::numeric_limits<int>::min();
    int value = 0;
    for (; i < length; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        const int digit = int(c - u'0');
        if (value < (kMin + digit) / 10) {
            value = kMin;
            // The rest of the digits cannot bring it back into range.
            break;
        }
        value = value * 10 - digit;
    }
    if (!negative)
        return value == kMin ? std::numeric_limits<int>::max() : -value;
    return value;
}
