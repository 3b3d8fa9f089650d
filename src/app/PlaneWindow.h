#pragma once
// The parameter plane window: an MDI child that computes the plane of zorv-explore plane (a
// measure at every point of a grid of two constants or start values) over a copy of the model
// in force, in the background on every core: a coarse grid first, then the whole grid row by
// row over it. A colour bar with an adjustable range (a diverging map about 0 for exponents);
// a click sets both values as values lines would and starts the run again; a cross marks the
// run's pair; a drag recomputes the rectangle dragged over at the same grid, with Back and
// Forward. Its CSV has the bytes of zorv-explore plane with the same settings.

#include "analysis/FamilyPoints.h"
#include "analysis/Sweeps.h"
#include "app/AnalysisWindowParts.h"
#include "app/BackgroundSweep.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

struct PlaneAxis {
    std::string Name; // as the model spells it
    double From = 0.0;
    double To = 1.0;
    std::size_t Count = 200;
};

// The defaults are zorv-explore plane's.
struct PlaneWindowSettings {
    PlaneAxis X;
    PlaneAxis Y;
    PlaneSettings Measure;
    unsigned Threads = 0; // 0: every core
};

class PlaneSettingsDialog : public QDialog {
    Q_OBJECT

public:
    PlaneSettingsDialog(QWidget* parent, const FormulaSystem& model,
                        const PlaneWindowSettings& settings);
    std::optional<PlaneWindowSettings> Result();
    QString Problem;

    struct AxisFields {
        QComboBox* Name = nullptr;
        QLineEdit* From = nullptr;
        QLineEdit* To = nullptr;
        QSpinBox* Count = nullptr;
    };
    AxisFields X;
    AxisFields Y;
    QComboBox* Measure = nullptr;
    QLineEdit* Transient = nullptr;
    QLineEdit* Steps = nullptr;
    QSpinBox* MaxPeriod = nullptr;
    QSpinBox* Threads = nullptr;
    QPushButton* Ok = nullptr;

private:
    PlaneWindowSettings Base;
};

class PlaneWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int PollMilliseconds = 50;
    static constexpr int ColourBarWidth = 48; // beside the plane, its labels included

    explicit PlaneWindow(MainWindow& main);
    ~PlaneWindow() override;

    static PlaneWindowSettings DefaultSettings(const FormulaSystem& model);

    void Start(const PlaneWindowSettings& settings);
    const PlaneWindowSettings& Settings() const { return History.Shown(); }
    PlaneSettingsDialog* ShowSettings();
    PlaneSettingsDialog* SettingsDialog() const { return Dialog; }
    bool CanGoBack() const { return History.CanGoBack(); }
    bool CanGoForward() const { return History.CanGoForward(); }
    void Back();
    void Forward();
    void Cancel();
    void Poll();
    void WaitForResults();
    bool Computing() const { return Work.Running(); }
    std::size_t PointsDone() const { return Shown; }

    // The colour scale's range; nothing: the range of the values (about 0 for exponents).
    void SetColourRange(std::optional<std::pair<double, double>> range);
    std::pair<double, double> ColourRange() const;

    QImage Picture() const;
    // The same picture as SVG (empty in a build without SVG).
    std::string SvgText() const;
    std::string CsvText() const;
    // The values of a pixel of the plane: value `column` of as many as the plane has pixel
    // columns over the x range, and likewise for the row from the bottom.
    std::pair<float, float> PixelValues(QPoint at) const;
    void DragOver(QPoint from, QPoint to);
    void ClickAt(QPoint at);
    QWidget* DrawingArea() const { return Area; }
    QString Title() const;

    QAction* SettingsAction = nullptr;
    QAction* BackAction = nullptr;
    QAction* ForwardAction = nullptr;
    QAction* SavePictureAction = nullptr;
    QAction* SaveSvgAction = nullptr; // only where the build writes SVG
    QAction* CopyAction = nullptr;
    QAction* SaveCsvAction = nullptr;
    QPushButton* CancelButton = nullptr;
    QProgressBar* Progress = nullptr;
    QLineEdit* ColourLow = nullptr; // empty: the values' range
    QLineEdit* ColourHigh = nullptr;
    QTimer& PollTimer() { return Timer; }

    bool SavePicture();
    bool SaveSvg();
    bool SaveCsv();
    void CopyPicture();

private:
    void Compute();
    void ShowState();
    int PlaneWidth() const;
    // The grid's colours, beside a white strip; the colour bar and the cross drawn over them.
    QImage Grid() const;
    void PaintLegend(QPainter& painter, int height) const;

    MainWindow& Main;
    SettingsHistory<PlaneWindowSettings> History;
    QPointer<PlaneSettingsDialog> Dialog;
    std::optional<std::pair<double, double>> Colours;

    std::unique_ptr<FormulaSystem> Model;
    std::unique_ptr<PlaneSweep> Coarse; // a grid of about an eighth of each side, first
    std::unique_ptr<PlaneSweep> Sweep;
    std::atomic<bool> CoarseDone = false;
    BackgroundSweep Work;
    std::size_t Shown = 0;
    QString Failure;

    QWidget* Area = nullptr;
    QLabel* Status = nullptr;
    QTimer Timer;
};

} // namespace zorv
