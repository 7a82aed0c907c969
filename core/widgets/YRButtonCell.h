#pragma once

// The image choice of an image button with hover, pressed-hover and disabled
// images. The images are found by name from the button's image names:
// "<image> Hover", "<alternate image> Hover" and "<image> Disable"; a missing one
// falls back to the image passed in (darkened when the button is disabled).
// The owning button keeps the cell's hover, highlighted and enabled state current.
// Main thread.

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

class YRButtonCell {
public:
    YRButtonCell() = default;

    void setImageName(const QString& name);
    QString imageName() const { return m_imageName; }
    void setAlternateImageName(const QString& name);
    QString alternateImageName() const { return m_alternateImageName; }

    bool isHover() const { return m_hover; }
    void setHover(bool hover) { m_hover = hover; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Loaded by name on first use; a found image is remembered, a missing one is
    // looked up again next time.
    QPixmap hoverImage();
    QPixmap alternateHoverImage();
    QPixmap disableImage();

    // The image to draw for `image` in the cell's present state.
    QPixmap imageToDraw(const QPixmap& image);
    // Draws imageToDraw(image) centred in `frame`.
    void drawImage(QPainter& painter, const QPixmap& image, const QRectF& frame);

    // `image` with its visible pixels tinted by `tint` at alpha 0.5.
    static QPixmap darkenedImage(const QPixmap& image, const QColor& tint);

private:
    static QPixmap lookUp(QPixmap& cache, const QString& name);

    QString m_imageName;
    QString m_alternateImageName;
    QPixmap m_hoverImage;
    QPixmap m_alternateHoverImage;
    QPixmap m_disableImage;
    bool m_hover = false;
    bool m_highlighted = false;
    bool m_enabled = true;
};
