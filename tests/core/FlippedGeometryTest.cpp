// Frames written with a bottom-left origin and the same frames in Qt's
// top-left coordinates, both ways.

#include "core/helpers/FlippedGeometry.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    QRect bottomLeft;
    int parentHeight;
    QRect topLeft;
};

// A 802 x 602 grid view with four cells, a cell's 16-point toolbar strip, a
// frame touching the top, and one reaching outside the parent.
const Case kCases[] = {
    { "upper left cell", QRect(2, 302, 398, 298), 602, QRect(2, 2, 398, 298) },
    { "lower left cell", QRect(2, 2, 398, 298), 602, QRect(2, 302, 398, 298) },
    { "toolbar strip along the bottom", QRect(0, 0, 48, 16), 300, QRect(0, 284, 48, 16) },
    { "frame against the top edge", QRect(10, 80, 20, 20), 100, QRect(10, 0, 20, 20) },
    { "frame above the parent", QRect(0, 120, 10, 10), 100, QRect(0, -30, 10, 10) },
    { "empty frame", QRect(5, 5, 0, 0), 40, QRect(5, 35, 0, 0) },
};

} // namespace

TEST(FlippedGeometry, ConvertsBothWays)
{
    for (const Case& c : kCases) {
        EXPECT_EQ(FlippedGeometry::toTopLeft(c.bottomLeft, c.parentHeight), c.topLeft) << c.what;
        EXPECT_EQ(FlippedGeometry::toBottomLeft(c.topLeft, c.parentHeight), c.bottomLeft) << c.what;
        EXPECT_EQ(FlippedGeometry::toTopLeft(QRectF(c.bottomLeft), qreal(c.parentHeight)), QRectF(c.topLeft))
            << c.what;
        EXPECT_EQ(
            FlippedGeometry::toBottomLeft(QRectF(c.topLeft), qreal(c.parentHeight)), QRectF(c.bottomLeft))
            << c.what;
    }
}

TEST(FlippedGeometry, FractionalFramesKeepSharedEdges)
{
    // Three columns of an 800-point row: 266.67 points each.
    const QRect first = FlippedGeometry::rounded(QRectF(1, 0, 800.0 / 3, 10));
    const QRect second = FlippedGeometry::rounded(QRectF(1 + 800.0 / 3, 0, 800.0 / 3, 10));
    const QRect third = FlippedGeometry::rounded(QRectF(1 + 1600.0 / 3, 0, 800.0 / 3, 10));
    EXPECT_EQ(first.x() + first.width(), second.x());
    EXPECT_EQ(second.x() + second.width(), third.x());
    EXPECT_EQ(third.x() + third.width(), 801);
    EXPECT_EQ(FlippedGeometry::toTopLeft(QRectF(0, 0.5, 10, 99.5), 100.0), QRectF(0, 0, 10, 99.5));
}
