/*
 * Tests the keyed archive from both sides: what is written must read back the same, and what
 * cannot be represented or is damaged must be refused as a whole. An archive is a magic number, a
 * version, a class name and one tagged value that has to be a map. Reading reports refusal with an
 * empty optional, writing with an empty byte array. The damaged inputs are either cut and patched
 * from a good archive or built byte by byte, most of them to break a single rule.
 */
#include "platform/foundation/KeyedArchive.h"

#include "platform/foundation/VariantCodec.h"
#include "tests/platform/HostileValues.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QRect>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

namespace {

// One object that covers the value types an archive can hold, with awkward members among them: an
// invalid variant, an empty string, bytes that start with zero, a null date-time, and another
// archive carried as plain bytes.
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
        { "local", QDateTime::fromMSecsSinceEpoch(1700000000456, Qt::LocalTime) },
        { "offset", QDateTime::fromMSecsSinceEpoch(1700000000789, Qt::OffsetFromUTC, -5 * 3600) },
        { "never", QDateTime() },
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
    // QDateTime compares equal for the same instant whatever its time spec, so the comparison of
    // the maps would not notice a lost offset or local time.
    EXPECT_EQ(back->values.value("offset").toDateTime().timeSpec(), Qt::OffsetFromUTC);
    EXPECT_EQ(back->values.value("offset").toDateTime().offsetFromUtc(), -5 * 3600);
    EXPECT_EQ(back->values.value("local").toDateTime().timeSpec(), Qt::LocalTime);

    const auto inner = KeyedArchive::unarchiveObject(back->values.value("nested").toByteArray());
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->className, QStringLiteral("Inner"));
    // -1 << 40 does not fit in 32 bits, so this fails if integers are narrowed on the way.
    EXPECT_EQ(inner->values.value("k").toLongLong(), -1ll << 40);

    // An empty name and an empty map are valid, and must not be confused with a refusal.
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
        // Pins the stream format, so the hand-made bytes do not change with the default of the Qt
        // in use.
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(0x4b4f5641) << quint16(1) << QStringLiteral("X") << quint8(7) << quint32(0xfffffff0);
    }
    QByteArray deep;
    {
        QDataStream out(&deep, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        // 10000 levels of 5 bytes each. Every count but the last is covered by the bytes after it,
        // so a check of counts alone would let the reader recurse far down; the depth limit has to
        // stop it.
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
                // The value is well formed, but it is a number where the map is required.
                out << quint32(0x4b4f5641) << quint16(1) << QStringLiteral("X") << quint8(2) << qint64(5);
                return b;
            }() },
        { "future version",
            [&] {
                QByteArray b = good;
                // The magic takes bytes 0 to 3 and the big-endian version bytes 4 and 5, so this
                // turns version 1 into 2 and leaves the rest intact.
                b[5] = 2;
                return b;
            }() },
        // Qt's own stream (the retired "other" form) bounds neither nesting nor counts.
        { "Qt stream nested 40,000 deep",
            hostile::archiveOf(hostile::retiredOther(hostile::qtNestedLists(40000))) },
        { "Qt stream asking for 64 GiB", hostile::archiveOf(hostile::retiredOther(hostile::qtHugeList())) },
        { "Qt stream of a plain number",
            hostile::archiveOf(
                hostile::retiredOther(hostile::streamBytes([](QDataStream& out) { out << QVariant(5); }))) },
        { "Qt date-time form", hostile::archiveOf(hostile::streamBytes([](QDataStream& out) {
             // The date-time is valid and complete, so the refusal has to come from its form, tag
             // 10.
             out << quint8(10) << QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
         })) },
        { "text longer than the bytes left", hostile::archiveOf(hostile::streamBytes([](QDataStream& out) {
             // The length is even, so the check for odd lengths does not catch it; only the
             // comparison with the bytes left does.
             out << quint8(5) << quint32(0x7ffffffe);
         })) },
        { "text of an odd length", hostile::archiveOf(hostile::streamBytes([](QDataStream& out) {
             // All three bytes are present, so only the odd length is wrong: text is stored as
             // UTF-16, two bytes a unit.
             out << quint8(5) << quint32(3);
             out.writeRawData("abc", 3);
         })) },
        { "bytes longer than the bytes left", hostile::archiveOf(hostile::streamBytes([](QDataStream& out) {
             out << quint8(6) << quint32(0xfffffff0);
         })) },
        { "map entries beyond the bytes left", hostile::archiveOf(hostile::streamBytes([](QDataStream& out) {
             // The smallest entry is an empty key, 4 bytes of length, and a 1-byte tag. Four
             // entries need at least 20 bytes and only 5 follow.
             out << quint8(8) << quint32(4) << quint32(0) << quint8(0); // four entries, room for one
         })) },
        { "date-time after the year 9999", hostile::archiveOf(hostile::streamBytes([](QDataStream& out) {
             // 1 << 62 milliseconds is about 146 million years after 1970.
             out << quint8(12) << quint8(2) << qint64(1LL << 62);
         })) },
        { "date-time offset beyond a day", hostile::archiveOf(hostile::streamBytes([](QDataStream& out) {
             // 86400 seconds is exactly one day, the first offset out of range by this rule; the
             // time itself, 0, is fine.
             out << quint8(12) << quint8(3) << qint64(0) << qint32(86400);
         })) },
        { "unknown date-time kind", hostile::archiveOf(hostile::streamBytes([](QDataStream& out) {
             // Kinds 2 and 3 appear in the cases above; 9 is none the reader knows, and the time
             // after it is valid.
             out << quint8(12) << quint8(9) << qint64(0);
         })) },
        { "unknown tag",
            hostile::archiveOf(hostile::streamBytes([](QDataStream& out) { out << quint8(13); })) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE(KeyedArchive::unarchiveObject(c.data).has_value()) << c.name;
}

