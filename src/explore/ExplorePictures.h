#pragma once
// The pictures of zorv-explore, drawn with the plot window's own picture code: its frame,
// its four 4-decimal corner labels and its zero axes, with the results inside the frame.
// Colour scales are readable with colour-vision deficiency: a grey density, viridis- and
// cividis-like scales, the Okabe-Ito colours for periods. Each function gives the PNG bytes,
// or nothing in a build without pictures. Qt stays behind this header.
//
// A style asks for more than the plot window's look: axes with round ticks and the
// variables' names around the frame (in place of the corner labels), a named colour map and
// range for planes with legend entries for the cells without a value, and the same drawing
// as an SVG document. The default style draws the pictures as they always were.

#include "explore/ExploreOptions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

// The colour maps of planes: blue-white-red about the middle, viridis- and cividis-like
// sequential scales, white to black.
enum class ColorMap { Diverging, Viridis, Cividis, Grey };

// The map of a name as typed ("diverging", "viridis", "cividis", "grey"); nothing for others.
std::optional<ColorMap> ColorMapNamed(std::string_view name);

struct PictureStyle {
    bool Axes = false; // ticks and names around the frame instead of the corner labels
    std::string XName; // the axes' names, drawn with Axes
    std::string YName;
    std::optional<ColorMap> Map; // planes: exponents default to Diverging, escapes to Cividis
    std::optional<std::pair<double, double>> ColorRange; // planes: the values at both ends
    std::string* Svg = nullptr; // when given, receives the picture as an SVG document too

    // True when the picture differs from the plot window's look.
    bool Styled() const { return Axes || Map || ColorRange; }
};

// True when this build writes SVG documents.
bool SvgPicturesAvailable();

struct PictureRanges {
    float XFrom;
    float XTo;
    float YFrom;
    float YTo;
};

// An orbit diagram's points: point j of item k is (Params[k], Values[k * Record + j]) for
// j < Counts[k].
struct OrbitDensity {
    std::span<const float> Params;
    std::span<const uint32_t> Counts;
    std::span<const float> Values;
    std::size_t Record = 0;
};

// The orbit diagram's density: point j of item k is (params[k], values[k * record + j]) for
// j < counts[k]; a pixel's darkness grows with the logarithm of the points in it.
std::string OrbitPicture(int width, int height, PictureRanges ranges, std::span<const float> params,
                         std::span<const uint32_t> counts, std::span<const float> values,
                         std::size_t record, const PictureStyle& style = {});

// The points of one orbit diagram, as OrbitPicture takes them.
struct OrbitLayer {
    std::span<const float> Params;
    std::span<const uint32_t> Counts;
    std::span<const float> Values;
};

// Two orbit diagrams in one (a sweep up and the sweep down again): the pixels of the first
// blue, of the second vermilion, of both black.
std::string HysteresisPicture(int width, int height, PictureRanges ranges, OrbitLayer up,
                              OrbitLayer down, std::size_t record);

// A line through (xs[k], ys[k]); a NaN y breaks it.
std::string LinePicture(int width, int height, PictureRanges ranges, std::span<const float> xs,
                        std::span<const double> ys, const PictureStyle& style = {});

// A parameter plane of columns x rows cells, cell (i, j) values[j * columns + i] (NaN: no
// value), row 0 at the bottom, with a legend strip at the right.
std::string PlanePicture(int width, int height, PictureRanges ranges, std::size_t columns,
                         std::size_t rows, std::span<const double> values, PlaneMeasure measure,
                         const PictureStyle& style = {});

// The same with the line through (curveX[k], curveY[k]) drawn over it, in black.
std::string PlaneWithCurvePicture(int width, int height, PictureRanges ranges, std::size_t columns,
                                  std::size_t rows, std::span<const double> values,
                                  PlaneMeasure measure, std::span<const double> curveX,
                                  std::span<const double> curveY, const PictureStyle& style = {});
// The basins of a grid of columns x rows starts, start (i, j) labels[j * columns + i] (1.. an
// attractor whose period periods[label - 1] is, 0 for none; EscapeLabel, UnsettledLabel), row 0
// at the bottom, one colour per attractor and a legend at the right.
std::string BasinsPicture(int width, int height, PictureRanges ranges, std::size_t columns,
                          std::size_t rows, std::span<const int32_t> labels,
                          std::span<const int32_t> periods);

// The cobweb: the map's graph (NaN breaks it), the diagonal, and the path through the
// trajectory's values.
std::string CobwebPicture(int width, int height, PictureRanges ranges,
                          std::span<const float> graphX, std::span<const float> graphY,
                          std::span<const float> trajectory, const PictureStyle& style = {});

// A branch of a continuation: the line through (X[k], Y[k]), the piece from k to k + 1 solid
// where Stable[k] and Stable[k + 1] both hold, dashed elsewhere.
struct PictureBranch {
    std::vector<double> X, Y;
    std::vector<bool> Stable;
};

// A special point: a filled square at (X, Y) with its text beside it.
struct PictureLabel {
    double X = 0.0;
    double Y = 0.0;
    std::string Text;
};

// The branches of a continuation against the parameter, the special points marked and
// labelled, the axes named (xName at the middle of the bottom, yName at the top left) in the
// plot window's frame with its corner labels; over the density of orbit, when given.
std::string BranchPicture(int width, int height, PictureRanges ranges,
                          std::span<const PictureBranch> branches,
                          std::span<const PictureLabel> labels, const std::string& xName,
                          const std::string& yName, const OrbitDensity* orbit = nullptr,
                          const PictureStyle& style = {});

} // namespace zorv
