// The one coordinate rule: frames with the origin at the bottom left of the parent
// (y upwards) and with Qt's origin at the top left (y downwards).

#include "core/helpers/BottomLeftOrigin.h"

#include <gtest/gtest.h>

namespace {

// Each row is checked in both directions, so the two conversions must undo each other. Only y
// changes, to parentHeight - y - height: at the bottom edge 300 - 0 - 20 = 280.
TEST(BottomLeftOrigin, AFrameKeepsItsSizeAndXAndMeasuresYFromTheOtherEdge)
{
    const struct {
        const char* name;
        QRect bottomLeft;
        int parentHeight;
        QRect topLeft;
    } cases[] = {
        { "at the bottom edge", { 10, 0, 100, 20 }, 300, { 10, 280, 100, 20 } },
        { "at the top edge", { 0, 280, 50, 20 }, 300, { 0, 0, 50, 20 } },
        { "filling the parent", { 0, 0, 640, 480 }, 480, { 0, 0, 640, 480 } },
        { "a pane's label", { 20, 347, 82, 17 }, 400, { 20, 36, 82, 17 } },
        { "sticking out above", { 5, 390, 10, 20 }, 400, { 5, -10, 10, 20 } },
    };
    // In the last row 400 - 390 - 20 = -10, so a frame that leaves its parent is not clamped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BottomLeftOrigin::toTopLeft(c.bottomLeft, c.parentHeight), c.topLeft);
        EXPECT_EQ(BottomLeftOrigin::toBottomLeft(c.topLeft, c.parentHeight), c.bottomLeft);
        EXPECT_EQ(BottomLeftOrigin::toTopLeft(QRectF(c.bottomLeft), c.parentHeight), QRectF(c.topLeft));
        EXPECT_EQ(BottomLeftOrigin::toBottomLeft(QRectF(c.topLeft), c.parentHeight), QRectF(c.bottomLeft));
    }
    // Fractions survive the flip: 10 - 2.25 - 4.5 = 3.25.
    EXPECT_EQ(BottomLeftOrigin::toTopLeft(QRectF(1.5, 2.25, 3, 4.5), 10.0), QRectF(1.5, 3.25, 3, 4.5));
    // A point has no height to subtract, so 100 - 30 = 70.
    EXPECT_EQ(BottomLeftOrigin::toTopLeft(QPointF(7, 30), 100.0), QPointF(7, 70));
    EXPECT_EQ(BottomLeftOrigin::toBottomLeft(QPointF(7, 70), 100.0), QPointF(7, 30));
}

TEST(BottomLeftOrigin, FractionalFramesKeepTheirSharedEdgesOnWholePoints)
{
    // Three columns of an 800-point row: 266.67 points each.
    const QRect first = BottomLeftOrigin::rounded(QRectF(1, 0, 800.0 / 3, 10));
    // The expected sums follow from rounding edges, not widths: the edges 267.67 and 534.33 become
    // 268 and 534, giving widths 267, 266 and 267.
    const QRect second = BottomLeftOrigin::rounded(QRectF(1 + 800.0 / 3, 0, 800.0 / 3, 10));
    const QRect third = BottomLeftOrigin::rounded(QRectF(1 + 1600.0 / 3, 0, 800.0 / 3, 10));
    EXPECT_EQ(first.x() + first.width(), second.x());
    EXPECT_EQ(second.x() + second.width(), third.x());
    EXPECT_EQ(third.x() + third.width(), 801);
    // The right edge 0.4 + 10.2 = 10.6 goes to 11, so the width is 11 although 10.2 alone would
    // round to 10.
    EXPECT_EQ(BottomLeftOrigin::rounded(QRectF(0.4, 0.6, 10.2, 9.9)), QRect(0, 1, 11, 10));
}

} // namespace
