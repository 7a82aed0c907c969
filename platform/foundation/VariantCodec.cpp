/*
 * Values are turned into a tagged byte form and back: one tag byte, then a payload whose layout
 * depends on the tag. Lists and maps recurse through encode() and decode(), which count the depth
 * and stop at the same limit. Decoding compares lengths and counts with the bytes left before it
 * allocates or loops, and one bad element fails the whole value. toBytes() and fromBytes() set the
 * stream version around this, and the reader also requires that the input is used up exactly.
 */
#include "platform/foundation/VariantCodec.h"

#include <QDateTime>
#include <QIODevice>
#include <QStringList>
#include <QtEndian>

#include <limits>

namespace {

// Tags of the stored form; never renumber or reuse them.
enum Tag : quint8 {
    TagInvalid = 0,
    TagBool = 1,
    TagInt = 2,
    TagUInt = 3,
    TagDouble = 4,
    TagString = 5,
    TagBytes = 6,
    TagList = 7,
    TagMap = 8,
    TagStringList = 9,
    // 10 and 11 held a date-time and any other type in Qt's own stream form, which bounds no
    // count or nesting and names time-zone files from its input. Nothing stored them; they
    // are refused.
    TagRetiredQtDateTime = 10,
    TagRetiredQtVariant = 11,
    TagDateTime = 12,
};

// The kinds of a stored date-time, each followed by its milliseconds since the epoch
// (and the offset from UTC, in seconds, for KindOffset).
enum DateTimeKind : quint8 {
    KindInvalid = 0,
    KindLocal = 1,
    KindUtc = 2,
    KindOffset = 3,
};

// Years 1 to 9999: what a stored date-time may be.
constexpr qint64 kMinMSecs = -62135596800000LL;
// Both limits are inclusive and count in UTC, so a local or offset time near either end is judged
// by its UTC instant.
constexpr qint64 kMaxMSecs = 253402300799999LL;
// 86399 seconds, one short of a full day, allowed in either direction.
constexpr qint32 kMaxOffsetSeconds = 24 * 3600 - 1;

// The length written for a null text or byte array.
constexpr quint32 kNullLength = 0xffffffffu;

qint64 bytesLeft(const QDataStream& in)
{
    const QIODevice* device = in.device();
    // Without a device nothing is left, so any count or length above zero is refused.
    return device ? device->bytesAvailable() : 0;
}

// True when `count` elements of at least `minBytes` bytes each can still follow.
bool countFits(const QDataStream& in, quint32 count, qint64 minBytes)
{
    // The product is taken in 64 bits: the largest count times 5 is 21474836475, which would wrap
    // in 32 bits. The status is tested too, because a count that could not be read is 0 and would
    // pass for an empty container.
    return in.status() == QDataStream::Ok && qint64(count) * minBytes <= bytesLeft(in);
}

// The length before a text or byte array: false when it cannot be read or is more than what
// is left; `isNull` for the length of a null one.
bool readLength(QDataStream& in, quint32& length, bool& isNull)
{
    in >> length;
    if (in.status() != QDataStream::Ok)
        return false;
    // Tested before the bounds, since the null marker is itself larger than any length they allow.
    isNull = length == kNullLength;
    // The int limit is there because the callers pass the length to readRawData() as an int.
    return isNull || (length <= quint32(std::numeric_limits<int>::max()) && qint64(length) <= bytesLeft(in));
}

bool readString(QDataStream& in, QString& text)
{
    quint32 length = 0;
    bool isNull = false;
    if (!readLength(in, length, isNull))
        return false;
    text = QString();
    if (isNull)
        return true;
    // UTF-16, two bytes a unit, in the stream's (big-endian) order.
    if (length % 2 != 0)
        return false;
    // "Hi" is stored as length 4 and the bytes 00 48 00 69: four raw bytes are read, the text gets
    // two units, and they are taken from offsets 0 and 2. The length was checked against the
    // input, so this allocation cannot exceed what was supplied.
    QByteArray raw(qsizetype(length), Qt::Uninitialized);
    if (in.readRawData(raw.data(), int(length)) != int(length))
        return false;
    text.resize(qsizetype(length / 2));
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromBigEndian<quint16>(raw.constData() + 2 * i));
    return true;
}

