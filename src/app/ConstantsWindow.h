#pragma once
// The constants window: an MDI child with a line for every named constant and every state
// variable's start value: its value in a number field, a slider over an editable range and
// the range's ends. A slider moved or a number entered sets the value as the values line
// "NAME=VALUE" does (the initial values reader), and the main window starts the run again
// from the initial state with the plots cleared. A drag sets the value at most once a frame.
// "Save values as..." writes a values file that reads back to the same state.
//
// The range a line starts with is about its value: [v - |v|, v + |v|], and [-1, 1] for 0.

#include "files/ValueTargets.h"

#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace zorv {

class MainWindow;

class ConstantsWindow : public QWidget {
    Q_OBJECT

public:
    static inline const QString Title = QStringLiteral("Constants and start values");
    static constexpr int SliderSteps = 1000;
    static constexpr int FrameMilliseconds = 16;

    explicit ConstantsWindow(MainWindow& main);

    // The lines of the model in force; a name that had a line keeps its range, the others
    // start about their values.
    void ShowModel();

    struct Line {
        std::string Name; // as the model spells it (Windows-1251)
        ValueTarget Target;
        float From = -1;
        float To = 1;
        QLineEdit* Value = nullptr;
        QSlider* Slider = nullptr;
        QLineEdit* RangeFrom = nullptr;
        QLineEdit* RangeTo = nullptr;
    };
    const std::vector<Line>& Lines() const { return Rows; }
    // The line of a name, or nullptr.
    const Line* LineOf(const std::string& name) const;

    // The value at a slider's position: From + (To - From) * position / SliderSteps, as the
    // float the text gives.
    static QString SliderValueText(const Line& line, int position);
    // The shortest text that reads back to the float.
    static QString FloatText(float value);
    // The range a value starts with.
    static std::pair<float, float> DefaultRange(float value);

    // The slider's pending value is set (the drag timer's handler).
    void ApplyPendingSlider();
    // "Save values as...": false when nothing was written.
    bool SaveValuesAs();
    // The values file of the state in force, as SaveValuesAs writes it.
    std::string ValuesText() const;

    QPushButton* SaveButton() const { return SaveValues; }
    QTimer& DragTimer() { return Drag; }

private:
    void SetLine(size_t row, const QString& valueText);
    void ShowValues();
    void SliderMoved(size_t row, int position);
    void RangeEdited(size_t row);

    MainWindow& Main;
    std::vector<Line> Rows;
    QWidget* Table = nullptr;
    QGridLayout* Grid = nullptr;
    QLabel* Status = nullptr;
    QPushButton* SaveValues = nullptr;
    QTimer Drag;
    std::optional<size_t> PendingRow;
    bool Showing = false; // the fields are being filled: their signals are not the user's
};

} // namespace zorv
