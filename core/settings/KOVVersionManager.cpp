/*
 * Reads version texts into three numbers and orders them. A small scanner walks the text from left
 * to right, and a part is tried only when the one before it was read. The comparison starts with
 * zeros and ignores whether the reading succeeded, so an incomplete text still has a place in the
 * order.
 */
#include "core/settings/KOVVersionManager.h"

#include <algorithm>
#include <climits>

#ifndef KOV_APPLICATION_VERSION
// Used when the build defines no version; it compares equal to an unreadable text, since both give
// 0, 0, 0.
#define KOV_APPLICATION_VERSION "V0.0.0"
#endif

namespace {

// Reads the parts of a version text in the manner of the desktop's string scanner:
// blanks skipped before each part, integers with an optional sign, saturated.
class VersionScanner {
public:
    explicit VersionScanner(const QString& text)
        : m_text(text)
    {
    }

    bool literal(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos].toCaseFolded() == c.toCaseFolded()) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool integer(int* out)
    {
        skipBlanks();
        qsizetype p = m_pos;
        bool negative = false;
        if (p < m_text.size() && (m_text[p] == QLatin1Char('+') || m_text[p] == QLatin1Char('-')))
            negative = m_text[p++] == QLatin1Char('-');
        const qsizetype digitsStart = p;
        long long value = 0;
        while (p < m_text.size() && m_text[p] >= QLatin1Char('0') && m_text[p] <= QLatin1Char('9')) {
            // Capped at INT_MAX + 1 after each digit, so a long run of digits cannot overflow. The
            // extra 1 lets "-2147483648" come out exactly, while the positive 2147483648 is
            // clamped to 2147483647 below.
            value = std::min<long long>(value * 10 + (m_text[p].unicode() - '0'), 1LL + INT_MAX);
            ++p;
        }
        if (p == digitsStart)
            return false;
        // The position moves only when a digit was found, so a lone sign is not consumed.
        m_pos = p;
        if (negative)
            value = -value;
        *out = int(std::clamp<long long>(value, INT_MIN, INT_MAX));
        return true;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    // Held by reference: the text must outlive the scanner.
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

QString KOVVersionManager::latestVersion() { return QStringLiteral(KOV_APPLICATION_VERSION); }

bool KOVVersionManager::getVersion(const QString& text, int* major, int* minor, int* revision)
{
    int dummy = 0;
    VersionScanner scan(text);
    // Stops at the first part that fails: "V1.2" stores 1 and 2, leaves the revision alone and
    // returns false. A part whose pointer is null is still parsed, into the dummy.
    return scan.literal(QLatin1Char('V')) && scan.integer(major ? major : &dummy)
        && scan.literal(QLatin1Char('.')) && scan.integer(minor ? minor : &dummy)
        && scan.literal(QLatin1Char('.')) && scan.integer(revision ? revision : &dummy);
}

int KOVVersionManager::compareVersion(const QString& a, const QString& b)
{
    int first[3] = { 0, 0, 0 };
    int second[3] = { 0, 0, 0 };
    getVersion(a, &first[0], &first[1], &first[2]);
    getVersion(b, &second[0], &second[1], &second[2]);
    // The first differing part decides: "V0.0.10" against "V0.0.9" gives 10 > 9 and so 1, where
    // comparing the texts would say the opposite.
    for (int i = 0; i < 3; ++i) {
        if (first[i] != second[i])
            return first[i] < second[i] ? -1 : 1;
    }
    return 0;
}
