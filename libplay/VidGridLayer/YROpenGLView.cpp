/*
 * Forwards mouse presses to a callback held beside a QPointer, which turns null when the target is
 * destroyed and so silences the callback.
 */
#include "libplay/VidGridLayer/YROpenGLView.h"

#include <QMouseEvent>

YROpenGLView::YROpenGLView(QWidget* parent)
    : QWidget(parent)
{
}

void YROpenGLView::setTarget(QObject* target, Action action)
{
    if (!target)
        return;
    m_target = target;
    m_action = std::move(action);
}

void YROpenGLView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (m_target && m_action)
        m_action(m_target.data(), event);
}
