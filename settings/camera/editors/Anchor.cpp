/*
 * Turns a press point and the current pointer position into a rectangle. The pointer's offset from
 * the press is added to the edges the operation names, measured each time from the starting
 * rectangle, so repeated calls do not accumulate. The clip delegate sees the result last, so a
 * clipped corner drag may end up below the minimum side.
 */
#include "settings/camera/editors/Anchor.h"

#include <algorithm>
#include <cmath>

Anchor::Anchor(const QPointF& location, const QRectF& rect, std::uint64_t operation)
    : m_location(location)
    , m_rc(rect)
    , m_op(operation)
{
}

QRectF Anchor::rectFromPoint(const QPointF& a, const QPointF& b)
{
    return QRectF(
        std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

QRectF Anchor::modifyToLocation(const QPointF& point) const
{
    const QPointF d = point - m_location;
    double left = m_rc.x();
    double right = m_rc.x() + m_rc.width();
    double bottom = m_rc.y();
    double top = m_rc.y() + m_rc.height();
    QRectF result;
    switch (m_op) {
    case TopLeft:
        // The opposite edge stays fixed and stops the dragged one: with left 10, right 50 and an
        // offset of 60, min(70, 38) gives 38, a side of 12.
        left = std::min(left + d.x(), right - kMinimumSide);
        top = std::max(top + d.y(), bottom + kMinimumSide);
        result = rectFromPoint({ left, bottom }, { right, top });
        break;
    case BottomLeft:
        left = std::min(left + d.x(), right - kMinimumSide);
        bottom = std::min(bottom + d.y(), top - kMinimumSide);
        result = rectFromPoint({ left, bottom }, { right, top });
        break;
    case TopRight:
        right = std::max(right + d.x(), left + kMinimumSide);
        top = std::max(top + d.y(), bottom + kMinimumSide);
        result = rectFromPoint({ left, bottom }, { right, top });
        break;
    case BottomRight:
        right = std::max(right + d.x(), left + kMinimumSide);
        bottom = std::min(bottom + d.y(), top - kMinimumSide);
        result = rectFromPoint({ left, bottom }, { right, top });
        break;
    case Move:
        result = rectFromPoint(QPointF(left, bottom) + d, QPointF(right, top) + d);
        break;
    default:
        // Create and every code without a case, None included, ignore the starting rectangle and
        // span press to pointer.
        result = rectFromPoint(m_location, point);
        break;
    }
    return m_delegate ? m_delegate->clipRect(result, m_op) : result;
}
