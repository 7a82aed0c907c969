#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

// The one coordinate rule of the screens: frames in the layouts' notes are given with
// the origin at the bottom left of their parent and y growing upwards; Qt puts the
// origin at the top left with y growing downwards. A rectangle keeps its size and its
// x; its y is measured from the other edge of a parent `parentHeight` high. The rule is
// its own inverse, so the two directions are one formula. Any thread.
class BottomLeftOrigin {
public:
    static QRectF toTopLeft(const QRectF& bottomLeftFrame, qreal parentHeight);
    static QRectF toBottomLeft(const QRectF& topLeftFrame, qreal parentHeight);
    // Integer frames, by the same formula (a frame h high at y covers y .. y + h in both).
    static QRect toTopLeft(const QRect& bottomLeftFrame, int parentHeight);
    static QRect toBottomLeft(const QRect& topLeftFrame, int parentHeight);
    // A point (no extent).
    static QPointF toTopLeft(const QPointF& bottomLeftPoint, qreal parentHeight);
    static QPointF toBottomLeft(const QPointF& topLeftPoint, qreal parentHeight);
    // A fractional frame on whole points: each edge rounded to the nearest point, so
    // that neighbouring frames sharing an edge still share it (cells of a third of a row).
    static QRect rounded(const QRectF& frame);
};
