#pragma once

// The encoding of values shared by KeyedArchive and UserDefaults: a tagged tree of our own,
// written on a QDataStream. It holds what the system keeps: booleans, integers, doubles, texts,
// bytes, date-times in local time, UTC or at a fixed offset, and lists, text lists and
// text-keyed maps of these; any other type is refused when encoding. Decoding treats its input
// as untrusted: every count and length is checked against the bytes left and nesting is
// bounded, so damaged data gives false instead of a huge allocation or a deep recursion.

#include <QDataStream>
#include <QVariant>

class VariantCodec {
public:
    // The stream version both sides use; part of the stored formats.
    static constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
    // Containers nest at most this deep below the value given (the same bound on both sides).
    static constexpr int kMaxDepth = 32;

    // False, with part of the value possibly written, when the value holds a type outside
    // the encoding or nests deeper than kMaxDepth.
    static bool encode(QDataStream& out, const QVariant& value, int depth = 0);
    static bool decode(QDataStream& in, QVariant& value, int depth = 0);

    // Empty when the value cannot be encoded (an encoded value is never empty).
    static QByteArray toBytes(const QVariant& value);
    // False when `bytes` is not exactly one encoded value.
    static bool fromBytes(const QByteArray& bytes, QVariant& value);
};