bool readBytes(QDataStream& in, QByteArray& bytes)
{
    quint32 length = 0;
    bool isNull = false;
    if (!readLength(in, length, isNull))
        return false;
    bytes = QByteArray();
    if (isNull)
        return true;
    bytes.resize(qsizetype(length));
    return in.readRawData(bytes.data(), int(length)) == int(length);
}

bool encodeDateTime(QDataStream& out, const QDateTime& dateTime)
{
    out << quint8(TagDateTime);
    if (!dateTime.isValid()) {
        // The kind stands alone here; decodeDateTime() returns for it before it reads any
        // milliseconds.
        out << quint8(KindInvalid);
        return true;
    }
    const qint64 msecs = dateTime.toMSecsSinceEpoch();
    if (msecs < kMinMSecs || msecs > kMaxMSecs)
        return false;
    switch (dateTime.timeSpec()) {
    case Qt::LocalTime:
        // What is stored is the instant, not the clock reading, so a machine in another time zone
        // shows a different local time for it.
        out << quint8(KindLocal) << msecs;
        return true;
    case Qt::UTC:
        out << quint8(KindUtc) << msecs;
        return true;
    case Qt::OffsetFromUTC:
        // The offset goes along so that the clock reading comes back as well; two hours east of
        // UTC is 7200.
        out << quint8(KindOffset) << msecs << qint32(dateTime.offsetFromUtc());
        return true;
    case Qt::TimeZone:
        break; // a named zone: nothing the system stores
    }
    return false;
}

