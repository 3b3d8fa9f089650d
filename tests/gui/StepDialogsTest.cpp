// The dialogs that ask for a number of steps show their labels whole.

#include "views/RunStepsDlg.h"
#include "views/SkipStepsDlg.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace zorv {
namespace {

TEST(StepDialogs, ShowTheirLabelsWhole) {
    std::unique_ptr<TemplateDialog> dialogs[] = {std::make_unique<SkipStepsDlg>(nullptr, 0),
                                                 std::make_unique<RunStepsDlg>(nullptr, 1000)};
    for (const auto& dialog : dialogs) {
        const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
        ASSERT_FALSE(labels.isEmpty());
        for (const QLabel* label : labels)
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
    }
}

} // namespace
} // namespace zorv
