#include "core/INI/inifile.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace {

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The file's text as the reader sees it: at most kIniMaxFileBytes bytes, up to the
// first 0xFF byte (or NUL, which ends a C text). `whole` tells the writer whether that is
// all the file holds, so that a rewrite from the text would lose nothing.
bool loadText(const char* file, std::string& text, bool* whole = nullptr)
{
    text.clear();
    if (whole)
        *whole = false;
    QFile f(QFile::decodeName(file));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.read(kIniMaxFileBytes + 1);
    const qsizetype length = std::min<qsizetype>(bytes.size(), kIniMaxFileBytes);
    qsizetype end = 0;
    while (end < length && bytes[end] != char(0xFF) && bytes[end] != '\0')
        ++end;
    text.assign(bytes.constData(), size_t(end));
    if (whole)
        *whole = end == bytes.size() && f.error() == QFileDevice::NoError;
    return true;
}

// A name in the file matches a requested one when it equals the requested name's
// first characters over its own length (so an empty name matches everything).
bool prefixMatches(std::string_view inFile, const char* requested)
{
    const size_t length = std::strlen(requested);
    return inFile.size() <= length && std::memcmp(inFile.data(), requested, inFile.size()) == 0;
}

struct Location {
    size_t bodyStart = std::string::npos; // body of the first matching section
    size_t valueStart = std::string::npos; // value of the matching entry
    size_t valueEnd = std::string::npos;

    bool sectionFound() const { return bodyStart != std::string::npos; }
    bool keyFound() const { return valueStart != std::string::npos; }
};

bool atLineStart(const std::string& text, size_t i) { return i == 0 || isLineEnd(text[i - 1]); }

Location locate(const std::string& text, const char* section, const char* key)
{
    Location where;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (!(text[i] == '[' && atLineStart(text, i))) {
            ++i;
            continue;
        }
        // The name ends at "]" on the header's line; a line without one (a file cut short
        // inside a header) is no header.
        const size_t nameStart = i + 1;
        size_t nameEnd = nameStart;
        while (nameEnd < n && text[nameEnd] != ']' && !isLineEnd(text[nameEnd]))
            ++nameEnd;
        if (nameEnd == n || text[nameEnd] != ']'
            || !prefixMatches(std::string_view(text).substr(nameStart, nameEnd - nameStart), section)) {
            i = nameStart;
            continue;
        }
        i = nameEnd + 1;
        while (i < n && isBlank(text[i]))
            ++i;
        if (!where.sectionFound())
            where.bodyStart = i;
        // The body, line by line, up to the next header.
        while (i < n && !(text[i] == '[' && atLineStart(text, i))) {
            const size_t lineStart = i;
            size_t lineEnd = lineStart;
            while (lineEnd < n && !isLineEnd(text[lineEnd]))
                ++lineEnd;
            if (text[lineStart] != ';') {
                const std::string_view line = std::string_view(text).substr(lineStart, lineEnd - lineStart);
                const size_t equals = line.find('=');
                if (equals != std::string_view::npos && prefixMatches(line.substr(0, equals), key)) {
                    where.valueStart = lineStart + equals + 1;
                    where.valueEnd = lineEnd;
                    return where;
                }
            }
            i = lineEnd < n ? lineEnd + 1 : n;
        }
    }
    return where;
}

void copyCut(char* buffer, int size, const char* text, size_t length)
{
    const size_t room = size_t(size - 1);
    const size_t count = std::min(length, room);
    std::memcpy(buffer, text, count);
    buffer[count] = '\0';
}

bool hasLineEnd(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// Text the file can hold and give back: UTF-8 (so no 0xFF, where reading stops) without line ends.
bool isLineText(const char* text) { return QByteArrayView(text).isValidUtf8() && !hasLineEnd(text); }

// Whether an entry written with these names could be found again: a line end would add lines
// of its own, "]" and "=" would end a name early, and a key line that starts with a blank
// (skipped at the body's start), ";" (a comment) or "[" (a header) is never taken for the key.
bool canBeFoundAgain(const char* section, const char* key, const char* value)
{
    return *section && *key && isLineText(section) && isLineText(key) && isLineText(value)
        && !std::strchr(section, ']') && !std::strchr(key, '=') && !isBlank(key[0]) && key[0] != ';'
        && key[0] != '[';
}

// As the C library's atoi on this platform: a long (saturated), then its low 32 bits.
int toNumber(const char* text)
{
    const char* p = text;
    while (isBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned long long magnitude = 0;
    const unsigned long long limit = negative ? (unsigned long long)(LONG_MAX) + 1 : LONG_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + unsigned(*p - '0');
        if (magnitude >= limit) {
            magnitude = limit;
            while (*p >= '0' && *p <= '9')
                ++p;
            break;
        }
    }
    const unsigned long long bits = negative ? 0 - magnitude : magnitude;
    return int(static_cast<unsigned int>(bits & 0xFFFFFFFFu));
}

} // namespace

int read_profile_string(
    const char* section, const char* key, const char* defaultValue, char* value, int size, const char* file)
{
    if (!section || !key || !value || size < 1 || !file)
        return 0;
    std::string text;
    if (loadText(file, text)) {
        const Location where = locate(text, section, key);
        if (where.keyFound()) {
            copyCut(value, size, text.data() + where.valueStart, where.valueEnd - where.valueStart);
            return 1;
        }
    }
    if (defaultValue)
        copyCut(value, size, defaultValue, std::strlen(defaultValue));
    return 0;
}

int read_profile_int(const char* section, const char* key, int defaultValue, const char* file)
{
    char value[32] = {};
    if (!read_profile_string(section, key, nullptr, value, sizeof value, file))
        return defaultValue;
    return toNumber(value);
}

int write_profile_string(const char* section, const char* key, const char* value, const char* file)
{
    if (!section || !key || !value || !file || !canBeFoundAgain(section, key, value))
        return 0;

    // Writers in this process take turns, so that two threads writing different
    // keys never lose one of the two; readers see the old file or the new one whole.
    static std::mutex writeMutex;
    std::lock_guard lock(writeMutex);

    // The new text is made from the old one: a file that cannot be read whole (larger than the
    // limit, holding a NUL or 0xFF byte, or there but unreadable) is refused, not rewritten
    // without what was not read. A missing file counts as empty.
    std::string old;
    bool whole = false;
    if (!loadText(file, old, &whole)) {
        if (QFileInfo::exists(QFile::decodeName(file)))
            return 0;
    } else if (!whole) {
        return 0;
    }

    const Location where = locate(old, section, key);
    std::string text;
    if (where.keyFound()) {
        text = old.substr(0, where.valueStart) + value + old.substr(where.valueEnd);
    } else if (where.sectionFound()) {
        text = old.substr(0, where.bodyStart) + key + "=" + value + "\n" + old.substr(where.bodyStart);
    } else {
        const std::string added = std::string("[") + section + "]\n" + key + "=" + value + "\n";
        text = old.empty() ? added : old + "\n" + added;
    }
    if (text.size() > size_t(kIniMaxFileBytes))
        return 0;

    QSaveFile out(QFile::decodeName(file));
    // Unbuffered: a write that fails (a full disk) must be seen before commit()
    // renames the new file over the old one; a failure while flushing a buffer
    // would not stop the rename.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 0;
    if (out.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        out.cancelWriting();
        return 0;
    }
    return out.commit() ? 1 : 0;
}
