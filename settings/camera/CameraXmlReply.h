#pragma once

// The read of a camera code that answers XML text into a 1024-byte buffer (slot 0): the
// text up to its first NUL within the buffer, never past it. Runs on the request's thread.

#include "admin/SettingViewController.h"

#include <QByteArray>

#include <optional>

class CameraXmlReply {
public:
    static constexpr int kBufferSize = 1024;

    // The I/O of a pane request that reads the reply of `code`: its text, or nothing.
    static std::function<std::optional<QByteArray>(const SettingViewController::RequestContext&)> reading(
        int code);
    // The text of a reply buffer: up to its first NUL, at most `size` bytes.
    static QByteArray text(const char* buffer, std::size_t size);
};
