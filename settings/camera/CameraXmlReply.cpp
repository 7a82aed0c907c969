/*
 * Turns a camera's XML reply into an owned byte array: reading() builds the request's I/O, which
 * fills a zeroed stack buffer, and text() cuts it at the first NUL.
 */
#include "settings/camera/CameraXmlReply.h"

#include "gateway/DispatchCenter.h"
#include "sdk/include/TarvexNetSDK.h"

#include <array>
#include <cstring>

std::function<std::optional<QByteArray>(const SettingViewController::RequestContext&)>
CameraXmlReply::reading(int code)
{
    return [code](const SettingViewController::RequestContext& context) -> std::optional<QByteArray> {
        std::array<char, kBufferSize> cgiBuffer {};
        NetConfigParam block {};
        block.slot[0] = cgiBuffer.data();
        if (!context.center.getConfig(&block, code, &context.device))
            return std::nullopt;
        return text(cgiBuffer.data(), cgiBuffer.size());
    };
}

QByteArray CameraXmlReply::text(const char* buffer, std::size_t size)
{
    // The bytes are copied, so the result outlives the buffer. A reply of "<a/>" gives 4 bytes,
    // and a full buffer without a NUL gives all `size` bytes.
    return QByteArray(buffer, qsizetype(strnlen(buffer, size)));
}
