/*
 * Checks that the help viewer shows pages by name, keeps a browsing history and searches the page
 * on display. Pages opened with ShowPage and links followed in the browser enter the same history,
 * which in turn decides whether the Back and Forward buttons are enabled.
 */
#include "platform/HelpViewer.h"

#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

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

    // An unknown page reports failure but still changes the display: the contents replace the page
    // shown before.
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
    // A hit is left selected in the browser, which is how the user sees where it is.
    EXPECT_EQ(viewer.Browser()->textCursor().selectedText(), "Forward");
    EXPECT_FALSE(viewer.Find("no such words here"));
}

// Finds a button by its exact label, ampersand included, and gives null when none matches; callers
// assert on that before using it.
QToolButton* Button(HelpViewer& viewer, const QString& text) {
    for (QToolButton* button : viewer.findChildren<QToolButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

TEST(HelpViewerTest, TheBackAndForwardButtonsFollowTheHistory) {
    HelpViewer viewer;
    QToolButton* back = Button(viewer, "&Back");
    QToolButton* forward = Button(viewer, "&Forward");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(forward, nullptr);
    viewer.ShowPage(HelpContentsPage);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    viewer.Browser()->setSource(QUrl("formulas.html")); // as a link followed
    EXPECT_EQ(viewer.CurrentPage(), "formulas.html");
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    // Going back to the first page swaps the two states: nothing lies behind it, one page lies
    // ahead.
    back->click();
    EXPECT_EQ(viewer.CurrentPage(), HelpContentsPage);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
}

} // namespace
} // namespace zorv
