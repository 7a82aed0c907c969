/*
 * Draws the grid and turns a left-button press into an ordered range of cells. The marks are not
 * kept here: each repaint asks the delegate cell by cell, and the release hands it the range to
 * apply. Between press and release m_anchor and m_drag hold the two ends in widget coordinates,
 * and paintEvent() draws the band between them while m_dragging is set.
 */
#include "settings/camera/editors/AreaEditView.h"

#include "settings/camera/editors/AreaEditViewDelegate.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QColor kCellFrame(Qt::blue);
const QColor kCover(255, 0, 0, 77); // red at alpha 0.3
const QColor kBoundsFrame(Qt::yellow);

// The whole part of a cell coordinate, kept within int for points far outside the view.
int cellIndex(double coordinate, double cellSide)
{
    // Truncation makes the cell before the origin count as 0: with cells 64 wide, -10 gives 0 and
    // -70 gives -1. The clamp comes before the cast because converting an out-of-range double to
    // int is undefined.
    const double index = std::trunc(coordinate / cellSide);
    return int(std::clamp(index, double(INT_MIN / 2), double(INT_MAX / 2)));
}

} // namespace

AreaEditView::AreaEditView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

std::optional<QPoint> AreaEditView::matrixFromLocation(const QPointF& point) const
{
    if (width() <= 0 || height() <= 0)
        return std::nullopt;
    return QPoint(
        cellIndex(point.x(), width() / double(kColumns)), cellIndex(point.y(), height() / double(kRows)));
}

void AreaEditView::paintEvent(QPaintEvent*)
{
    ++m_paintCount;
    QPainter painter(this);
    const double cellWidth = width() / double(kColumns);
    const double cellHeight = height() / double(kRows);
    if (m_delegate) {
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const QRectF cell(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
                painter.setPen(QPen(kCellFrame, 1.0));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(cell);
                // The tint is inset by one on each side so that it leaves the cell's frame
                // visible.
                if (m_delegate->editViewShouldCoverAtRow(this, row, column))
                    painter.fillRect(cell.adjusted(1, 1, -1, -1), kCover);
            }
        }
    }
    painter.setPen(QPen(kBoundsFrame, 1.0));
    painter.setBrush(Qt::NoBrush);
    // Half a unit of inset keeps the one-unit pen wholly inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (m_dragging) {
        const QRectF band(std::min(m_anchor.x(), m_drag.x()), std::min(m_anchor.y(), m_drag.y()),
            std::abs(m_anchor.x() - m_drag.x()), std::abs(m_anchor.y() - m_drag.y()));
        painter.fillRect(band, kCover);
        painter.setPen(QPen(kCellFrame, 1.0));
        painter.drawRect(band);
    }
}

void AreaEditView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Both ends start at the press, so a click without movement names a single cell.
    m_anchor = m_drag = event->position();
    m_dragging = true;
}

void AreaEditView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    m_drag = event->position();
    update();
}

void AreaEditView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the delegate runs, so a repaint it causes no longer shows the band.
    m_dragging = false;
    // The release position ends the range, as the last drag position would.
    m_drag = event->position();
    const auto a = matrixFromLocation(m_anchor);
    const auto b = matrixFromLocation(m_drag);
    if (m_delegate && a && b) {
        // Rows come from y and columns from x. Sorting the ends makes a drag in any direction give
        // start <= end, but the values may still lie outside the grid.
        m_delegate->alterCoverFromRowStart(std::min(a->y(), b->y()), std::min(a->x(), b->x()),
            std::max(a->y(), b->y()), std::max(a->x(), b->x()), this);
    }
    update();
}
