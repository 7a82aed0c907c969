/*
 * Converts frames and points between a top-left and a bottom-left origin within a parent of known
 * height. The flip is its own inverse, so both directions share one formula.
 */
#include "core/helpers/BottomLeftOrigin.h"

#include <cmath>

namespace {

// In a parent 100 high, a frame at y 10 with height 20 moves to 70, and flipping again gives 10.
QRectF flipped(const QRectF& frame, qreal parentHeight)
{
    return QRectF(frame.x(), parentHeight - frame.y() - frame.height(), frame.width(), frame.height());
}

QRect flipped(const QRect& frame, int parentHeight)
{
    return QRect(frame.x(), parentHeight - frame.y() - frame.height(), frame.width(), frame.height());
}

} // namespace

QRectF BottomLeftOrigin::toTopLeft(const QRectF& bottomLeftFrame, qreal parentHeight)
{
    return flipped(bottomLeftFrame, parentHeight);
}

QRectF BottomLeftOrigin::toBottomLeft(const QRectF& topLeftFrame, qreal parentHeight)
{
    return flipped(topLeftFrame, parentHeight);
}

QRect BottomLeftOrigin::toTopLeft(const QRect& bottomLeftFrame, int parentHeight)
{
    return flipped(bottomLeftFrame, parentHeight);
}

QRect BottomLeftOrigin::toBottomLeft(const QRect& topLeftFrame, int parentHeight)
{
    return flipped(topLeftFrame, parentHeight);
}

QPointF BottomLeftOrigin::toTopLeft(const QPointF& bottomLeftPoint, qreal parentHeight)
{
    return QPointF(bottomLeftPoint.x(), parentHeight - bottomLeftPoint.y());
}

QPointF BottomLeftOrigin::toBottomLeft(const QPointF& topLeftPoint, qreal parentHeight)
{
    return QPointF(topLeftPoint.x(), parentHeight - topLeftPoint.y());
}

// Rounds the edges, not the size, so touching frames still touch: left 0.4 and width 10.3 give 0
// to 11, and a neighbour starting at 10.7 also starts at 11.
QRect BottomLeftOrigin::rounded(const QRectF& frame)
{
    const int left = int(std::lround(frame.left()));
    const int top = int(std::lround(frame.top()));
    const int right = int(std::lround(frame.left() + frame.width()));
    const int bottom = int(std::lround(frame.top() + frame.height()));
    return QRect(left, top, right - left, bottom - top);
}
