/*
 * Paints a vertical gradient between two fixed colours, filling just the area that is to be
 * redrawn.
 */
#include "core/shell/CustomTitleView.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

CustomTitleView::CustomTitleView(QWidget* parent)
    : QWidget(parent)
{
    // Qt no longer erases the background before painting, so paintEvent() has to cover the whole
    // requested area with opaque colour; both gradient colours have alpha 1.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor CustomTitleView::topColor() { return QColor::fromRgbF(46 / 255.0f, 128 / 255.0f, 0.96f, 1.0f); }

QColor CustomTitleView::bottomColor() { return QColor::fromRgbF(4 / 255.0f, 35 / 255.0f, 88 / 255.0f, 1.0f); }

void CustomTitleView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // The gradient runs over the whole view, whatever part of it is redrawn.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, topColor());
    gradient.setColorAt(1, bottomColor());
    painter.fillRect(event->rect(), gradient);
}
