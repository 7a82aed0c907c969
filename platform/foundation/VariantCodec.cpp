#include "platform/foundation/VariantCodec.h"

#include <QDateTime>
#include <QIODevice>
#include <QStringList>

#include <limits>

namespace {

// Tags of the stored form; never renumber them.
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
    TagDateTime = 10,
    TagOther = 11, // any other type, as Qt's own QVariant stream inside a byte array
};

bool countFits(QDataStream& in, quint32 count)
{
    // Each element takes at least one byte, so a larger count is damage.
    const QIODevice* device = in.device();
    return device && qint64(count) <= device->bytesAvailable();
}

} // namespace

void VariantCodec::encode(QDataStream& out, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        out << quint8(TagInvalid);
        return;
    case QMetaType::Bool:
        out << quint8(TagBool) << value.toBool();
        return;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        out << quint8(TagInt) << qint64(value.toLongLong());
        return;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        out << quint8(TagUInt) << quint64(value.toULongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out << quint8(TagDouble) << value.toDouble();
        return;
    case QMetaType::QString:
        out << quint8(TagString) << value.toString();
        return;
    case QMetaType::QByteArray:
        out << quint8(TagBytes) << value.toByteArray();
        return;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        out << quint8(TagList) << quint32(list.size());
        for (const QVariant& item : list)
            encode(out, item);
        return;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out << quint8(TagMap) << quint32(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out << it.key();
            encode(out, it.value());
        }
        return;
    }
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        out << quint8(TagStringList) << quint32(list.size());
        for (const QString& item : list)
            out << item;
        return;
    }
    case QMetaType::QDateTime:
        out << quint8(TagDateTime) << value.toDateTime();
        return;
    default: {
        QByteArray bytes;
        QDataStream inner(&bytes, QIODevice::WriteOnly);
        inner.setVersion(kStreamVersion);
        inner << value;
        out << quint8(TagOther) << bytes;
        return;
    }
    }
}

bool VariantCodec::decode(QDataStream& in, QVariant& value, int depth)
{
    if (depth > kMaxDepth)
        return false;
    quint8 tag = 0;
    in >> tag;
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
        in >> s;
        value = s;
        break;
    }
    case TagBytes: {
        QByteArray b;
        in >> b;
        value = b;
        break;
    }
    case TagList: {
        quint32 count = 0;
        in >> count;
        if (in.status() != QDataStream::Ok || !countFits(in, count))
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
        if (in.status() != QDataStream::Ok || !countFits(in, count))
            return false;
        QVariantMap map;
        for (quint32 i = 0; i < count; ++i) {
            QString key;
            in >> key;
            QVariant item;
            if (in.status() != QDataStream::Ok || !decode(in, item, depth + 1))
                return false;
            map.insert(key, item);
        }
        value = map;
        break;
    }
    case TagStringList: {
        quint32 count = 0;
        in >> count;
        if (in.status() != QDataStream::Ok || !countFits(in, count))
            return false;
        QStringList list;
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            QString item;
            in >> item;
            list.append(item);
        }
        value = list;
        break;
    }
    case TagDateTime: {
        QDateTime dt;
        in >> dt;
        value = dt;
        break;
    }
    case TagOther: {
        QByteArray bytes;
        in >> bytes;
        if (in.status() != QDataStream::Ok)
            return false;
        QDataStream inner(bytes);
        inner.setVersion(kStreamVersion);
        QVariant other;
        inner >> other;
        if (inner.status() != QDataStream::Ok || !inner.atEnd())
            return false;
        value = other;
        break;
    }
    default:
        return false;
    }
    return in.status() == QDataStream::Ok;
}

QByteArray VariantCodec::toBytes(const QVariant& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    encode(out, value);
    return bytes;
}

bool VariantCodec::fromBytes(const QByteArray& bytes, QVariant& value)
{
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    QVariant decoded;
    if (!decode(in, decoded) || !in.atEnd())
        return false;
    value = decoded;
    return true;
}
