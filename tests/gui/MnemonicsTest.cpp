// No two items of a menu share their underlined letter: every popup of the main menu (with
// more windows than the window list shows) and the plot window's own menu.

#include "AppTestSupport.h"
#include "views/PlotWindow.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <map>

namespace zorv::test {
namespace {

// The letter after the first '&' that does not double it, lower case; none: 0.
QChar Mnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'&') {
            if (text[i + 1] == u'&') {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
    return QChar();
}

void ExpectDistinctMnemonics(const QMenu& menu) {
    std::map<QChar, QString> seen;
    for (const QAction* action : menu.actions()) {
        const QChar letter = Mnemonic(action->text());
        if (letter.isNull())
            continue;
        const auto [place, added] = seen.emplace(letter, action->text());
        EXPECT_TRUE(added) << menu.title().toStdString() << ": " << action->text().toStdString()
                           << " and " << place->second.toStdString();
    }
}

TEST(Mnemonics, AreDistinctInEveryMenu) {
    AppFixture app;
    app.LoadPredPrey();
    for (int i = 0; i < 10; ++i)
        app.AddProbe()->setWindowTitle(QStringLiteral("Probe"));
    for (int popup = 0; popup < 4; ++popup) {
        QMenu* menu = app.Window->PopupAt(popup);
        ASSERT_NE(menu, nullptr);
        QMetaObject::invokeMethod(menu, "aboutToShow"); // the window list fills the popup
        ExpectDistinctMnemonics(*menu);
    }
    PlotWindow plot(nullptr, *app.Window->Model, 1, 2, 0, 1, 0, 1);
    ExpectDistinctMnemonics(*plot.ToolsMenu());
}

} // namespace
} // namespace zorv::test
