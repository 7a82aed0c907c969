#include "core/widgets/ImageSaveAsJpegWithName.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageWriter>

#include <cstdio>

QByteArray ImageSaveAsJpegWithName::bmpDataWithImage(const QImage& image)
{
    // Opaque 32-bit pixels: the BMP writer stores them as 24-bit.
    const QImage bitmap = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
    if (bitmap.isNull()) {
        std::fprintf(stderr, "imageRep == nil\n");
        return {};
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(bitmap) || data.isEmpty()) {
        std::fprintf(stderr, "imageData == nil\n");
        return {};
    }
    return data;
}

bool ImageSaveAsJpegWithName::saveAsBmpWithName(const QImage& image, const QString& fileName)
{
    std::fprintf(stderr, "running in %s,'%s',fileName = %s\n", "QImage",
        "saveAsBmpWithName:", fileName.toLocal8Bit().constData());
    const QByteArray data = bmpDataWithImage(image);
    if (data.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The bytes may still sit in the file's buffer: a failure to flush them (a full disk) is a
    // failure to save.
    return file.write(data) == data.size() && file.flush();
}
