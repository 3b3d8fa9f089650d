#include "platform/QtMessageBox.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(QtMessageBox, AnEmptyCaptionIsABlankTitleAndNoCaptionTheProgramsName) {
    const struct {
        std::optional<QString> Caption;
        QString Title;
    } cases[] = {
        {std::nullopt, "Zorv"},
        {QString(), " "},
        {QString("Calculations are finished"), "Calculations are finished"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoxWindowTitle(c.Caption), c.Title);
        const auto box =
            MakeMessageBox({nullptr, "Text", c.Caption, BoxIcon::None, BoxButtons::Ok});
        EXPECT_EQ(box->windowTitle(), c.Title);
    }
}

} // namespace
} // namespace zorv
