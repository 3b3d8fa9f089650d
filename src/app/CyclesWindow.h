#pragma once
// The cycles window: an MDI child with the table of zorv-explore fixed (period, the orbit's
// number, the point, the multipliers, stable) for the model in force, searched in the
// background over a copy of it when asked. A click on a row sets the state variables to the
// row's point as values lines "X=VALUE" would and starts the run there, so that the cycle can
// be watched, in the model's precision (the search itself is in double; the title says when
// the model is too). Its CSV has the bytes of zorv-explore fixed with the same settings.

#include "analysis/FixedPoints.h"
#include "app/BackgroundSweep.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace zorv {

class FormulaSystem;
class MainWindow;

// What the search is; the defaults are zorv-explore fixed's.
struct CyclesSettings {
    int MaxPeriod = FixedPointSettings{}.MaxPeriod;
    std::size_t Starts = FixedPointSettings{}.Starts;
    // One LOW:HIGH for every variable, as --box; else each variable's bounds, else -10:10.
    std::optional<std::pair<double, double>> Box;
    bool Orbits = false;  // the orbit numbers and the points orbit by orbit, as --orbits
    unsigned Threads = 0; // 0: every core
};

class CyclesSettingsDialog : public QDialog {
    Q_OBJECT

public:
    CyclesSettingsDialog(QWidget* parent, const CyclesSettings& settings);
    std::optional<CyclesSettings> Result();
    QString Problem;

    QSpinBox* MaxPeriod = nullptr;
    QSpinBox* Starts = nullptr;
    QLineEdit* Box = nullptr; // empty: the bounds
    QCheckBox* Orbits = nullptr;
    QSpinBox* Threads = nullptr;
    QPushButton* Ok = nullptr;

private:
    CyclesSettings Base;
};

class CyclesWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int PollMilliseconds = 50;
    static inline const QString TitleText = QStringLiteral("Cycles");

    explicit CyclesWindow(MainWindow& main);
    ~CyclesWindow() override;

    // Searches the model in force again with these settings.
    void Start(const CyclesSettings& settings);
    void Recompute() { Start(Settings); }
    CyclesSettingsDialog* ShowSettings();
    CyclesSettingsDialog* SettingsDialog() const { return Dialog; }
    const CyclesSettings& CurrentSettings() const { return Settings; }
    void Cancel();
    void Poll();
    void WaitForResults();
    bool Computing() const { return Work.Running(); }

    const std::vector<PeriodicPoint>& Points() const { return Found; }
    // The CSV of the points found, as zorv-explore fixed writes it.
    std::string CsvText() const;
    // The state variables set to the row's point, and the run started there.
    void StartRunAt(int row);
    QString Title() const;

    QTableWidget* Table = nullptr;
    QAction* SettingsAction = nullptr;
    QAction* RecomputeAction = nullptr;
    QAction* SaveCsvAction = nullptr;
    QAction* CopyAction = nullptr;
    QPushButton* CancelButton = nullptr;
    QTimer& PollTimer() { return Timer; }

    bool SaveCsv();
    void CopyTable();

private:
    void ShowPoints();

    MainWindow& Main;
    CyclesSettings Settings;
    QPointer<CyclesSettingsDialog> Dialog;
    std::unique_ptr<FormulaSystem> Model; // the copy searched
    FixedPointSettings Search;
    std::vector<PeriodicPoint> Result;    // written by the search's thread
    bool Stopped = false;                 // likewise
    std::vector<PeriodicPoint> Found;     // shown
    std::unique_ptr<FormulaSystem> Shown; // the copy whose points are shown (for the header)
    QString Failure;
    BackgroundSweep Work;
    QLabel* Status = nullptr;
    QTimer Timer;
};

} // namespace zorv
