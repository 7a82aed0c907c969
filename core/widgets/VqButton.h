#pragma once

// A push button that, after its own click handling, passes the mouse press on to
// the view behind it, so that the view under the button also sees the click.
// Main thread.

#include <QPushButton>

class VqButton : public QPushButton {
    Q_OBJECT
public:
    explicit VqButton(QWidget* parent = nullptr);
    explicit VqButton(const QString& text, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressPending = false;
    QPointF m_pressPosition;
    QPointF m_pressGlobalPosition;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    Qt::KeyboardModifiers m_pressModifiers;
};
