#pragma once

// A button drawn from images, with a hover image: an image strip cut into its
// states (normal, hover, and for four-state strips the on-state image), or a plain
// image and alternate image set by name. The button shows the alternate image when
// it is checked (and, when it is not checkable, while it is pressed). Main thread.

#include <QAbstractButton>
#include <QList>
#include <QPixmap>

class YRButton : public QAbstractButton {
    Q_OBJECT
public:
    enum StripPart { StripNormal = 0, StripHover = 1, StripAlternate = 2, StripSpare = 3 };

    explicit YRButton(QWidget* parent = nullptr);

    // A strip of two states side by side: left half normal, right half hover.
    void setImageForOnState(const QImage& strip);
    // A strip of four states side by side: normal, hover, alternate (on state) and a
    // fourth part that is kept but never shown.
    void setImageForAllState(const QImage& strip);

    void setImage(const QPixmap& image);
    QPixmap image() const { return m_image; }
    void setAlternateImage(const QPixmap& image);
    QPixmap alternateImage() const { return m_alternateImage; }
    // The parts cut from the last strip (two or four of them, or none).
    const QList<QPixmap>& images() const { return m_images; }

    // The image the button shows in its present state.
    QPixmap currentImage() const;

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void mouseEntered();
    void mouseExited();
    void cutStrip(const QImage& strip, int parts);

    QList<QPixmap> m_images;
    QPixmap m_image;
    QPixmap m_alternateImage;
};
