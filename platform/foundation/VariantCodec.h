#pragma once

// The encoding of values shared by KeyedArchive and UserDefaults: a tagged tree
// written on a QDataStream. Decoding treats its input as untrusted: every count
// is checked against the bytes left and nesting is bounded, so damaged data gives
// false instead of a huge allocation.

#include <QDataStream>
#include <QVariant>

class VariantCodec {
public:
    // The stream version both sides use; part of the stored formats.
    static constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
    static constexpr int kMaxDepth = 32;

    static void encode(QDataStream& out, const QVariant& value);
    static bool decode(QDataStream& in, QVariant& value, int depth = 0);

    static QByteArray toBytes(const QVariant& value);
    // False when `bytes` is not exactly one encoded value.
    static bool fromBytes(const QByteArray& bytes, QVariant& value);
};
