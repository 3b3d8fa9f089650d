/*
 * Checks how successive child windows are placed in an area: each gets three quarters of its width
 * and height, one caption further down and right.
 */
#include "frame/ChildPlacement.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(ChildPlacement, CascadesByTheCaptionHeightAndWrapsToTheTopLeft) {
    ChildPlacement placement;
    const QSize area(800, 400); // children of 600 x 300: five fit before the wrap
    const struct {
        int X, Y;
    } expected[] = {{0, 0}, {25, 25}, {50, 50}, {75, 75}, {100, 100}, {0, 0}, {25, 25}};
    // The fifth child ends at 100 + 300 = 400, exactly the area's height; a sixth at 125 would end
    // at 425, so it wraps.
    for (const auto& corner : expected)
        EXPECT_EQ(placement.Next(area, 25), QRect(corner.X, corner.Y, 600, 300));
}

TEST(ChildPlacement, ASmallAreaStillGetsTheMinimumSizeAtTheTopLeft) {
    ChildPlacement placement;
    EXPECT_EQ(placement.Next({100, 80}, 20), QRect(QPoint(0, 0), ChildPlacement::MinimumSize));
    EXPECT_EQ(placement.Next({100, 80}, 20), QRect(QPoint(0, 0), ChildPlacement::MinimumSize));
}

} // namespace
} // namespace zorv
