/*
 * Writes a class name and its values behind a short header, and reads them back. Both directions
 * must keep the same field order and stream version. The result is all or nothing: a failure at
 * any step gives an empty one.
 */
#include "platform/foundation/KeyedArchive.h"

#include "platform/foundation/VariantCodec.h"

#include <QDataStream>
#include <QIODevice>

namespace {

constexpr quint32 kMagic = 0x4b4f5641; // "KOVA"
// Bump for any change to this format.
constexpr quint16 kFormatVersion = 1;

} // namespace

QByteArray KeyedArchive::archivedData(const ArchivedObject& object)
{
    return archivedData(object.className, object.values);
}

QByteArray KeyedArchive::archivedData(const QString& className, const QVariantMap& values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(VariantCodec::kStreamVersion);
    out << kMagic << kFormatVersion << className;
    // Bytes already written are dropped when a value cannot be encoded, so no partial archive gets
    // out.
    if (!VariantCodec::encode(out, QVariant(values)))
        return {};
    return bytes;
}

std::optional<ArchivedObject> KeyedArchive::unarchiveObject(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(VariantCodec::kStreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    // Checked before the class name, so foreign data is refused without reading a string from it.
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kFormatVersion)
        return std::nullopt;
    ArchivedObject object;
    in >> object.className;
    QVariant values;
    // Bytes left over after the values mean damage. The type is tested because toMap() could turn
    // another value into an empty map without any error.
    if (in.status() != QDataStream::Ok || !VariantCodec::decode(in, values) || !in.atEnd()
        || values.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    object.values = values.toMap();
    return object;
}
