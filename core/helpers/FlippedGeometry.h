#pragma once

// Converts rectangles between the two ways of giving a frame inside a parent of
// a given height: with the origin at the parent's bottom-left corner and y
// growing upwards (the way the screens' geometry is written down), and with the
// origin at the top-left corner and y growing downwards (Qt's widget
// coordinates). x, width and height are the same in both; only y moves. The
// conversion is its own inverse. Stateless; any thread.

#include <QRect>
#include <QRectF>

class FlippedGeometry {
public:
    // A bottom-left-origin frame as a Qt (top-left-origin) frame.
    static QRectF toTopLeft(const QRectF& bottomLeft, qreal parentHeight);
    static QRect toTopLeft(const QRect& bottomLeft, int parentHeight);
    // A Qt frame as a bottom-left-origin frame.
    static QRectF toBottomLeft(const QRectF& topLeft, qreal parentHeight);
    static QRect toBottomLeft(const QRect& topLeft, int parentHeight);

    // A fractional frame on whole points: each edge rounded to the nearest
    // point, so that neighbouring frames that share an edge still share it.
    static QRect rounded(const QRectF& rect);
};
