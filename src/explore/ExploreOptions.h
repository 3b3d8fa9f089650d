#pragma once
// The command line of zorv-explore: a command, then options in the form "--name VALUE" or
// "--name=VALUE", and the one formula file. Forms are checked here (status 64); what needs
// the model, or compares one value with another, is checked once the model is loaded
// (status 65).

#include "analysis/BifurcationPoints.h"
#include "analysis/Limits.h"
#include "analysis/PlaneMeasure.h"
#include "analysis/Sweeps.h"
#include "cli/ModelLoader.h"
#include "model/EngineOptions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

enum class ExploreCommand { Orbit, Lyapunov, Plane, Fixed, Cobweb, Continue, Continue2, Basins };

// NAME=FROM:TO:COUNT as written (NAME=FROM:TO for continue, which has no COUNT); the values
// are checked against each other later.
struct VaryOption {
    std::string Text;
    std::string Name;
    double From = 0.0;
    double To = 0.0;
    int64_t Count = 0;
};

// --start NAME=VALUE,...: the names as typed, in order; empty for "auto".
struct StartOption {
    std::string Text;
    std::vector<std::pair<std::string, double>> Values;
};

// LOW:HIGH as written.
struct RangeOption {
    std::string Text;
    double Low = 0.0;
    double High = 0.0;
};

struct ExploreOptions {
    ExploreCommand Command = ExploreCommand::Orbit;
    std::string FormulaFile;
    std::vector<std::string> ValuesFiles;
    std::vector<std::string> Settings; // --set lines, in order
    std::vector<std::string> BoundsFiles;
    std::string LogFile = DefaultLogFile;
    unsigned Threads = 0; // 0: every core
    std::optional<std::string> CsvFile;
    std::optional<std::string> PngFile;
    std::optional<std::string> SvgFile;
    int32_t Width = 800;
    int32_t Height = 600;
    bool Quiet = false;
    bool QuietDiagnostics = false;
    EngineOptions Engine; // --engine; native code as the environment asks, set by main

    std::vector<VaryOption> Vary;
    std::optional<std::string> PlotVar; // one name, or several joined by commas
    std::optional<std::string> PngPlot;
    std::optional<RangeOption> StartBox;
    std::optional<OrbitCarry> Carry;
    std::optional<uint64_t> Transient;
    std::optional<uint64_t> Record;
    std::optional<uint64_t> Steps;
    std::optional<RangeOption> XRange;
    std::optional<RangeOption> YRange;
    std::optional<RangeOption> Box;
    bool Spectrum = false;
    std::optional<uint64_t> Exponents; // lyapunov: the K largest, by K tangent vectors
    std::optional<PlaneMeasure> Measure;
    std::optional<int32_t> MaxPeriod;
    std::optional<double> Tolerance;
    std::optional<uint64_t> Starts;
    // continue
    std::optional<int32_t> Period;
    std::optional<StartOption> Start;
    std::optional<double> Step;
    std::optional<uint64_t> MaxPoints;
    bool SwitchAtFlip = false;
    bool Orbit = false; // continue's picture over an orbit diagram
    // continue2: the kind of point continued
    std::optional<SpecialKind> From;
    std::optional<std::string> OverFile; // continue2's picture over a plane's CSV
    bool Orbits = false;    // fixed: orbit numbers, orbit order, starts raised when not given
    bool Attractor = false; // fixed: which points lie on the attractor of the start's orbit
    std::optional<uint64_t> Cells;
    std::optional<uint64_t> Ensemble; // lyapunov over this many starts
    std::optional<double> Spread;     // their box's half-width
    bool Cycles = false;              // the sweeps' rounding-cycle columns and count
    // The pictures' look: axes around the frame, a plane's colour map (a name ColorMapNamed
    // knows) and the values at its ends.
    bool Axes = false;
    std::optional<std::string> ColorMapName;
    std::optional<RangeOption> ColorRange;

    // True when a picture is asked for, as PNG or SVG.
    bool Pictures() const { return PngFile || SvgFile; }
};

// The most --period of continue.
inline constexpr int32_t MostContinuePeriod = 64;

struct ExploreCommandLine {
    ExploreOptions Options;
    bool Help = false;
    std::string Error; // what is wrong with the command line; empty when it is good
};

// The words after the program's name.
ExploreCommandLine ParseExploreCommandLine(std::span<const std::string_view> words);

// An output (--log, --csv, --png, --svg, standard output) that is the formula file or a values or
// bounds file: what is wrong, naming both; nothing is opened for writing before this is asked.
std::optional<std::string> ExploreOutputOverwritesInput(const ExploreOptions& options);

// The variables of --plot: the names between its commas.
std::vector<std::string> PlottedNames(const std::string& plot);

// The pictures of an orbit, each with the variable it shows: --png's file for the one shown
// (--png-plot's, or the only one), or one for every variable of --plot, named as --png's file
// with "-VAR" before its extension (orbit.png: orbit-X.png, orbit-Y.png). None without --png.
std::vector<std::pair<std::string, std::string>> OrbitPictureFiles(const ExploreOptions& options);

// The usage text, ending with a line end.
extern const std::string_view ExploreUsageText;

// The name of a command as typed.
std::string_view CommandName(ExploreCommand command);

} // namespace zorv
