#include "core/helpers/IntegerText.h"

#include <limits>

int IntegerText::intValue(const QString& text)
{
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size && text.at(at).isSpace())
        ++at;
    bool negative = false;
    if (at < size && (text.at(at) == QLatin1Char('-') || text.at(at) == QLatin1Char('+'))) {
        negative = text.at(at) == QLatin1Char('-');
        ++at;
    }
    // Accumulated as a negative number: its range holds the int minimum.
    constexpr long long kMin = std::numeric_limits<int>::min();
    long long value = 0;
    for (; at < size; ++at) {
        const char16_t c = text.at(at).unicode();
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 - (c - u'0');
        if (value < kMin)
            value = kMin - 1; // saturated; stays below the range however many digits follow
    }
    if (negative)
        return value < kMin ? std::numeric_limits<int>::min() : int(value);
    if (-value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return int(-value);
}
