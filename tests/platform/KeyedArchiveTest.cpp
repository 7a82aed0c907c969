#include "platform/foundation/KeyedArchive.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QRect>
#include <QStringList>
#include <QTimeZone>

namespace {

ArchivedObject sampleObject()
{
    QVariantMap cell { { "channel", 3 }, { "stream", 1u }, { "name", QStringLiteral("门口 %s") } };
    ArchivedObject object;
    object.className = QStringLiteral("LayoutState");
    object.values = {
        { "cells", QVariantList { cell, QVariant(), 2.5, true } },
        { "frames", QByteArray("\x00\x01\x02", 3) },
        { "names", QStringList { "a", "" } },
        { "saved", QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC) },
        { "rect", QRect(1, 2, 30, 40) },
        { "nested",
            KeyedArchive::archivedData(
                QStringLiteral("Inner"), QVariantMap { { "k", qlonglong(-1ll << 40) } }) },
    };
    return object;
}

} // namespace

TEST(KeyedArchive, RoundTripKeepsClassNameTypesAndNestedArchives)
{
    const ArchivedObject object = sampleObject();
    const auto back = KeyedArchive::unarchiveObject(KeyedArchive::archivedData(object));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->className, object.className);
    EXPECT_EQ(back->values, object.values);
    EXPECT_EQ(back->values.value("rect").typeId(), QMetaType::QRect);

    const auto inner = KeyedArchive::unarchiveObject(back->values.value("nested").toByteArray());
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->className, QStringLiteral("Inner"));
    EXPECT_EQ(inner->values.value("k").toLongLong(), -1ll << 40);

    const auto empty = KeyedArchive::unarchiveObject(KeyedArchive::archivedData(QString(), {}));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->values.isEmpty());
}

TEST(KeyedArchive, DamagedDataIsRefused)
{
    const QByteArray good = KeyedArchive::archivedData(sampleObject());
    // A list claiming four thousand million items must be refused, not allocated.
    QByteArray hugeCount;
    {
        QDataStream out(&hugeCount, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(0x4b4f5641) << quint16(1) << QStringLiteral("X") << quint8(7) << quint32(0xfffffff0);
    }
    QByteArray deep;
    {
        QDataStream out(&deep, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(0x4b4f5641) << quint16(1) << QStringLiteral("X");
        for (int i = 0; i < 10000; ++i)
            out << quint8(7) << quint32(1); // lists inside lists
    }
    QByteArray wrongMagic = good;
    wrongMagic[0] = 'X';

    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        { "empty", QByteArray() },
        { "not an archive", QByteArray("plain text, not an archive") },
        { "wrong magic", wrongMagic },
        { "truncated", good.left(good.size() - 5) },
        { "trailing bytes", good + "x" },
        { "huge count", hugeCount },
        { "nesting too deep", deep },
        { "top level is not a map",
            [] {
                QByteArray b;
                QDataStream out(&b, QIODevice::WriteOnly);
                out.setVersion(QDataStream::Qt_6_0);
                out << quint32(0x4b4f5641) << quint16(1) << QStringLiteral("X") << quint8(2) << qint64(5);
                return b;
            }() },
        { "future version",
            [&] {
                QByteArray b = good;
                b[5] = 2;
                return b;
            }() },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(KeyedArchive::unarchiveObject(c.data).has_value()) << c.name;
}
