#include "core/helpers/IntegerText.h"

#include <limits>

namespace {

// Leading blanks, a sign, digits; saturated at the ends of Int's range.
template <typename Int> Int readInteger(const QString& text)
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
    // Accumulated as a negative number: its range holds the minimum.
    constexpr Int kMin = std::numeric_limits<Int>::min();
    Int value = 0;
    bool saturated = false;
    for (; at < size; ++at) {
        const char16_t c = text.at(at).unicode();
        if (c < u'0' || c > u'9')
            break;
        const Int digit = Int(c - u'0');
        // Stays at the minimum however many digits follow.
        if (saturated || value < (kMin + digit) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 - digit;
    }
    if (saturated)
        return negative ? kMin : std::numeric_limits<Int>::max();
    if (negative)
        return value;
    return value == kMin ? std::numeric_limits<Int>::max() : Int(-value);
}

} // namespace

int IntegerText::intValue(const QString& text) { return readInteger<int>(text); }

qint64 IntegerText::int64Value(const QString& text) { return readInteger<qint64>(text); }
