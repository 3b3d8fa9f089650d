#include "platform/HelpViewer.h"

#include <QTextBrowser>

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(HelpViewerTest, ShowsShippedPagesAndFallsBackToTheContents) {
    HelpViewer viewer;
    EXPECT_TRUE(HelpViewer::PageExists(HelpContentsPage));
    EXPECT_TRUE(HelpViewer::PageExists(UsingHelpPage));
    EXPECT_TRUE(viewer.ShowPage(UsingHelpPage));
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.CurrentPage(), UsingHelpPage);
    EXPECT_EQ(viewer.Browser()->documentTitle(), "Using help");

    EXPECT_FALSE(viewer.ShowPage("nosuchpage.html"));
    EXPECT_EQ(viewer.CurrentPage(), HelpContentsPage);
    EXPECT_TRUE(viewer.Browser()->toPlainText().contains("Using help"));
}

TEST(HelpViewerTest, BackAndForwardAndFind) {
    HelpViewer viewer;
    viewer.ShowPage(HelpContentsPage);
    viewer.ShowPage(UsingHelpPage);
    viewer.Browser()->backward();
    EXPECT_EQ(viewer.CurrentPage(), HelpContentsPage);
    viewer.Browser()->forward();
    EXPECT_EQ(viewer.CurrentPage(), UsingHelpPage);

    EXPECT_TRUE(viewer.Find("Forward"));
    EXPECT_EQ(viewer.Browser()->textCursor().selectedText(), "Forward");
    EXPECT_FALSE(viewer.Find("no such words here"));
}

} // namespace
} // namespace zorv
