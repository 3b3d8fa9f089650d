#pragma once
// The cobweb window: an MDI child that follows the simulator's run of one variable (the others
// held at the run's values where the model has more): the graph of its formula, or of the
// formula's n-th iterate (a spin box), the diagonal, and the cobweb of the run's last steps.
// The window makes the run's steps again on a copy of the model, as far as the run has gone,
// so that every step of the cobweb is one the run made; a changed constant or start value, or
// a run started again, starts the cobweb again. Its CSV holds those steps as zorv-batch's CSV
// holds them for a model of that one variable: "t,VAR", then "STEP,VALUE" rows.

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QPainter;
class QPushButton;
class QSpinBox;

namespace zorv {

class FormulaSystem;
class MainWindow;

struct CobwebSettings {
    std::string Variable;   // as the model spells it
    std::size_t Steps = 50; // the cobweb's steps, zorv-explore cobweb's default
    // The range of both axes; else that of the steps shown, with a tenth on each side.
    std::optional<std::pair<float, float>> Range;
};

class CobwebSettingsDialog : public QDialog {
    Q_OBJECT

public:
    CobwebSettingsDialog(QWidget* parent, const FormulaSystem& model,
                         const CobwebSettings& settings);
    std::optional<CobwebSettings> Result();
    QString Problem;

    QComboBox* Variable = nullptr;
    QSpinBox* Steps = nullptr;
    QLineEdit* Range = nullptr; // LOW:HIGH, or empty
    QPushButton* Ok = nullptr;

private:
    CobwebSettings Base;
};

class CobwebWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int PollMilliseconds = 100;

    explicit CobwebWindow(MainWindow& main);
    ~CobwebWindow() override;

    void Apply(const CobwebSettings& settings);
    const CobwebSettings& Settings() const { return Current; }
    CobwebSettingsDialog* ShowSettings();
    CobwebSettingsDialog* SettingsDialog() const { return Dialog; }

    // The timer's handler: follows the run to its step and draws.
    void Poll();
    // The steps shown: the run's last ones, at most Settings().Steps + 1 states.
    struct State {
        int32_t Step = 0;
        float Value = 0.0f;
    };
    const std::deque<State>& States() const { return Shown; }
    std::string CsvText() const;
    QImage Picture() const;
    // The same picture as SVG (empty in a build without SVG).
    std::string SvgText() const;
    QString Title() const;

    QSpinBox* Iterate = nullptr; // the graph is of the formula's n-th iterate
    QAction* SettingsAction = nullptr;
    QAction* SavePictureAction = nullptr;
    QAction* SaveSvgAction = nullptr; // only where the build writes SVG
    QAction* CopyAction = nullptr;
    QAction* SaveCsvAction = nullptr;
    QTimer& PollTimer() { return Timer; }

    bool SavePicture();
    bool SaveSvg();
    bool SaveCsv();
    void CopyPicture();

private:
    void StartAgain();
    bool SameRun() const;
    std::pair<float, float> AxisRange() const;
    QSize PictureSize() const;
    void Paint(QPainter& painter) const;

    MainWindow& Main;
    CobwebSettings Current;
    QPointer<CobwebSettingsDialog> Dialog;
    int16_t Var = 0;
    std::unique_ptr<FormulaSystem> Follower; // the run's steps made again
    const FormulaSystem* Followed = nullptr; // the model it was copied from
    std::vector<float> Constants;            // of the run followed
    std::vector<float> Starts;
    int32_t StartStep = 0;
    std::deque<State> Made;  // the follower's steps not yet shown (the run has not got there)
    std::deque<State> Shown; // the last steps the run has made
    QWidget* Area = nullptr;
    QTimer Timer;
};

} // namespace zorv
