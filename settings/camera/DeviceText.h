#pragma once

// The texts of device records in the encodings they travel in: GB18030 (device
// names and information) and UTF-8 (logins, log entries), each up to its first
// NUL within its field; a text that does not decode reads as empty. Encoding
// cuts at a character boundary so that the text and its NUL fit the field.

#include <QByteArray>
#include <QString>

#include <cstddef>

class DeviceText {
public:
    static QString fromGb18030(const char* field, std::size_t size);
    // At most `maxBytes` bytes, never half a character; empty when the text cannot be encoded.
    static QByteArray toGb18030(const QString& text, std::size_t maxBytes);
    static QString fromUtf8(const char* field, std::size_t size);

    template <std::size_t N> static QString fromGb18030(const char (&field)[N])
    {
        return fromGb18030(field, N);
    }
    template <std::size_t N> static QString fromUtf8(const char (&field)[N]) { return fromUtf8(field, N); }
};
