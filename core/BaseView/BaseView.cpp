/*
 * Setting a colour stores it and schedules a repaint; painting then fills the widget.
 */
#include "core/BaseView/BaseView.h"

#include <QPainter>

BaseView::BaseView(QWidget* parent)
    : QWidget(parent)
{
}

void BaseView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void BaseView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_backgroundColor.isValid())
        return;
    QPainter painter(this);
    // A translucent colour blends with what is already painted beneath.
    painter.fillRect(rect(), m_backgroundColor);
}
