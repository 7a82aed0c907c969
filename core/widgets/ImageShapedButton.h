#pragma once

// An image button whose hit area follows its image (only pixels that are not fully
// transparent take clicks), drawn through a YRButtonCell so that it shows the
// "<name> Hover" image under the pointer and "<name> Disable" when disabled.
// The images are set by name. Main thread.

#include "core/widgets/YRButtonCell.h"

#include <QAbstractButton>

class ImageShapedButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ImageShapedButton(QWidget* parent = nullptr);

    void setImageName(const QString& name);
    void setAlternateImageName(const QString& name);
    QPixmap image() const { return m_image; }
    QPixmap alternateImage() const { return m_alternateImage; }

    YRButtonCell& cell() { return m_cell; }
    // The image the cell draws in the button's present state.
    QPixmap currentImage();

    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap baseImage() const;
    QRectF imageRect(const QPixmap& image) const;
    void syncCell();

    YRButtonCell m_cell;
    QPixmap m_image;
    QPixmap m_alternateImage;
};