bool decodeDateTime(QDataStream& in, QVariant& value)
{
    quint8 kind = 0;
    in >> kind;
    if (in.status() != QDataStream::Ok)
        return false;
    if (kind == KindInvalid) {
        value = QDateTime();
        return true;
    }
    qint64 msecs = 0;
    in >> msecs;
    // The range is enforced again on reading, as the bytes need not come from encodeDateTime().
    if (in.status() != QDataStream::Ok || msecs < kMinMSecs || msecs > kMaxMSecs)
        return false;
    switch (kind) {
    case KindLocal:
        value = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        return true;
    case KindUtc:
        value = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        return true;
    case KindOffset: {
        qint32 offset = 0;
        in >> offset;
        if (in.status() != QDataStream::Ok || offset < -kMaxOffsetSeconds || offset > kMaxOffsetSeconds)
            return false;
        value = QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// On false, `out` may already hold a tag, a count or some of the items, so the caller has to
// discard what was written, as toBytes() does.
bool VariantCodec::encode(QDataStream& out, const QVariant& value, int depth)
{
    // A container at exactly kMaxDepth can be written only when it is empty, because its items are
    // one level deeper.
    if (depth > kMaxDepth)
        return false;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        out << quint8(TagInvalid);
        return true;
    case QMetaType::Bool:
        out << quint8(TagBool) << value.toBool();
        return true;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        // Narrow types are widened and their width is not recorded: a short 5 comes back as an int
        // 5.
        out << quint8(TagInt) << qint64(value.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Unsigned values have their own tag because the upper half of the 64-bit range does not
        // fit in a qint64.
        out << quint8(TagUInt) << quint64(value.toULongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        out << quint8(TagDouble) << value.toDouble();
        return true;
    case QMetaType::QString:
        // The stream writes a byte length and the UTF-16 units, or the null marker alone.
        // readString() takes this apart by hand so that the length is checked before memory is
        // reserved.
        out << quint8(TagString) << value.toString();
        return true;
    case QMetaType::QByteArray:
        out << quint8(TagBytes) << value.toByteArray();
        return true;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        // A list holding the int 5 takes 14 bytes: the tag, four for the count 1, then the item's
        // tag and eight bytes for its number.
        out << quint8(TagList) << quint32(list.size());
        for (const QVariant& item : list) {
            if (!encode(out, item, depth + 1))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out << quint8(TagMap) << quint32(map.size());
        // The map iterates in key order, so equal maps are written in the same order. Keys carry
        // no tag, as they are always text.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out << it.key();
            if (!encode(out, it.value(), depth + 1))
                return false;
        }
        return true;
    }
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        // A separate tag lets the value come back as a QStringList instead of a QVariantList; the
        // items need no tags of their own.
        out << quint8(TagStringList) << quint32(list.size());
        for (const QString& item : list)
            out << item;
        return true;
    }
    case QMetaType::QDateTime:
        return encodeDateTime(out, value.toDateTime());
    default:
        // An unsupported type anywhere inside a list or map makes the whole value fail.
        return false;
    }
}

// `value` has a meaning only when the result is true; a short read may have put a zero into it
// before the final status test.
bool VariantCodec::decode(QDataStream& in, QVariant& value, int depth)
{
    // A nested list costs only five bytes, so without this limit a small input could drive the
    // recursion very deep.
    if (depth > kMaxDepth)
        return false;
    quint8 tag = 0;
    in >> tag;
    // A tag that could not be read stays 0, which equals TagInvalid; the status tells a cut-off
    // input from a stored invalid value.
    if (in.status() != QDataStream::Ok)
        return false;
    switch (tag) {
    case TagInvalid:
        value = QVariant();
        break;
    case TagBool: {
        bool b = false;
        in >> b;
        value = b;
        break;
    }
    case TagInt: {
        qint64 n = 0;
        in >> n;
        // Stored ints come back as int when they fit, as they were most often given.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            value = int(n);
        else
            value = qlonglong(n);
        break;
    }
    case TagUInt: {
        quint64 n = 0;
        in >> n;
        // Narrowed like the signed case: 4294967295 comes back as uint, 4294967296 as qulonglong.
        if (n <= std::numeric_limits<uint>::max())
            value = uint(n);
        else
            value = qulonglong(n);
        break;
    }
    case TagDouble: {
        double x = 0;
        in >> x;
        value = x;
        break;
    }
    case TagString: {
        QString s;
        if (!readString(in, s))
            return false;
        value = s;
        break;
    }
    case TagBytes: {
        QByteArray b;
        if (!readBytes(in, b))
            return false;
        value = b;
        break;
    }
    case TagList: {
        quint32 count = 0;
        in >> count;
        // A count of 4294967295 with ten bytes left is refused here instead of starting the loop.
        // An invalid item is a bare tag, so one byte is the true minimum.
        if (!countFits(in, count, 1)) // a tag at least
            return false;
        QVariantList list;
        for (quint32 i = 0; i < count; ++i) {
            QVariant item;
            if (!decode(in, item, depth + 1))
                return false;
            list.append(item);
        }
        value = list;
        break;
    }
    case TagMap: {
        quint32 count = 0;
        in >> count;
        // An empty key takes four bytes and an invalid item one, so three entries need at least
        // 15.
        if (!countFits(in, count, 5)) // a key's length and a tag at least
            return false;
        QVariantMap map;
        for (quint32 i = 0; i < count; ++i) {
            QString key;
            QVariant item;
            if (!readString(in, key) || !decode(in, item, depth + 1))
                return false;
            // When a key occurs twice in the input, the later item replaces the earlier one.
            map.insert(key, item);
        }
        value = map;
        break;
    }
    case TagStringList: {
        quint32 count = 0;
        in >> count;
        if (!countFits(in, count, 4)) // a length at least
            return false;
        QStringList list;
        for (quint32 i = 0; i < count; ++i) {
            QString item;
            if (!readString(in, item))
                return false;
            list.append(item);
        }
        value = list;
        break;
    }
    case TagDateTime:
        if (!decodeDateTime(in, value))
            return false;
        break;
    default: // retired and unknown tags
        return false;
    }
    // Catches short reads in the fixed-size cases above, which do not test the status themselves.
    return in.status() == QDataStream::Ok;
}

QByteArray VariantCodec::toBytes(const QVariant& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Must be the same version as in fromBytes(), since the stream's layout of a type can depend
    // on it.
    out.setVersion(kStreamVersion);
    // An empty result can only mean failure, because even an invalid variant is written as one tag
    // byte.
    if (!encode(out, value))
        return {};
    return bytes;
}

bool VariantCodec::fromBytes(const QByteArray& bytes, QVariant& value)
{
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    // Decoded into a local so that the caller's value stays untouched on failure.
    QVariant decoded;
    // Bytes left after a complete value are an error: the 14-byte list above with one more byte is
    // refused. Empty input fails at the tag.
    if (!decode(in, decoded) || !in.atEnd())
        return false;
    value = decoded;
    return true;
}
