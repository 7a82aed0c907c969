#include "core/helpers/KOVVideoFileName.h"

#include "core/helpers/WmAdditions.h"

#include <limits>

const QString KOVVideoFileName::kTimePattern = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
const QString KOVVideoFileName::kExtension = QStringLiteral(".kov");

namespace {

// A small cursor over the ASCII bytes of a name with the matching rules of the name grammar.
class NameScanner {
public:
    explicit NameScanner(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }

    void skipBlanks()
    {
        while (m_pos < m_bytes.size() && isBlank(m_bytes.at(m_pos)))
            ++m_pos;
    }

    bool readInt(int* value)
    {
        skipBlanks();
        bool negative = false;
        if (m_pos < m_bytes.size() && (m_bytes.at(m_pos) == '+' || m_bytes.at(m_pos) == '-'))
            negative = m_bytes.at(m_pos++) == '-';
        long long v = 0;
        int digits = 0;
        while (m_pos < m_bytes.size() && m_bytes.at(m_pos) >= '0' && m_bytes.at(m_pos) <= '9') {
            v = v * 10 + (m_bytes.at(m_pos++) - '0');
            // A kind that does not fit an int is not a kind; refuse rather than wrap.
            if (v > (long long)std::numeric_limits<int>::max() + 1)
                return false;
            ++digits;
        }
        if (digits == 0)
            return false;
        v = negative ? -v : v;
        if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
            return false;
        *value = int(v);
        return true;
    }

    bool readLiteral(const char* literal)
    {
        for (const char* c = literal; *c; ++c) {
            if (m_pos >= m_bytes.size() || m_bytes.at(m_pos) != *c)
                return false;
            ++m_pos;
        }
        return true;
    }

    // Blanks, then one to maxLength non-blank characters.
    bool readWord(int maxLength, QString* word)
    {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_bytes.size() && m_pos - start < maxLength && !isBlank(m_bytes.at(m_pos)))
            ++m_pos;
        if (m_pos == start)
            return false;
        *word = QString::fromLatin1(m_bytes.mid(start, m_pos - start));
        return true;
    }

private:
    static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

// The earliest and the latest moment a local date and time can mean: the same
// moment except in the hour repeated when summer time ends. The C library picks
// one of the two readings by its own last guess, so both are worked out here from
// the zone's offsets a day before and a day after.
struct Readings {
    QDateTime earlier;
    QDateTime later;
};

Readings readingsOf(const QDateTime& date)
{
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    const qint64 wall = QDateTime(date.date(), date.time(), Qt::UTC).toMSecsSinceEpoch();
    const qint64 given = date.toMSecsSinceEpoch();
    Readings readings { date, date };
    for (const qint64 around : { given - kDayMs, given + kDayMs }) {
        const int offset = QDateTime::fromMSecsSinceEpoch(around, Qt::LocalTime).offsetFromUtc();
        const QDateTime candidate
            = QDateTime::fromMSecsSinceEpoch(wall - qint64(offset) * 1000, Qt::LocalTime);
        if (candidate.date() != date.date() || candidate.time() != date.time())
            continue;
        if (candidate < readings.earlier)
            readings.earlier = candidate;
        if (candidate > readings.later)
            readings.later = candidate;
    }
    return readings;
}

} // namespace

bool KOVVideoFileName::getVideoType(const QString& name, int* type, QDateTime* beginDate, QDateTime* endDate)
{
    if (name.size() > kMaxNameBytes)
        return false;
    for (QChar c : name) {
        if (c.unicode() == 0 || c.unicode() > 0x7f)
            return false;
    }
    NameScanner scanner(name.toLatin1());
    int kind = 0;
    QString beginText;
    QString endText;
    if (!scanner.readInt(&kind) || !scanner.readLiteral("__") || !scanner.readWord(kTimeLength, &beginText)
        || !scanner.readLiteral("___") || !scanner.readWord(kTimeLength, &endText))
        return false;
    // A time in the repeated autumn hour is read as its earlier moment; an end
    // that then lies before its begin takes its later one.
    QDateTime begin = WmAdditions::dateFromString(beginText, kTimePattern);
    QDateTime end = WmAdditions::dateFromString(endText, kTimePattern);
    if (begin.isValid())
        begin = readingsOf(begin).earlier;
    if (end.isValid()) {
        const Readings readings = readingsOf(end);
        end = begin.isValid() && readings.earlier < begin ? readings.later : readings.earlier;
    }
    if (type)
        *type = kind;
    if (beginDate)
        *beginDate = begin;
    if (endDate)
        *endDate = end;
    return true;
}

QString KOVVideoFileName::videoFileName(int type, const QDateTime& beginDate, const QDateTime& endDate)
{
    if (!beginDate.isValid() || !endDate.isValid())
        return QString();
    return QStringLiteral("%1__%2___%3%4")
        .arg(type)
        .arg(WmAdditions::stringWithFormatter(beginDate, kTimePattern),
            WmAdditions::stringWithFormatter(endDate, kTimePattern), kExtension);
}
