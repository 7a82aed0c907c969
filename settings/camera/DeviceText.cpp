/*
 * Converts between the camera's fixed-size text fields and QString. Reading cuts the field at its
 * first NUL or its size, then decodes it; writing encodes up to a byte limit. GB18030 passes
 * through UTF-8 with iconv in both directions. Text that cannot be converted gives an empty
 * result, not a partial one.
 */
#include "settings/camera/DeviceText.h"

#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// One conversion with iconv; false when the input holds a sequence the encoding lacks.
bool convert(const char* to, const char* from, const QByteArray& in, QByteArray& out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return false;
    out.clear();
    // iconv takes a writable pointer, so it works on a copy.
    QByteArray input = in;
    char* inPtr = input.data();
    size_t inLeft = size_t(input.size());
    char buffer[256];
    bool ok = true;
    // E2BIG only means the buffer is full, and iconv has moved inPtr on: 600 ASCII bytes leave in
    // rounds of 256, 256 and 88.
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, qsizetype(sizeof buffer - outLeft));
        if (rc == size_t(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    if (ok) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        // A null input makes iconv put out anything it still holds.
        if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
            ok = false;
        out.append(buffer, qsizetype(sizeof buffer - outLeft));
    }
    iconv_close(cd);
    return ok;
}

QByteArray untilNul(const char* field, std::size_t size)
{
    return field ? QByteArray(field, qsizetype(strnlen(field, size))) : QByteArray();
}

} // namespace

QString DeviceText::fromGb18030(const char* field, std::size_t size)
{
    QByteArray utf8;
    if (!convert("UTF-8", "GB18030", untilNul(field, size), utf8))
        return {};
    return QString::fromUtf8(utf8);
}

QByteArray DeviceText::toGb18030(const QString& text, std::size_t maxBytes)
{
    QByteArray out;
    // Character by character, so that the cut falls between two characters.
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character and must be converted whole.
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QByteArray one;
        if (!convert("GB18030", "UTF-8", text.mid(i, step).toUtf8(), one))
            return {};
        // With a limit of 127, 63 two-byte characters fill 126 bytes; another would make 128, so
        // the loop stops there.
        if (std::size_t(out.size() + one.size()) > maxBytes)
            break;
        out += one;
        i += step;
    }
    return out;
}

QString DeviceText::fromUtf8(const char* field, std::size_t size)
{
    const QByteArray bytes = untilNul(field, size);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // Malformed bytes give an empty string instead of text with replacement characters.
    return decoder.hasError() ? QString() : text;
}
