/*
 * Converts texts to and from percent escapes under a table with one rule per kind. Escaping works
 * on the UTF-8 bytes of the text, while unescaping collects bytes first and decodes them as UTF-8
 * at the end, so a character spread over several escapes comes back whole. Two wrappers let a pane
 * use the same calls whether or not its records are escaped.
 */
#include "settings/camera/PercentEscaping.h"

#include <QStringDecoder>

#include <cstring>

namespace {

struct Rule {
    PercentEscaping::Kind kind;
    const char* kept; // beyond ASCII letters and digits
    bool utf8; // characters beyond ASCII become escapes of their UTF-8 bytes (else: refused)
    bool plusIsSpace; // "+" reads back as a space
};

// RFC 2396: unreserved marks - _ . ! ~ * ' ( ), reserved ; / ? : @ & = + $ ,
constexpr Rule kRules[] = {
    { PercentEscaping::Kind::Ddns, "-_.!~*'();/?:@&=+$,%#", false, false },
    { PercentEscaping::Kind::Mail, "-_.~", true, true },
    { PercentEscaping::Kind::Ftp, "-_.!~*'();/?:@&=+$,", false, false },
};

const Rule& ruleOf(PercentEscaping::Kind kind)
{
    for (const Rule& r : kRules) {
        if (r.kind == kind)
            return r;
    }
    // Reached only by a kind without a row in the table; it is then treated as Ddns.
    return kRules[0];
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<QByteArray> PercentEscaping::escape(const QString& text, Kind kind)
{
    const Rule& rule = ruleOf(kind);
    if (!rule.utf8) {
        for (const QChar c : text) {
            if (c.unicode() >= 0x80)
                return std::nullopt;
        }
    }
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // The NUL test is needed because strchr also finds the string's terminator, which would
        // let a NUL through unescaped. Under Mail, "a b" becomes "a%20b" and "+" becomes "%2B", so
        // a literal plus survives the way back.
        if (byte < 0x80 && (alnum || (c != '\0' && std::strchr(rule.kept, c)))) {
            out.append(c);
        } else {
            out.append('%');
            out.append(kHex[byte >> 4]);
            out.append(kHex[byte & 0xf]);
        }
    }
    return out;
}

std::optional<QString> PercentEscaping::unescape(const QByteArray& text, Kind kind)
{
    const Rule& rule = ruleOf(kind);
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '%') {
            // A digit past the end counts as invalid, so "%4" at the end of the text is refused.
            // "%4A" gives 4 * 16 + 10 = 74, the letter J.
            const int high = i + 1 < text.size() ? hexValue(text.at(i + 1)) : -1;
            const int low = i + 2 < text.size() ? hexValue(text.at(i + 2)) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.append(char(high * 16 + low));
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else if (c == '+' && rule.plusIsSpace) {
            bytes.append(' ');
        } else {
            bytes.append(c);
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString performs the decoding, so hasError has to be asked after it.
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

std::optional<QByteArray> PercentEscaping::stored(const QString& text, Kind kind, bool escaped)
{
    if (escaped)
        return escape(text, kind);
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
    }
    return text.toLatin1();
}

QString PercentEscaping::shown(const QString& text, Kind kind, bool escaped)
{
    if (!escaped)
        return text;
    return unescape(text.toLatin1(), kind).value_or(QString());
}
