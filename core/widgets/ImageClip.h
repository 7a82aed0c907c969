#pragma once

// Cutting a part out of an image (the image strips of YRButton).

#include <QImage>
#include <QRect>

class ImageClip {
public:
    // The pixels of `image` inside `rect` (in pixels of that image, clipped to it),
    // as a new image of that part's pixel size at one point per pixel; null when
    // the rectangle lies outside the image.
    static QImage imageClipedWithRect(const QImage& image, const QRect& rect);
};
