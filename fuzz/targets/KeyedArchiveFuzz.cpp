// Fuzz target: keyed archives and the value encoding they share with the user
// defaults (platform/foundation). Input: the bytes of an archive, which are also
// tried as one encoded value. Decoding runs on a 512 KiB stack, so that nesting
// without a bound shows with small inputs. What decodes can be stored and read
// back, and after one round its stored form no longer changes (the first round
// may normalise a value, as Qt reads a date with a zero offset as one in UTC).

#include "fuzz/support/FuzzSupport.h"

#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/VariantCodec.h"

#include <QVariant>

#include <functional>
#include <optional>

namespace {

// Stores and reads back twice; `what` names the kind of value in a report.
void checkRoundTrips(const QByteArray& stored,
    const std::function<std::optional<QByteArray>(const QByteArray&)>& again, const QString& what)
{
    const std::optional<QByteArray> second = again(stored);
    KOV_FUZZ_CHECK(second.has_value(), QStringLiteral("%1 does not read back once stored").arg(what));
    const std::optional<QByteArray> third = again(*second);
    KOV_FUZZ_CHECK(third.has_value() && *third == *second,
        QStringLiteral("%1 keeps changing as it is stored again").arg(what));
}

// Read back and stored again, or nothing when it does not read.
std::optional<QByteArray> rearchived(const QByteArray& bytes)
{
    const auto object = KeyedArchive::unarchiveObject(bytes);
    return object ? std::optional(KeyedArchive::archivedData(*object)) : std::nullopt;
}

std::optional<QByteArray> reencoded(const QByteArray& bytes)
{
    QVariant value;
    return VariantCodec::fromBytes(bytes, value) ? std::optional(VariantCodec::toBytes(value)) : std::nullopt;
}

} // namespace

void kovfuzz::setUpTarget() { }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    kovfuzz::runOnStack(kovfuzz::kSmallStack, [&] {
        if (const auto object = KeyedArchive::unarchiveObject(input))
            checkRoundTrips(KeyedArchive::archivedData(*object), rearchived,
                QStringLiteral("an object of class %1").arg(object->className));
        QVariant value;
        if (VariantCodec::fromBytes(input, value))
            checkRoundTrips(VariantCodec::toBytes(value), reencoded,
                QStringLiteral("a value of type %1").arg(QLatin1String(value.typeName())));
    });
    return 0;
}
