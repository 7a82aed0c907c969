/*
 * Setting the colour schedules a repaint, and the paint event hands its painter to
 * drawBackground(), which fills the whole widget or draws nothing when the colour is invalid.
 */
#include "core/widgets/YRBackground.h"

#include <QPainter>

YRBackground::YRBackground(QWidget* parent)
    : QWidget(parent)
{
}

void YRBackground::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void YRBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawBackground(painter);
}

void YRBackground::drawBackground(QPainter& painter)
{
    if (!m_backgroundColor.isValid())
        return;
    painter.save();
    painter.fillRect(rect(), m_backgroundColor);
    painter.restore();
}
