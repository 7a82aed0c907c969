/*
 * Connects a tile to a playback port: paintGL holds the port's decode lock around the base class's
 * drawing, which calls getData in turn. Snapshots take the same lock and return a copy, so the
 * image stays valid after unlocking.
 */
#include "libplay/VidGridLayer/AVPLAYLayer.h"

#include "libplay/AVPlay.h"

#include <cstring>

AVPLAYLayer::AVPLAYLayer(QWidget* parent)
    : OpenGLVidGridLayer(parent)
    , m_port(AVPLAY_NO_PORT)
{
}

bool AVPLAYLayer::getData(void** data, int* pitch, int* width, int* height)
{
    return AVPLAY_GetDecodedData(m_port, data, pitch, width, height);
}

void AVPLAYLayer::paintGL()
{
    // The lock is taken and released for the same port even if the binding
    // changed in between (it cannot: both run on the main thread).
    const int port = m_port;
    const bool locked = AVPLAY_DecodeLock(port);
    OpenGLVidGridLayer::paintGL();
    if (locked)
        AVPLAY_DecodeUnLock(port);
}

QImage AVPLAYLayer::snap() { return snapOfPort(m_port); }

QImage AVPLAYLayer::snapOfPort(int port)
{
    if (!AVPLAY_DecodeLock(port))
        return {};
    void* data = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    QImage image;
    // The pitch test keeps each row's copy within that row of the source.
    if (AVPLAY_GetSnapData(port, &data, &pitch, &width, &height) && data && width > 0 && height > 0
        && pitch >= width * 3) {
        image = QImage(width, height, QImage::Format_RGB888);
        const auto* rows = static_cast<const uchar*>(data);
        // Copied row by row because QImage pads its lines to 4 bytes: a width of 5 uses 15 bytes
        // of 16.
        for (int y = 0; y < height && !image.isNull(); ++y)
            std::memcpy(
                image.scanLine(y), rows + static_cast<ptrdiff_t>(y) * pitch, static_cast<size_t>(width) * 3);
    }
    AVPLAY_DecodeUnLock(port);
    return image;
}
