// The report windows' colours follow the palette: the light palette keeps the mark and reading
// colours, a dark one gives a dark mark and a light reading under its light text.

#include "app/ReportWindow.h"

#include <QPalette>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using Kind = ReportLine::Kind;

QPalette DarkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(32, 32, 32));
    palette.setColor(QPalette::Text, QColor(224, 224, 224));
    return palette;
}

struct Shown {
    QColor MarkBackground;
    QColor ReadingForeground;
};

Shown ColoursOf(const ReportWindow& window) {
    const QTextDocument& document = *window.document();
    const QTextBlock mark = document.findBlockByNumber(0);
    const QTextBlock reading = document.findBlockByNumber(1);
    return {mark.blockFormat().background().color(),
            reading.begin().fragment().charFormat().foreground().color()};
}

TEST(ReportColours, FollowThePalette) {
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    ReportWindow window(QStringLiteral("Parse log"));
    window.setPalette(light);
    window.SetLines({{"^^^ОШИБКА", Kind::Marked}, {"a term is expected", Kind::Reading}});
    EXPECT_EQ(ColoursOf(window).MarkBackground, ReportWindow::MarkColor);
    EXPECT_EQ(ColoursOf(window).ReadingForeground, ReportWindow::ReadingColor);

    // A new palette colours the lines shown anew.
    window.setPalette(DarkPalette());
    EXPECT_EQ(ColoursOf(window).MarkBackground, QColor(110, 30, 30));
    EXPECT_EQ(ColoursOf(window).ReadingForeground, QColor(255, 150, 150));
    EXPECT_EQ(window.document()->findBlockByNumber(0).text(), "^^^ОШИБКА");
    // The dark mark stays well apart from the palette's text.
    EXPECT_GT(QColor(224, 224, 224).lightness() - ColoursOf(window).MarkBackground.lightness(),
              120);
}

} // namespace
} // namespace zorv
