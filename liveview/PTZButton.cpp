/*
 * Reports a left press and its release to the delegate as a pair, held together by m_pressed, and
 * falls back to a text push button's size and look without an image.
 */
#include "liveview/PTZButton.h"

#include "liveview/PTZButtonDelegate.h"

#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

PTZButton::PTZButton(int tag, QWidget* parent)
    : ImageShapedButton(parent)
    , m_tag(tag)
{
    setObjectName(QStringLiteral("ptzButton%1").arg(tag));
}

void PTZButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && hitButton(event->position().toPoint()) && !m_pressed) {
        m_pressed = true;
        if (m_delegate)
            m_delegate->ptzButtonDown(this);
    }
    ImageShapedButton::mousePressEvent(event);
}

void PTZButton::mouseReleaseEvent(QMouseEvent* event)
{
    // No hit test here: a release off the button must still end the press.
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        if (m_delegate)
            m_delegate->ptzButtonUp(this);
    }
    ImageShapedButton::mouseReleaseEvent(event);
}

QSize PTZButton::sizeHint() const
{
    if (!image().isNull())
        return ImageShapedButton::sizeHint();
    // Text 40 pixels wide gives 52 by 28; 20 or less gives width 32.
    return QSize(qMax(32, fontMetrics().horizontalAdvance(text()) + 12), 28);
}

void PTZButton::paintEvent(QPaintEvent* event)
{
    if (!image().isNull()) {
        ImageShapedButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    // initFrom sets only general widget state, so the pressed look is added here.
    if (isDown())
        option.state |= QStyle::State_Sunken;
    painter.drawControl(QStyle::CE_PushButton, option);
}
