/*
 * Intersects before copying, because QImage::copy() would fill areas outside the image with blank
 * pixels.
 */
#include "core/widgets/ImageClip.h"

QImage ImageClip::imageClipedWithRect(const QImage& image, const QRect& rect)
{
    const QRect part = rect.intersected(image.rect());
    if (image.isNull() || part.isEmpty())
        return {};
    QImage clip = image.copy(part);
    clip.setDevicePixelRatio(1.0);
    return clip;
}
