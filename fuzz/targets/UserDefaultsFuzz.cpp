// Fuzz target: the user defaults file (platform/foundation UserDefaults). Input:
// the bytes of defaults.ini. Every key the file holds is read through each typed
// reader on a 512 KiB stack, as is the key the database reads at its first start.
// A value read can be stored under another key and read back, and after one
// round it reads back the same.

#include "fuzz/support/FuzzSupport.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VariantCodec.h"

#include <QSettings>

namespace {

constexpr int kMaxKeys = 64;

// The store's own key for a key of the file: its escapes undone.
QString storeKey(QString fileKey)
{
    return fileKey.replace(QStringLiteral("%2F"), QStringLiteral("/"))
        .replace(QStringLiteral("%5C"), QStringLiteral("\\"))
        .replace(QStringLiteral("%25"), QStringLiteral("%"));
}

} // namespace

void kovfuzz::setUpTarget() { }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kovfuzz::RunFolder folder;
    const QString path = folder.path() + QStringLiteral("/defaults.ini");
    kovfuzz::writeFile(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QStringList keys = QSettings(path, QSettings::IniFormat).allKeys().mid(0, kMaxKeys);
    keys.append(QStringLiteral("KOVAdminInitialPassword"));
    kovfuzz::runOnStack(kovfuzz::kSmallStack, [&] {
        UserDefaults defaults(path);
        for (const QString& fileKey : keys) {
            const QString key = storeKey(fileKey);
            const QVariant value = defaults.objectForKey(key);
            defaults.stringForKey(key);
            defaults.dataForKey(key);
            defaults.boolForKey(key);
            defaults.integerForKey(key);
            defaults.contains(key);
            if (!value.isValid())
                continue;
            // Stored twice: the first round may normalise the value (a date with a zero offset reads as UTC).
            const QString copyKey = QStringLiteral("kov fuzz copy");
            defaults.setObject(value, copyKey);
            const QVariant once = defaults.objectForKey(copyKey);
            defaults.setObject(once, copyKey);
            const QVariant twice = defaults.objectForKey(copyKey);
            KOV_FUZZ_CHECK(once.isValid() && VariantCodec::toBytes(twice) == VariantCodec::toBytes(once),
                QStringLiteral("the value of %1 (%2) does not read back once stored")
                    .arg(key, value.typeName()));
        }
    });
    return 0;
}
