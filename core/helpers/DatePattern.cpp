/*
 * Formats and parses dates by first splitting the pattern into tokens, each a run of one letter or
 * a piece of literal text. Both directions share that tokenizer and the name tables, so they
 * understand the same letters. format() appends the text of each token in turn; parse() moves one
 * position through the text as it matches each token, collects the field values and builds the
 * date only after the last one. A pattern that cannot be split, or text that does not match, ends
 * the work with an empty or invalid result.
 */
#include "core/helpers/DatePattern.h"

#include <QList>

#include <array>
#include <optional>

namespace {

// Literal tokens carry their text in literal and a count of 0; for a field, count is the run
// length, which selects digits or names and the width.
struct Token {
    QChar letter; // null for a literal
    int count = 0;
    QString literal;
};

// Indexed by month number minus one. The short forms are the first three letters of these names,
// both when writing and when reading.
constexpr std::array<const char*, 12> kMonthNames = { "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December" };
// Starts at Sunday to fit Qt's dayOfWeek() taken modulo 7, where Sunday's 7 becomes 0.
constexpr std::array<const char*, 7> kWeekdayNames
    = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };

// ASCII letters only: an accented letter or a digit in a pattern is copied as a literal.
bool isPatternLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool isKnownLetter(QChar c) { return QStringLiteral("yYMdHhmsSaE").contains(c); }

// Splits a pattern into fields and literals; nullopt when it holds a letter this code does not know
// or an unterminated quote.
std::optional<QList<Token>> tokenize(const QString& pattern)
{
    QList<Token> tokens;
    // Joins neighbouring literals into one token, so quoted text followed by a space is matched in
    // a single step.
    auto appendLiteral = [&tokens](const QString& text) {
        if (!tokens.isEmpty() && tokens.last().letter.isNull())
            tokens.last().literal += text;
        else
            tokens.append(Token { QChar(), 0, text });
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // Outside quoted text a doubled quote stands for one quote character and opens
            // nothing.
            if (i + 1 < pattern.size() && pattern.at(i + 1) == u'\'') {
                appendLiteral(QStringLiteral("'"));
                i += 2;
                continue;
            }
            QString quoted;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= pattern.size())
                    return std::nullopt;
                if (pattern.at(j) == u'\'') {
                    // Inside quoted text a doubled quote is a quote character and the text goes
                    // on; a single one closes it. So 'o''clock' gives o'clock.
                    if (j + 1 < pattern.size() && pattern.at(j + 1) == u'\'') {
                        quoted += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                quoted += pattern.at(j++);
            }
            appendLiteral(quoted);
            i = j + 1;
        } else if (isPatternLetter(c)) {
            if (!isKnownLetter(c))
                return std::nullopt;
            qsizetype j = i;
            while (j < pattern.size() && pattern.at(j) == c)
                ++j;
            tokens.append(Token { c, int(j - i), QString() });
            i = j;
        } else {
            appendLiteral(QString(c));
            ++i;
        }
    }
    return tokens;
}

