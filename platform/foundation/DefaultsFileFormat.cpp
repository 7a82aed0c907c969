/*
 * Converts between a settings map and ini text. write() puts out one section with a line per
 * entry, passing keys through escapedKey() and values through escapedValue(); read() splits the
 * text into lines and reverses both with unescapeKey() and unescapeValue(). A line that does not
 * parse is dropped on its own and does not fail the read. The two escaping pairs must stay in
 * step, since whatever one side writes the other has to accept. format() hands read() and write()
 * to QSettings.
 */
#include "platform/foundation/DefaultsFileFormat.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace {

const char kGeneralHeader[] = "[General]";
const char kBytesPrefix[] = "@ByteArray(";
// sizeof counts the terminating zero as well, so one is taken off, which leaves 11 characters.
constexpr qsizetype kBytesPrefixLength = sizeof(kBytesPrefix) - 1;

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Expects a character isHexDigit() has accepted. Setting bit 0x20 turns a capital into its small
// letter, so 'F' (0x46) becomes 'f' (0x66) and gives 15.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// Tests plain ASCII ranges, so accented letters do not count as letters here and get escaped:
// U+00E9 is written as %E9.
bool keptInKey(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
        || u == '.';
}

// Keys as the ini form spells them: "\" for "/", %XX for the other Latin-1 characters
// outside letters, digits and "_-.", %UXXXX above them.
QByteArray escapedKey(const QString& key)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == '/') {
            out += '\\';
        } else if (keptInKey(c)) {
            out += char(u);
        } else if (u <= 0xff) {
            out += '%';
            out += digits[u >> 4];
            out += digits[u & 0xf];
        } else {
            out += "%U";
            // Four digits, highest first and with leading zeros kept, because the reader takes
            // exactly four: U+4E2D gives %U4E2D.
            for (int shift = 12; shift >= 0; shift -= 4)
                out += digits[(u >> shift) & 0xf];
        }
    }
    return out;
}

// Returns false for a cut-off escape, a digit that is not hex, or an empty key. The key may then
// hold the part decoded so far, so use it only after true.
bool unescapeKey(const QByteArray& raw, QString& key)
{
    key.clear();
    for (qsizetype i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '\\') {
            key += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != '%') {
            key += QLatin1Char(c);
            ++i;
            continue;
        }
        // 'U' is not a hex digit, so the wide form cannot be mistaken for a two-digit escape.
        const bool wide = i + 1 < raw.size() && raw[i + 1] == 'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype count = wide ? 4 : 2;
        // Checked before the digits are read, so the loop below stays inside the data when a line
        // ends in the middle of an escape.
        if (first + count > raw.size())
            return false;
        char16_t u = 0;
        for (qsizetype d = first; d < first + count; ++d) {
            if (!isHexDigit(raw[d]))
                return false;
            u = char16_t(u * 16 + hexValue(raw[d]));
        }
        key += QChar(u);
        i = first + count;
    }
    return !key.isEmpty();
}

