#pragma once

// One drag over the rectangle editing view: where it was taken up, the rectangle it
// changes and how (a corner, a move, or drawing a new one). Coordinates are the
// view's own, origin at the bottom left and y upwards. Main thread only; the clip
// delegate is not owned and must outlive the anchor.

#include "settings/camera/editors/AnchorClip.h"

#include <QPointF>
#include <QRectF>

#include <cstdint>

class Anchor {
public:
    enum Operation : std::uint64_t {
        None = 0,
        TopLeft = 1,
        BottomLeft = 2,
        TopRight = 3,
        BottomRight = 4,
        Move = 5,
        Create = 6,
    };
    // The smallest side a corner drag leaves.
    static constexpr double kMinimumSide = 12.0;

    Anchor(const QPointF& location, const QRectF& rect, std::uint64_t operation);

    QPointF location() const { return m_location; }
    QRectF rc() const { return m_rc; }
    std::uint64_t op() const { return m_op; }
    void setDelegate(const AnchorClip* delegate) { m_delegate = delegate; }

    // The rectangle with the smaller x and y of the two points as origin and their distances as size.
    static QRectF rectFromPoint(const QPointF& a, const QPointF& b);
    // The rectangle the drag gives with the pointer at `point`, clipped by the delegate when there is one.
    QRectF modifyToLocation(const QPointF& point) const;

private:
    QPointF m_location;
    QRectF m_rc;
    std::uint64_t m_op;
    const AnchorClip* m_delegate = nullptr;
};
