/*
 * Flips a frame's y within a parent of known height and snaps fractional frames to whole points. A
 * frame 20 high at y 10 in a parent of 100 moves to 70, and the same formula brings it back to 10.
 */
#include "core/helpers/FlippedGeometry.h"

#include <cmath>

QRectF FlippedGeometry::toTopLeft(const QRectF& bottomLeft, qreal parentHeight)
{
    return QRectF(bottomLeft.x(), parentHeight - bottomLeft.y() - bottomLeft.height(), bottomLeft.width(),
        bottomLeft.height());
}

QRect FlippedGeometry::toTopLeft(const QRect& bottomLeft, int parentHeight)
{
    return QRect(bottomLeft.x(), parentHeight - bottomLeft.y() - bottomLeft.height(), bottomLeft.width(),
        bottomLeft.height());
}

// The same arithmetic: y' = H - y - h maps each form onto the other.
QRectF FlippedGeometry::toBottomLeft(const QRectF& topLeft, qreal parentHeight)
{
    return toTopLeft(topLeft, parentHeight);
}

QRect FlippedGeometry::toBottomLeft(const QRect& topLeft, int parentHeight)
{
    return toTopLeft(topLeft, parentHeight);
}

QRect FlippedGeometry::rounded(const QRectF& rect)
{
    const int left = int(std::lround(rect.left()));
    const int top = int(std::lround(rect.top()));
    // Rounds the edge, not the width: cells of 33.33 starting at 33.33 and 66.66 meet at 67.
    const int right = int(std::lround(rect.left() + rect.width()));
    const int bottom = int(std::lround(rect.top() + rect.height()));
    return QRect(left, top, right - left, bottom - top);
}
