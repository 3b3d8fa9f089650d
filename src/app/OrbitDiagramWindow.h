#pragma once
// The orbit diagram window: an MDI child that computes the orbit diagram of zorv-explore orbit
// for the model in force (a copy of it, taken when the computation starts) on every core in the
// background and draws it as the points come, with a progress bar and Cancel. A drag of the
// left button over a range of columns recomputes that range at the window's count of values
// (and shows the rows dragged over, recording more steps as they are fewer, up to
// MostRecordGrowth times), Back and Forward go through the ranges shown; a click sets
// the constant to the value of the column clicked, as the values line "NAME=VALUE" does, and
// starts the run again. A vertical line marks the run's value of the constant. Its CSV has the
// bytes of zorv-explore orbit with the same settings.

#include "analysis/Sweeps.h"
#include "app/AnalysisWindowParts.h"
#include "app/BackgroundSweep.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace zorv {

class FormulaSystem;
class MainWindow;

// What an orbit diagram shows; the defaults are zorv-explore orbit's.
struct OrbitDiagramSettings {
    std::string Varied; // a constant or state variable, as the model spells it
    double From = 0.0;  // values as `--vary NAME=FROM:TO:COUNT` gives them
    double To = 1.0;
    std::size_t Count = 800;
    std::string Plotted; // a state variable
    uint64_t Transient = OrbitSettings{}.Transient;
    std::size_t Record = OrbitSettings{}.Record;
    unsigned Threads = 0; // 0: every core
    // The rows shown, when a drag chose them; else the range of the recorded values.
    std::optional<std::pair<float, float>> YRange;
};

// The settings dialog: the varied name, its range and count, the plotted variable, the
// transient, the recorded steps and the threads. Not modal: OK hands the settings to the window.
class OrbitSettingsDialog : public QDialog {
    Q_OBJECT

public:
    OrbitSettingsDialog(QWidget* parent, const FormulaSystem& model,
                        const OrbitDiagramSettings& settings);
    // The settings the fields give, or nothing with the reason in Problem.
    std::optional<OrbitDiagramSettings> Result();
    QString Problem;

    QComboBox* Varied = nullptr;
    QLineEdit* From = nullptr;
    QLineEdit* To = nullptr;
    QSpinBox* Count = nullptr;
    QComboBox* Plotted = nullptr;
    QLineEdit* Transient = nullptr;
    QSpinBox* Record = nullptr;
    QSpinBox* Threads = nullptr;
    QPushButton* Ok = nullptr;

private:
    OrbitDiagramSettings Base;
};

class OrbitDiagramWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int PollMilliseconds = 50;
    // A drag over fewer rows records up to this many times the steps.
    static constexpr std::size_t MostRecordGrowth = 4;

    explicit OrbitDiagramWindow(MainWindow& main);
    ~OrbitDiagramWindow() override;

    // The settings the window starts with for the model in force: its first constant (else
    // start value) over a range about its value, its first variable.
    static OrbitDiagramSettings DefaultSettings(const FormulaSystem& model);

    // Computes the diagram of these settings (a new entry of the history).
    void Start(const OrbitDiagramSettings& settings);
    // The settings dialog, opened (not modal) with the settings shown.
    OrbitSettingsDialog* ShowSettings();
    OrbitSettingsDialog* SettingsDialog() const { return Dialog; }
    const OrbitDiagramSettings& Settings() const { return History.Shown(); }
    bool CanGoBack() const { return History.CanGoBack(); }
    bool CanGoForward() const { return History.CanGoForward(); }
    void Back();
    void Forward();
    void Cancel();

    // The timer's handler: the progress and the picture of the points delivered.
    void Poll();
    // Waits until the computation has ended, then polls (for tests and the benchmark).
    void WaitForResults();
    bool Computing() const { return Work.Running(); }
    std::size_t PointsDone() const { return Shown; }

    // The picture at the size of the drawing area, of the points delivered.
    QImage Picture() const;
    // The same picture as SVG (empty in a build without SVG).
    std::string SvgText() const;
    // The CSV of the points delivered, as zorv-explore orbit writes it.
    std::string CsvText() const;
    // The value of a column of the drawing area: value `column` of as many values as the
    // area has columns over the range (SweepValueAt).
    float ColumnValue(int column) const;
    // A drag from one point of the drawing area to another; a click when they are one.
    void DragOver(QPoint from, QPoint to);
    void ClickAt(QPoint at);
    QWidget* DrawingArea() const { return Area; }

    QString Title() const;
    QAction* SettingsAction = nullptr;
    QAction* BackAction = nullptr;
    QAction* ForwardAction = nullptr;
    QAction* SavePictureAction = nullptr;
    QAction* SaveSvgAction = nullptr; // only where the build writes SVG
    QAction* SaveCsvAction = nullptr;
    QAction* CopyAction = nullptr;
    QPushButton* CancelButton = nullptr;
    QProgressBar* Progress = nullptr;
    QTimer& PollTimer() { return Timer; }

    bool SavePicture();
    bool SaveSvg();
    bool SaveCsv();
    void CopyPicture();

private:
    void Compute();
    void ShowState();
    std::pair<float, float> Rows() const;
    // The points delivered, as grey pixels; the marks drawn over them.
    QImage Density() const;
    void PaintMarks(QPainter& painter, int width, int height) const;

    MainWindow& Main;
    SettingsHistory<OrbitDiagramSettings> History;
    QPointer<OrbitSettingsDialog> Dialog;

    // The computation in work: a copy of the model and the sweep over it.
    std::unique_ptr<FormulaSystem> Model;
    VaryRange Range;
    int32_t StartStep = 0;
    std::unique_ptr<OrbitSweep> Sweep;
    BackgroundSweep Work;
    std::size_t Shown = 0; // points delivered when last polled
    QString Failure;       // why nothing is computed

    QWidget* Area = nullptr;
    QLabel* Status = nullptr;
    QTimer Timer;
};

} // namespace zorv
