// Fuzz target: the flattening of devices' XML replies (core/helpers/XMLHelper).
// Input: a reply buffer as a device fills it, read as bytes and as text. Both
// readers run on a 512 KiB stack, so that nesting without a bound shows with
// small inputs; a refused reply always comes with its reason.

#include "fuzz/support/FuzzSupport.h"

#include "core/helpers/XMLHelper.h"

void kovfuzz::setUpTarget() { }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    kovfuzz::runOnStack(kovfuzz::kSmallStack, [&] {
        for (const bool asText : { false, true }) {
            QString error;
            const auto entries = asText ? XMLHelper::parserCGIXml(QString::fromUtf8(reply), &error)
                                        : XMLHelper::parserCGIXml(reply, &error);
            KOV_FUZZ_CHECK(entries || !error.isEmpty(), QStringLiteral("a refused reply gives no reason"));
        }
    });
    return 0;
}
