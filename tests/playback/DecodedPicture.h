#pragma once

// The size of the last picture a media engine port decoded (empty when none).

#include "libplay/AVPlay.h"

#include <QSize>

namespace pbtest {

inline QSize pictureOfPort(int port)
{
    QSize size;
    if (port < 0 || !AVPLAY_DecodeLock(port))
        return size;
    void* data = nullptr;
    int pitch = 0, width = 0, height = 0;
    if (AVPLAY_GetDecodedData(port, &data, &pitch, &width, &height))
        size = QSize(width, height);
    AVPLAY_DecodeUnLock(port);
    return size;
}

} // namespace pbtest
