#pragma once

// A plain clickable view of the video family: a mouse press is handled as by
// any widget and then handed to the target's action. Main thread only.

#include <QPointer>
#include <QWidget>

#include <functional>

class QMouseEvent;

class YROpenGLView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(QObject* target, QMouseEvent* event)>;

    explicit YROpenGLView(QWidget* parent = nullptr);

    // Sets both only when a target is given; the target is not owned and the
    // action is skipped once it is gone.
    void setTarget(QObject* target, Action action);
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QObject> m_target;
    Action m_action;
    bool m_connected = false;
};
