/*
 * Shows a centred image that changes with the pointer and the button state. A strip is cut into
 * m_images, and entering or leaving the button copies one of those parts into m_image. The checked
 * or pressed state is not stored but looked up by currentImage() at each paint, where the
 * alternate image wins over the hover one. Without a strip m_images is empty and hovering changes
 * nothing.
 */
#include "core/widgets/YRButton.h"

#include "core/widgets/ImageClip.h"

#include <QEnterEvent>
#include <QPainter>

namespace {
constexpr qreal kDisabledOpacity = 0.5;
}

YRButton::YRButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
}

void YRButton::cutStrip(const QImage& strip, int parts)
{
    // The old parts go first, so a null or too narrow strip leaves none and the button keeps the
    // image it already shows.
    m_images.clear();
    if (strip.isNull())
        return;
    // One point per pixel of the strip, whatever scale it was made for.
    QImage pixels = strip;
    pixels.setDevicePixelRatio(1.0);
    // The division drops a remainder: a strip 101 pixels wide cut in 4 gives parts of 25, and the
    // last column is unused.
    const int partWidth = pixels.width() / parts;
    if (partWidth <= 0)
        return;
    for (int i = 0; i < parts; ++i) {
        const QImage part
            = ImageClip::imageClipedWithRect(pixels, QRect(i * partWidth, 0, partWidth, pixels.height()));
        m_images.append(QPixmap::fromImage(part));
    }
}

void YRButton::setImageForOnState(const QImage& strip)
{
    // An alternate image set earlier stays in place, as a two-state strip brings none.
    cutStrip(strip, 2);
    if (m_images.size() == 2)
        setImage(m_images[StripNormal]);
}

void YRButton::setImageForAllState(const QImage& strip)
{
    cutStrip(strip, 4);
    if (m_images.size() == 4) {
        setImage(m_images[StripNormal]);
        setAlternateImage(m_images[StripAlternate]);
    }
}

void YRButton::setImage(const QPixmap& image)
{
    m_image = image;
    // The size hint comes from this image, so the layout must be told. The alternate image does
    // not affect the hint and needs just a repaint.
    updateGeometry();
    update();
}

void YRButton::setAlternateImage(const QPixmap& image)
{
    m_alternateImage = image;
    update();
}

QPixmap YRButton::currentImage() const
{
    const bool on = isCheckable() ? isChecked() : isDown();
    if (on && !m_alternateImage.isNull())
        return m_alternateImage;
    return m_image;
}

QSize YRButton::sizeHint() const
{
    if (m_image.isNull())
        return QSize(24, 24);
    // The hint is in logical units: 48 pixels at a device pixel ratio of 2 give 24.
    return (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize();
}

void YRButton::mouseEntered()
{
    if (m_images.size() > StripHover)
        setImage(m_images[StripHover]);
}

void YRButton::mouseExited()
{
    if (m_images.size() > StripNormal)
        setImage(m_images[StripNormal]);
}

void YRButton::enterEvent(QEnterEvent* event)
{
    // Hover follows the pointer only while the button's window is the active one.
    if (window()->isActiveWindow())
        mouseEntered();
    QAbstractButton::enterEvent(event);
}

void YRButton::leaveEvent(QEvent* event)
{
    // Unlike entering, leaving does not ask for an active window, so a button hovered when its
    // window lost activation still returns to normal.
    mouseExited();
    QAbstractButton::leaveEvent(event);
}

void YRButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    const QPixmap image = currentImage();
    if (!image.isNull()) {
        const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(QRectF(rect()).center());
        painter.drawPixmap(target, image, QRectF(image.rect()));
    }
    if (!text().isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}
