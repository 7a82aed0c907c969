#pragma once

// A hold-to-move button of the PTZ panel: an image-shaped button that tells its
// delegate of the press when the mouse button goes down on it and of the release when
// it comes up again (wherever the pointer is then), so each press gives one down
// report and then one up report. Its tag says which command it stands for. Without an
// image it is drawn as a push button with its text. Main thread.

#include "core/widgets/ImageShapedButton.h"

#include <QPointer>

class PTZButtonDelegate;

class PTZButton : public ImageShapedButton {
    Q_OBJECT
public:
    explicit PTZButton(int tag, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    int tag() const { return m_tag; }
    // Not owned; the owner clears it before it goes away.
    PTZButtonDelegate* delegate() const { return m_delegate; }
    void setDelegate(PTZButtonDelegate* delegate) { m_delegate = delegate; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag;
    PTZButtonDelegate* m_delegate = nullptr;
    bool m_pressed = false; // a down report waits for its up report
};
