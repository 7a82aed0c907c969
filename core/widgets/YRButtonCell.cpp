/*
 * Picks the picture a button draws from its hover, highlighted and enabled flags, and paints it
 * centred. drawImage() asks imageToDraw(), which asks the named-image getters; these load through
 * lookUp() into one cache slot per variant. When no named image is found, the caller's image is
 * used, tinted if the cell is disabled.
 */
#include "core/widgets/YRButtonCell.h"

#include "core/widgets/KOVImages.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace {
constexpr qreal kDarkenAlpha = 0.5;
}

void YRButtonCell::setImageName(const QString& name)
{
    // The same name keeps the pictures already loaded. A new name must empty the slots, or
    // lookUp() would go on returning pictures of the old name.
    if (name == m_imageName)
        return;
    m_imageName = name;
    m_hoverImage = QPixmap();
    m_disableImage = QPixmap();
}

void YRButtonCell::setAlternateImageName(const QString& name)
{
    if (name == m_alternateImageName)
        return;
    m_alternateImageName = name;
    m_alternateHoverImage = QPixmap();
}

QPixmap YRButtonCell::lookUp(QPixmap& cache, const QString& name)
{
    if (cache.isNull())
        cache = KOVImages::imageNamed(name);
    return cache;
}

QPixmap YRButtonCell::hoverImage()
{
    if (m_imageName.isEmpty())
        return {};
    return lookUp(m_hoverImage, QStringLiteral("%1 Hover").arg(m_imageName));
}

QPixmap YRButtonCell::alternateHoverImage()
{
    if (m_alternateImageName.isEmpty())
        return {};
    return lookUp(m_alternateHoverImage, QStringLiteral("%1 Hover").arg(m_alternateImageName));
}

QPixmap YRButtonCell::disableImage()
{
    if (m_imageName.isEmpty())
        return {};
    return lookUp(m_disableImage, QStringLiteral("%1 Disable").arg(m_imageName));
}

QPixmap YRButtonCell::darkenedImage(const QPixmap& image, const QColor& tint)
{
    if (image.isNull())
        return image;
    // The conversion gives a format with an alpha channel that QPainter can paint on, whatever
    // format the pixmap had.
    QImage pixels = image.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&pixels);
    // SourceAtop keeps the image's alpha: only visible pixels are tinted.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // At half alpha an opaque channel value of 200 under a tint of 100 becomes about 150.
    QColor color = tint;
    color.setAlphaF(kDarkenAlpha);
    painter.fillRect(pixels.rect(), color);
    painter.end();
    return QPixmap::fromImage(pixels);
}

QPixmap YRButtonCell::imageToDraw(const QPixmap& image)
{
    // Hover is tested before the enabled flag, so a hovered cell takes its hover image, or the
    // plain one, even while disabled. The highlighted flag matters in this branch alone.
    if (m_hover) {
        const QPixmap hover = m_highlighted ? alternateHoverImage() : hoverImage();
        return hover.isNull() ? image : hover;
    }
    if (!m_enabled) {
        const QPixmap disabled = disableImage();
        if (!disabled.isNull())
            return disabled;
        return darkenedImage(image, QApplication::palette().color(QPalette::Dark));
    }
    return image;
}

void YRButtonCell::drawImage(QPainter& painter, const QPixmap& image, const QRectF& frame)
{
    const QPixmap chosen = imageToDraw(image);
    if (chosen.isNull())
        return;
    const QSizeF size = QSizeF(chosen.size()) / chosen.devicePixelRatio();
    // The pixel size is divided by the device pixel ratio, so a high-resolution picture covers the
    // same area as its plain form.
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(frame.center());
    painter.drawPixmap(target, chosen, QRectF(chosen.rect()));
}
