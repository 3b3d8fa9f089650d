#pragma once
// "Run N steps…" of the Run menu: how many steps the run makes before it pauses, a whole
// number of at least 1.

#include "platform/TemplateDialog.h"

#include <cstdint>

namespace zorv {

inline const QString RunStepsMessage =
    QStringLiteral("The number of steps to run must be a whole number of at least 1");

class RunStepsDlg : public TemplateDialog {
    Q_OBJECT

public:
    static constexpr int IdSteps = 101;

    RunStepsDlg(QWidget* parent, int64_t steps);

    // The number confirmed by OK.
    int64_t Steps;

protected:
    void SetupWindow() override;
    void Ok() override;
};

} // namespace zorv
