#pragma once
// "Skip the first N steps…" of a plot window: how many states at the start of a trajectory
// the window leaves out (a transient), a whole number of at least 0.

#include "platform/TemplateDialog.h"

#include <cstdint>
#include <optional>

namespace zorv {

inline const QString SkipStepsMessage =
    QStringLiteral("The number of steps to skip must be a whole number of at least 0");

// A number of steps as typed: a whole number of at least least, blanks around it allowed;
// nothing otherwise.
std::optional<int64_t> ReadStepCount(const QString& text, int64_t least);

class SkipStepsDlg : public TemplateDialog {
    Q_OBJECT

public:
    static constexpr int IdSteps = 101;

    SkipStepsDlg(QWidget* parent, int64_t steps);

    // The number confirmed by OK.
    int64_t Steps;

protected:
    void SetupWindow() override;
    void Ok() override;
};

} // namespace zorv
