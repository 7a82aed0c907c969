#pragma once

// Keyed archiving: an object graph saved as a class name with keyed values,
// in an encoding of our own (magic, version, then a QDataStream of the class
// name and the values, the values in VariantCodec's tagged form). Values may nest
// (QVariantMap, QVariantList) and carry further archived objects as QByteArray.
// Unarchiving bounds every count and nesting level, so damaged data is refused.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

struct ArchivedObject {
    QString className;
    QVariantMap values;
};

class KeyedArchive {
public:
    // Empty when a value is of a type VariantCodec does not store, or nests too deep.
    static QByteArray archivedData(const ArchivedObject& object);
    static QByteArray archivedData(const QString& className, const QVariantMap& values);

    // Empty when the data is not an archive of ours, or is damaged.
    static std::optional<ArchivedObject> unarchiveObject(const QByteArray& data);
};
