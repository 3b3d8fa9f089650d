#pragma once
// A modeless dialog that does a piece of work on every tick of its timer: DoStep once while it
// is set up, then on every tick, until DoStep says the work is finished; then "OK" is enabled,
// "Break" disabled and the timer stops.

#include "platform/WindowObject.h"

#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

namespace zorv {

class CalcDialog : public QDialog, public WindowObject {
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

    // Shows Heading, does the first DoStep and starts the timer unless that finished the work.
    // Called once the dialog exists, before it is first shown.
    void SetUp();
    // The timer's handler: one DoStep. Tests call it instead of waiting for the timer.
    void TimerTick();
    // "Break" or Esc: the timer stops.
    virtual void CancelCommand();

    bool CanClose() override;

    QPushButton* OkButton() const { return Ok; }
    QPushButton* BreakButton() const { return Break; }
    QString ProgressText() const;
    QString HeadingText() const;

    int16_t TimerId = 0; // 0 while no timer runs
    std::string Heading; // control 102 when not empty

protected:
    // Starts the step timer; false when the system gives none.
    virtual bool StartStepTimer();
    void StopStepTimer();
    // The timer could not be started again: the work cannot go on.
    virtual void TimerFailed() {}
    // A timer that does not start is told to the user, and the dialog ends its work at once
    // rather than stand still.
    bool StartTimerOrReport();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Finish();

    QTimer StepTimer;
    QLabel* Progress = nullptr;
    QLabel* HeadingLabel = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Break = nullptr;
};

} // namespace zorv
