#pragma once

// Writing an image as a BMP file (the live view's snapshots).

#include <QByteArray>
#include <QImage>
#include <QString>

class ImageSaveAsJpegWithName {
public:
    // Writes `image` as an uncompressed 24-bit BMP to `fileName` (not atomically).
    // Answers true when the file was written; a failure is logged and answered false.
    static bool saveAsBmpWithName(const QImage& image, const QString& fileName);
    // The bytes of that BMP file; empty when the image is null or cannot be encoded.
    static QByteArray bmpDataWithImage(const QImage& image);
};
