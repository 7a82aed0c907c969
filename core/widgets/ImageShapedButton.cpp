/*
 * Chooses a base pixmap from the checked state, then lets the cell turn it into what is drawn.
 * Setters give each name to the cell and load the pixmap here; the button's state is copied into
 * the cell just before it is used, while hover is pushed by the enter and leave events.
 */
#include "core/widgets/ImageShapedButton.h"

#include "core/widgets/KOVImages.h"

#include <QEnterEvent>
#include <QPainter>

ImageShapedButton::ImageShapedButton(QWidget* parent)
    : QAbstractButton(parent)
{
}

void ImageShapedButton::setImageName(const QString& name)
{
    m_cell.setImageName(name);
    m_image = KOVImages::imageNamed(name);
    // The size hint depends on this image alone, so the alternate's setter only repaints.
    updateGeometry();
    update();
}

void ImageShapedButton::setAlternateImageName(const QString& name)
{
    m_cell.setAlternateImageName(name);
    m_alternateImage = KOVImages::imageNamed(name);
    update();
}

QPixmap ImageShapedButton::baseImage() const
{
    // Without an alternate image, a checked button keeps the normal one.
    if (isChecked() && !m_alternateImage.isNull())
        return m_alternateImage;
    return m_image;
}

void ImageShapedButton::syncCell()
{
    m_cell.setHighlighted(isDown());
    m_cell.setEnabled(isEnabled());
}

QPixmap ImageShapedButton::currentImage()
{
    syncCell();
    return m_cell.imageToDraw(baseImage());
}

QSize ImageShapedButton::sizeHint() const
{
    if (m_image.isNull())
        return QSize(24, 24);
    // Size in points: 48 pixels at ratio 2 give 24.
    return (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize();
}

QRectF ImageShapedButton::imageRect(const QPixmap& image) const
{
    QRectF target(QPointF(0, 0), QSizeF(image.size()) / image.devicePixelRatio());
    target.moveCenter(QRectF(rect()).center());
    return target;
}

bool ImageShapedButton::hitButton(const QPoint& pos) const
{
    const QPixmap image = baseImage();
    if (image.isNull())
        return QAbstractButton::hitButton(pos);
    const QRectF target = imageRect(image);
    if (!target.contains(pos))
        return false;
    const QImage pixels = image.toImage();
    const qreal ratio = image.devicePixelRatio();
    // From widget points to image pixels: a 48-pixel image at ratio 2 in a button 40 wide starts
    // at 8, so x = 13 reads pixel column 10.
    const QPoint pixel(int((pos.x() - target.left()) * ratio), int((pos.y() - target.top()) * ratio));
    return pixels.valid(pixel) && qAlpha(pixels.pixel(pixel)) > 0;
}

void ImageShapedButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // Hover begins only in the active window, but leaving clears it regardless.
    if (window()->isActiveWindow()) {
        m_cell.setHover(true);
        update();
    }
}

void ImageShapedButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_cell.setHover(false);
    update();
}

void ImageShapedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    syncCell();
    m_cell.drawImage(painter, baseImage(), QRectF(rect()));
}
