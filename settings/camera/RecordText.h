#pragma once

// A text copied into a fixed record field as UTF-8, cut at a character boundary so that
// it fits with its terminating NUL (the test records of the mail and FTP panes). Pure.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstring>

class RecordText {
public:
    // The UTF-8 bytes of `text`, at most `maxBytes` of them, ending on a character boundary.
    static QByteArray cutUtf8(const QString& text, std::size_t maxBytes)
    {
        QByteArray bytes = text.toUtf8();
        if (std::size_t(bytes.size()) <= maxBytes)
            return bytes;
        qsizetype end = qsizetype(maxBytes);
        // Back over continuation bytes to the start of the character that does not fit.
        while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
            --end;
        bytes.truncate(end);
        return bytes;
    }
    static void putUtf8Cut(char* field, std::size_t size, const QString& text)
    {
        if (size == 0)
            return;
        const QByteArray bytes = cutUtf8(text, size - 1);
        std::memset(field, 0, size);
        std::memcpy(field, bytes.constData(), std::size_t(bytes.size()));
    }
    template <std::size_t N> static void putUtf8Cut(char (&field)[N], const QString& text)
    {
        putUtf8Cut(field, N, text);
    }
};
