#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/DefaultsFileFormat.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/VariantCodec.h"

#include <QSettings>

#include <mutex>

namespace {

// Every value is kept in the encoding of VariantCodec, so that numbers,
// booleans and maps come back with the type they were stored with (QSettings'
// own text form turns them all into strings), in the file form of DefaultsFileFormat.

// QSettings reads "/" and "\" in a key as group separators; keys here are flat
// (one of them is a folder path), so both are escaped, together with "%".
QString settingsKey(const QString& key)
{
    QString escaped;
    escaped.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('%'))
            escaped += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            escaped += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("%5C");
        else
            escaped += c;
    }
    return escaped;
}

QVariant decodeValue(const QVariant& stored)
{
    QVariant value;
    if (!stored.isValid() || !VariantCodec::fromBytes(stored.toByteArray(), value))
        return {};
    return value;
}

} // namespace

struct UserDefaults::Impl {
    explicit Impl(const QString& filePath)
        : settings(filePath, DefaultsFileFormat::format())
    {
    }
    mutable std::mutex mutex;
    QSettings settings;
};

UserDefaults& UserDefaults::standardUserDefaults()
{
    static UserDefaults defaults([] {
        const QString folder = Paths::configuration();
        Paths::ensureFolder(folder);
        return folder + QStringLiteral("/defaults.ini");
    }());
    return defaults;
}

UserDefaults::UserDefaults(const QString& filePath)
    : d(std::make_unique<Impl>(filePath))
{
}

UserDefaults::~UserDefaults()
{
    std::lock_guard lock(d->mutex);
    d->settings.sync();
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(d->mutex);
    return decodeValue(d->settings.value(settingsKey(key)));
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.canConvert<QString>() ? value.toString() : QString();
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

bool UserDefaults::boolForKey(const QString& key) const { return objectForKey(key).toBool(); }

long long UserDefaults::integerForKey(const QString& key) const { return objectForKey(key).toLongLong(); }

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(d->mutex);
    return d->settings.contains(settingsKey(key));
}

bool UserDefaults::setObject(const QVariant& value, const QString& key)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return true;
    }
    const QByteArray bytes = VariantCodec::toBytes(value);
    if (bytes.isEmpty()) {
        qWarning("UserDefaults: a value of type %s is not stored", value.typeName());
        return false;
    }
    std::lock_guard lock(d->mutex);
    d->settings.setValue(settingsKey(key), bytes);
    return true;
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    std::lock_guard lock(d->mutex);
    d->settings.remove(settingsKey(key));
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(d->mutex);
    d->settings.sync();
    return d->settings.status() == QSettings::NoError;
}
