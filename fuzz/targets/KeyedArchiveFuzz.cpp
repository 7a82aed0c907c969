// Fuzz target: keyed archives and the value encoding they share with the user
// defaults (platform/foundation). Input: the bytes of an archive, which are also
// tried as one encoded value. Decoding runs on a 512 KiB stack, so that nesting
// without a bound shows with small inputs. What decodes encodes again into
// bytes that decode once more to the same encoding: a value read from an
// archive can always be stored and read back.

#include "fuzz/support/FuzzSupport.h"

#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/VariantCodec.h"

#include <QVariant>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kovfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    kovfuzz::runOnStack(kovfuzz::kSmallStack, [&] {
        if (const auto object = KeyedArchive::unarchiveObject(input)) {
            const QByteArray stored = KeyedArchive::archivedData(*object);
            const auto reread = KeyedArchive::unarchiveObject(stored);
            KOV_FUZZ_CHECK(
                reread.has_value(), QStringLiteral("an archive made of an unarchived object does not open"));
            KOV_FUZZ_CHECK(
                reread->className == object->className && KeyedArchive::archivedData(*reread) == stored,
                QStringLiteral("an archived object changes when it is archived again"));
        }
        QVariant value;
        if (VariantCodec::fromBytes(input, value)) {
            const QByteArray stored = VariantCodec::toBytes(value);
            QVariant reread;
            KOV_FUZZ_CHECK(VariantCodec::fromBytes(stored, reread),
                QStringLiteral("a decoded value of type %1 does not decode once encoded")
                    .arg(value.typeName()));
            KOV_FUZZ_CHECK(VariantCodec::toBytes(reread) == stored,
                QStringLiteral("a value of type %1 changes when it is stored again").arg(value.typeName()));
        }
    });
    return 0;
}