// A byte value as the ini form writes it: "@ByteArray(...)" with C-like escapes for control
// bytes, bytes above 0x7e, quotes and backslashes; a hex digit right after an escape is itself
// escaped (the reader takes every hex digit it meets); quoted when it holds ";", "," or "=".
QByteArray escapedValue(const QByteArray& bytes)
{
    QByteArray out = kBytesPrefix;
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (const char c : bytes) {
        // Unsigned, so that bytes from 0x80 up compare as large values and print as two hex digits
        // even where char is signed.
        const auto u = uchar(c);
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // Bytes 0x01 and '2' become \x1\x32; a bare '2' would be read back as the single byte
        // 0x12. The flag stays set here, since this escape too ends in hex digits and the next
        // digit would join it.
        if (escapeNextIfDigit && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(u, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case '\0':
            out += "\\0";
            // The reader takes \0 as the start of an octal number, so a digit after it would be
            // swallowed too.
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += c;
            break;
        default:
            if (u <= 0x1f || u >= 0x7f) {
                out += "\\x" + QByteArray::number(u, 16);
                escapeNextIfDigit = true;
            } else {
                out += c;
            }
        }
    }
    out += ')';
    // Without the quotes, unescapeValue() would take a ';' or ',' for a comment or a list and
    // refuse the value.
    return needsQuotes ? '"' + out + '"' : out;
}

// The bytes of a "@ByteArray(...)" value; false for any other value (texts, lists,
// "@Variant(...)") and for escapes that do not give a byte.
bool unescapeValue(const QByteArray& raw, QByteArray& bytes)
{
    QByteArray text;
    bool inQuotes = false;
    for (qsizetype i = 0; i < raw.size();) {
        const char c = raw[i++];
        // Quotes are dropped and only switch the state, so a separator counts as data between
        // them. An escaped quote never gets here, as the backslash branch consumes it.
        if (c == '"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (!inQuotes && (c == ',' || c == ';'))
            return false; // a list, or a comment after the value: not a byte value of ours
        if (c != '\\') {
            text += c;
            continue;
        }
        if (i >= raw.size())
            return false;
        const char e = raw[i++];
        switch (e) {
        case 'a':
            text += '\a';
            break;
        case 'b':
            text += '\b';
            break;
        case 'f':
            text += '\f';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case 'v':
            text += '\v';
            break;
        case '"':
        case '\'':
        case '?':
        case '\\':
            text += e;
            break;
        case 'x': {
            int value = 0;
            const qsizetype first = i;
            for (; i < raw.size() && isHexDigit(raw[i]); ++i) {
                value = value * 16 + hexValue(raw[i]);
                // Tested after each digit, so a long run of digits is refused before the int can
                // overflow: \x141 stops at 321.
                if (value > 0xff)
                    return false;
            }
            if (i == first)
                return false;
            text += char(value);
            break;
        }
        default: {
            // Octal escapes, among them the \0 that escapedValue() writes. \101 gives 65, the
            // letter 'A', while \400 gives 256 and is refused.
            if (e < '0' || e > '7')
                return false;
            int value = e - '0';
            for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '7'; ++i) {
                value = value * 8 + (raw[i] - '0');
                if (value > 0xff)
                    return false;
            }
            text += char(value);
        }
        }
    }
    // The form is checked on the unescaped text. Prefix and ")" cannot overlap, so the length
    // below is never negative: "@ByteArray()" has 12 characters, and 12 - 11 - 1 gives an empty
    // value. The output is assigned only on success.
    if (inQuotes || !text.startsWith(kBytesPrefix) || !text.endsWith(')'))
        return false;
    bytes = text.mid(kBytesPrefixLength, text.size() - kBytesPrefixLength - 1);
    return true;
}

} // namespace

QSettings::Format DefaultsFileFormat::format()
{
    // A function-local static is initialised once even when several threads arrive together, so
    // the format is registered a single time.
    static const QSettings::Format registered = QSettings::registerFormat(QStringLiteral("ini"), read, write);
    return registered;
}

bool DefaultsFileFormat::read(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray text = device.readAll();
    bool inGeneral = true; // lines before any header belong to [General]
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype end = position;
        // Either character ends a line. A CR LF pair therefore yields an extra empty line, which
        // is skipped below.
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const QByteArray line = text.mid(position, end - position).trimmed();
        position = end + 1;
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Any other header switches reading off until the next [General], so that section may
            // appear more than once.
            inGeneral = line == kGeneralHeader;
            continue;
        }
        // The first '=' separates key from value. escapedKey() writes one inside a key as %3D, so
        // later ones belong to the value. No '=' gives -1 and an empty key gives 0, and both are
        // skipped.
        const qsizetype equals = line.indexOf('=');
        if (!inGeneral || equals <= 0)
            continue;
        QString key;
        QByteArray value;
        // Both halves must decode before anything is stored. When a key occurs twice, the later
        // line replaces the earlier.
        if (unescapeKey(line.left(equals).trimmed(), key)
            && unescapeValue(line.mid(equals + 1).trimmed(), value))
            map.insert(key, value);
    }
    return true;
}

bool DefaultsFileFormat::write(QIODevice& device, const QSettings::SettingsMap& map)
{
    // An empty map writes nothing, not even the header, and read() turns empty text back into an
    // empty map.
    if (map.isEmpty())
        return true;
    QByteArray text = QByteArray(kGeneralHeader) + '\n';
    // Values are stored as their toByteArray() form, so the type is not kept: the number 5 comes
    // back as the byte text "5".
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        text += escapedKey(it.key()) + '=' + escapedValue(it.value().toByteArray()) + '\n';
    // A short write counts as a failure, just like an error.
    return device.write(text) == text.size();
}