namespace {

// `depth` lists, each holding the next, around a number.
QVariant nestedLists(int depth)
{
    // Built from the inside out: depth 0 is the bare 7, depth 2 is [[7]].
    QVariant value = 7;
    for (int i = 0; i < depth; ++i)
        value = QVariantList { value };
    return value;
}

} // namespace

TEST(KeyedArchive, ValuesOfOtherTypesOrNestedTooDeepAreNotArchived)
{
    // The values map is itself one level: its values may nest kMaxDepth - 1 more.
    const int deepest = VariantCodec::kMaxDepth - 1;
    const auto back
        = KeyedArchive::unarchiveObject(KeyedArchive::archivedData("X", { { "v", nestedLists(deepest) } }));
    // The deepest value allowed has to survive both directions, so the writer and the reader must
    // agree on the limit.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->values.value("v"), nestedLists(deepest));

    // The types here are ones a QVariant can hold but the archive has no form for, alone or inside
    // a container. A named zone is refused rather than reduced to an offset.
    const struct {
        const char* name;
        QVariant value;
    } refused[] = {
        { "rectangle", QRect(1, 2, 30, 40) },
        { "address", QUrl("http://192.168.1.10/") },
        { "hash", QVariantHash { { "k", 1 } } },
        { "date alone", QDate(2024, 10, 27) },
        { "date-time in a named zone",
            QDateTime(QDate(2024, 10, 27), QTime(2, 50), QTimeZone(QByteArrayLiteral("Europe/Berlin"))) },
        { "date-time before the year 1", QDateTime(QDate(-5, 1, 1), QTime(0, 0), Qt::UTC) },
        { "other type inside a list", QVariantList { 1, QRect() } },
        { "other type inside a map", QVariantMap { { "k", QRect() } } },
        { "nested one level too deep", nestedLists(deepest + 1) },
    };
    // One value that cannot be stored empties the whole result, so a caller does not get an
    // archive with an entry silently missing.
    for (const auto& c : refused)
        EXPECT_TRUE(KeyedArchive::archivedData("X", { { "v", c.value } }).isEmpty()) << c.name;
    // Encoded directly, without the surrounding map, a value may use all kMaxDepth levels, one
    // more than inside an archive.
    EXPECT_FALSE(VariantCodec::toBytes(nestedLists(VariantCodec::kMaxDepth)).isEmpty());
    EXPECT_TRUE(VariantCodec::toBytes(nestedLists(VariantCodec::kMaxDepth + 1)).isEmpty());
}
