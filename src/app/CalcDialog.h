#pragma once
// A modeless dialog that does a piece of work on every tick of its timer: DoStep once while it
// is set up, then on every tick, until DoStep says the work is finished; then "OK" is enabled,
// "Break" disabled and the timer stops.

#include "platform/TemplateDialog.h"
#include "platform/WindowTimer.h"

#include <cstdint>
#include <string>

namespace zorv {

class CalcDialog : public TemplateDialog {
    Q_OBJECT

public:
    static constexpr int16_t StepTimerId = 100;
    static constexpr int StepTimerInterval = 5; // ms: as fast as the system delivers ticks
    static constexpr int ProgressId = 101;
    static constexpr int HeadingId = 102;

    explicit CalcDialog(QWidget* parent);

    // One tick of work; true when the work is finished.
    virtual bool DoStep() = 0;
    // Control 101; the text is Windows-1251.
    void SetProgressText(const std::string& text);

    // The timer's handler: one DoStep. Tests call it instead of waiting for the timer.
    void TimerTick();

    bool CanClose() override;

    QPushButton* OkButton() const { return Button(IdOk); }
    QPushButton* BreakButton() const { return Button(IdCancel); }
    QString ProgressText() const { return ControlText(ProgressId); }
    QString HeadingText() const { return ControlText(HeadingId); }
    bool TimerRunning() const { return StepTimer.IsRunning(); }

    int16_t TimerId = 0; // 0 while no timer runs
    std::string Heading; // control 102 when not empty

protected:
    // Shows Heading, does the first DoStep and starts the timer unless that finished the work.
    void SetupWindow() override;
    void HandleCommand(int id) override;
    // Centred over the main window: the template's place would cover the values window, the
    // child that shows the run.
    void PlaceOverOwner() override;
    // A close from outside the dialog's own commands (the window manager's comes as the cancel
    // command): while the work goes on that is "Break"; once it has ended, the close is asked
    // like "OK".
    void closeEvent(QCloseEvent* event) override;
    // "Break" or Esc: the timer stops.
    virtual void CancelCommand();

    // Starts the step timer; false when the system gives none.
    virtual bool StartStepTimer();
    void StopStepTimer() { StepTimer.Stop(); }
    // A timer that does not start is told to the user, and the work ends at once rather than
    // stand still.
    bool StartTimerOrReport();
    // The timer could not be started: the work cannot go on.
    virtual void TimerFailed() {}

private:
    void Finish();

    WindowTimer StepTimer;
};

} // namespace zorv
