#include "core/widgets/VqButton.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

VqButton::VqButton(QWidget* parent)
    : QPushButton(parent)
{
}

VqButton::VqButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

void VqButton::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    m_pressPending = true;
    m_pressPosition = event->position();
    m_pressGlobalPosition = event->globalPosition();
    m_pressButton = event->button();
    m_pressModifiers = event->modifiers();
}

void VqButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The button's own handling (its action) comes first; the action may delete
    // the button, so the press is passed on only while it is still there.
    QPointer<VqButton> self(this);
    QPushButton::mouseReleaseEvent(event);
    if (!self || !m_pressPending)
        return;
    m_pressPending = false;
    QWidget* behind = parentWidget();
    if (!behind)
        return;
    const QPointF position = mapTo(behind, m_pressPosition.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, position, m_pressGlobalPosition, m_pressButton, m_pressButton,
        m_pressModifiers);
    QCoreApplication::sendEvent(behind, &press);
}