// The width is a minimum: 5 at width 2 gives "05", while 2024 at width 1 stays "2024".
QString padded(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

bool isNumericField(const Token& t)
{
    if (t.letter.isNull())
        return false;
    // M and MM are digits, but MMM and longer are names, so the count decides here.
    if (t.letter == u'M')
        return t.count <= 2;
    return t.letter != u'a' && t.letter != u'E';
}

// Matches one of the names, case-insensitively, at position pos; answers the index or -1.
template <std::size_t N>
int matchName(const QString& text, qsizetype& pos, const std::array<const char*, N>& names, bool abbreviated)
{
    for (std::size_t k = 0; k < N; ++k) {
        QString name = QString::fromLatin1(names[k]);
        if (abbreviated)
            name.truncate(3);
        // Near the end of the text mid() returns a shorter piece, which cannot equal the name. The
        // position moves only on a match.
        if (text.mid(pos, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            pos += name.size();
            return int(k);
        }
    }
    return -1;
}

} // namespace

QString DatePattern::format(const QDateTime& date, const QString& pattern)
{
    if (!date.isValid())
        return QString();
    const auto tokens = tokenize(pattern);
    if (!tokens)
        return QString();
    const QDateTime local = date.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    QString out;
    for (const Token& token : *tokens) {
        if (token.letter.isNull()) {
            out += token.literal;
            continue;
        }
        const int n = token.count;
        switch (token.letter.unicode()) {
        case 'y':
        case 'Y': // The calendar year: a week-based year would shift names around New Year.
            // The second modulo keeps the two digits from going negative for years before 1.
            out += n == 2 ? padded(((d.year() % 100) + 100) % 100, 2) : padded(d.year(), n);
            break;
        case 'M':
            if (n >= 4)
                out += QString::fromLatin1(kMonthNames[d.month() - 1]);
            else if (n == 3)
                out += QString::fromLatin1(kMonthNames[d.month() - 1]).left(3);
            else
                out += padded(d.month(), n);
            break;
        case 'd':
            out += padded(d.day(), n);
            break;
        case 'H':
            out += padded(t.hour(), n);
            break;
        case 'h':
            // The 12-hour clock has no 0: hours 0 and 12 are written as 12, and 13 as 1.
            out += padded(t.hour() % 12 == 0 ? 12 : t.hour() % 12, n);
            break;
        case 'a':
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        case 'm':
            out += padded(t.minute(), n);
            break;
        case 's':
            out += padded(t.second(), n);
            break;
        case 'S':
            // The digits are a fraction, so they are padded or cut on the right: 7 ms is "007" for
            // SSS, "00" for SS and "00700" for SSSSS.
            out += padded(t.msec(), 3).leftJustified(n, QLatin1Char('0'), true);
            break;
        case 'E': {
            const QString name = QString::fromLatin1(kWeekdayNames[d.dayOfWeek() % 7]);
            out += n >= 4 ? name : name.left(3);
            break;
        }
        default:
            return QString();
        }
    }
    return out;
}

QDateTime DatePattern::parse(const QString& text, const QString& pattern)
{
    const auto tokens = tokenize(pattern);
    if (!tokens)
        return QDateTime();
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, msec = 0;
    // -1 means the pattern had no such field. The two are combined after the loop because the
    // AM/PM mark may stand before or after the hour.
    int hour12 = -1;
    int pm = -1;
    qsizetype pos = 0;
    for (qsizetype k = 0; k < tokens->size(); ++k) {
        const Token& token = tokens->at(k);
        if (token.letter.isNull()) {
            if (!text.mid(pos).startsWith(token.literal))
                return QDateTime();
            pos += token.literal.size();
            continue;
        }
        const int n = token.count;
        const char letter = char(token.letter.unicode());
        if (letter == 'a') {
            if (text.mid(pos, 2).compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0)
                pm = 0;
            else if (text.mid(pos, 2).compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0)
                pm = 1;
            else
                return QDateTime();
            pos += 2;
            continue;
        }
        if (letter == 'E') {
            // The weekday must be a valid name, but it is not compared with the date.
            if (matchName(text, pos, kWeekdayNames, n < 4) < 0)
                return QDateTime();
            continue;
        }
        if (letter == 'M' && n >= 3) {
            const int index = matchName(text, pos, kMonthNames, n == 3);
            if (index < 0)
                return QDateTime();
            month = index + 1;
            continue;
        }
        // A numeric field takes exactly its width when another numeric field follows directly,
        // otherwise one digit up to the field's natural width.
        const bool adjacent = k + 1 < tokens->size() && isNumericField(tokens->at(k + 1));
        int maxDigits = (letter == 'y' || letter == 'Y') ? (n == 2 ? 2 : 4) : (letter == 'S' ? n : 2);
        int minDigits = 1;
        // Without separators only the widths tell fields apart: yyyyMMdd reads "20240305" as 2024,
        // 03 and 05. With separators, yyyy-M-d also reads "2024-3-5".
        if (adjacent)
            minDigits = maxDigits = n;
        int value = 0;
        int digits = 0;
        while (digits < maxDigits && pos < text.size() && text.at(pos) >= u'0' && text.at(pos) <= u'9') {
            value = value * 10 + (text.at(pos).unicode() - '0');
            ++pos;
            ++digits;
        }
        if (digits < minDigits)
            return QDateTime();
        switch (letter) {
        case 'y':
        case 'Y':
            // Two digits read with yy fall in 2000 to 2099, so "99" is 2099; other widths keep the
            // number as typed.
            year = (n == 2 && digits == 2) ? 2000 + value : value;
            break;
        case 'M':
            month = value;
            break;
        case 'd':
            day = value;
            break;
        case 'H':
            hour = value;
            break;
        case 'h':
            hour12 = value;
            break;
        case 'm':
            minute = value;
            break;
        case 's':
            second = value;
            break;
        case 'S': {
            // Scales the digits read to milliseconds by their place after the decimal point: "5"
            // becomes 500, "05" becomes 50 and "123456" becomes 123.
            int ms = value;
            for (int i = digits; i < 3; ++i)
                ms *= 10;
            for (int i = digits; i > 3; --i)
                ms /= 10;
            msec = ms;
            break;
        }
        default:
            return QDateTime();
        }
    }
    // Text left over after the last token is a mismatch, not something to ignore.
    if (pos != text.size())
        return QDateTime();
    if (hour12 >= 0) {
        if (hour12 < 1 || hour12 > 12)
            return QDateTime();
        // 12 counts as 0 before the afternoon's 12 hours are added, so 12 AM is 0, 12 PM is 12 and
        // 1 PM is 13. Without an AM/PM field the hour is taken as morning.
        hour = (hour12 % 12) + (pm == 1 ? 12 : 0);
    } else if (pm == 1 && hour < 12) {
        hour += 12;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    // Ranges are checked here rather than field by field: month 13, 30 February or minute 60
    // yields an invalid date or time.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    const QDateTime result(date, time, Qt::LocalTime);
    return result.isValid() ? result : QDateTime();
}
