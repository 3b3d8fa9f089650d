// A window kept on the screen: made no larger than the screen's free area holds with its
// frame, and moved as little as needed into it; the help window so at its first showing.

#include "platform/CentredPlacement.h"
#include "platform/HelpViewer.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace zorv {
namespace {

struct PlacementCase {
    const char* Name;
    QRect Client;
    QRect Kept;
};

TEST(ScreenPlacement, KeepsTheWindowWithItsFrameInTheArea) {
    const QRect area(0, 0, 800, 600);
    const QMargins frame(4, 30, 4, 4);
    const PlacementCase cases[] = {
        {"fits where it is", {100, 100, 640, 400}, {100, 100, 640, 400}},
        {"too high: smaller", {100, 100, 640, 580}, {100, 30, 640, 566}},
        {"too wide and off to the right", {300, 50, 900, 300}, {4, 50, 792, 300}},
        {"above and left of the area", {-50, -20, 200, 100}, {4, 30, 200, 100}},
        {"below the area", {10, 560, 200, 100}, {10, 496, 200, 100}},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(KeptWithin(c.Client, frame, area), c.Kept) << c.Name;
}

TEST(ScreenPlacement, TheHelpWindowFitsOnTheScreen) {
    HelpViewer viewer;
    viewer.ShowPage(HelpContentsPage);
    const QRect available = viewer.screen()->availableGeometry();
    EXPECT_LE(viewer.width(), available.width());
    EXPECT_LE(viewer.height() + 34, available.height());
    EXPECT_EQ(viewer.size(), QSize(640, 520).boundedTo(available.size() - QSize(8, 34)));
    EXPECT_TRUE(available.contains(viewer.geometry()));
}

} // namespace
} // namespace zorv
