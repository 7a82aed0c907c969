/*
 * Reads typed values out of the flattened reply: numbers go through IntegerText, and texts are
 * copied into fixed-width record fields.
 */
#include "settings/recorder/RecorderReply.h"

#include "core/helpers/IntegerText.h"

#include <algorithm>
#include <cstring>

int RecorderReply::intValue(const QString& key) const { return IntegerText::intValue(m_values.value(key)); }

qint64 RecorderReply::int64Value(const QString& key) const
{
    return IntegerText::int64Value(m_values.value(key));
}

bool RecorderReply::copyTexts(std::initializer_list<std::pair<QString, std::span<char>>> fields) const
{
    bool ascii = true;
    // copyText() stands left of the &&, so a failed field does not stop the later ones from being
    // copied.
    for (const auto& [key, field] : fields)
        ascii = copyText(key, field.data(), field.size()) && ascii;
    return ascii;
}

bool RecorderReply::copyText(const QString& key, char* field, std::size_t size) const
{
    if (!field || size == 0)
        return true;
    std::memset(field, 0, size);
    QByteArray ascii;
    bool clean = true;
    for (const QChar c : text(key)) {
        clean = clean && c.unicode() < 0x80;
        ascii.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    }
    // The last byte stays zero: a field of 4 takes "abcdef" as "abc", and that cut alone still
    // returns true.
    std::memcpy(field, ascii.constData(), std::min(std::size_t(ascii.size()), size - 1));
    return clean;
}
