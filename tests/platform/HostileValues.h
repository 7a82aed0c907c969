#pragma once

// Stored values that once brought the program down through KeyedArchive and UserDefaults,
// built here so that the tests (and the fuzzing seeds) can make them without keeping binaries.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMetaType>

#include <functional>

namespace hostile {

inline QByteArray streamBytes(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    write(out);
    return bytes;
}

// Qt's own QVariant stream of `depth` lists, each holding the next: 9 bytes a level.
inline QByteArray qtNestedLists(int depth)
{
    return streamBytes([depth](QDataStream& out) {
        for (int i = 0; i < depth; ++i)
            out << quint32(QMetaType::QVariantList) << quint8(0) << quint32(1);
        out << quint32(QMetaType::Int) << quint8(0) << qint32(5);
    });
}

// Qt's own QVariant stream of a list claiming 0x7fffffff items: 9 bytes that ask for 64 GiB.
inline QByteArray qtHugeList()
{
    return streamBytes([](QDataStream& out) {
        out << quint32(QMetaType::QVariantList) << quint8(0) << quint32(0x7fffffff);
    });
}

// A value in the codec's retired "other" form (tag 11): Qt's stream inside a byte array.
inline QByteArray retiredOther(const QByteArray& qtStream)
{
    return streamBytes([&](QDataStream& out) { out << quint8(11) << qtStream; });
}

// A keyed archive of class "X" whose values are the map {"v": value}, `value` being a tag
// and what follows it.
inline QByteArray archiveOf(const QByteArray& value)
{
    return streamBytes([](QDataStream& out) {
        out << quint32(0x4b4f5641) << quint16(1) << QStringLiteral("X") << quint8(8) << quint32(1)
            << QStringLiteral("v");
    }) + value;
}

} // namespace hostile
