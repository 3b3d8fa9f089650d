// The icons of the dialogs are shown whole, with the dialog's margin below them.

#include "views/ColorDlg.h"
#include "views/GraphParmsDlg.h"

#include "ViewsTestSupport.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace zorv {
namespace {

QLabel* IconOf(QWidget& dialog) {
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            return label;
    return nullptr;
}

TEST(DialogIcons, TheColoursAndGraphDialogsShowTheirIconsWhole) {
    auto model = test::MakeModel({"X"});
    std::unique_ptr<TemplateDialog> dialogs[] = {std::make_unique<ColorDlg>(nullptr, *model),
                                                 std::make_unique<GraphParmsDlg>(nullptr, *model)};
    for (const auto& dialog : dialogs) {
        dialog->show();
        QLabel* icon = IconOf(*dialog);
        ASSERT_NE(icon, nullptr) << dialog->TemplateName().toStdString();
        // What the dialog shows where the icon stands is the icon, every row of it.
        const QImage shown = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage alone = icon->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shown.rect().contains(icon->geometry()))
            << dialog->TemplateName().toStdString();
        EXPECT_EQ(shown.copy(icon->geometry()), alone) << dialog->TemplateName().toStdString();
        // And a margin of two dialog units stays below it.
        EXPECT_GE(dialog->height() - icon->geometry().bottom() - 1, dialog->Units().Y(2))
            << dialog->TemplateName().toStdString();
    }
}

} // namespace
} // namespace zorv
