#pragma once
// The session file: the model's files and values lines in force, the colours, and every plot
// window with its coordinates, ranges, mode, skip and place, one line each in a text that the
// README documents:
//
//     Zorv session 1
//     formulas /home/me/henon.frm
//     values /home/me/henon.val
//     bounds /home/me/henon.bou
//     set a=1.4
//     colors 7 100
//     fast on
//     plot X Y -1.5 1.5 -0.4 0.4 -1.5 1.5 -0.4 0.4 points 100 0 0 400 300
//     view axes follow
//
// A plot line holds the names of x and y ("t" for the step), the ranges shown (x from, x to,
// y from, y to), the ranges it was made with, "points" or "lines", the steps not drawn, and
// the left, top, width and height of its window in the frame. A view line after it names the
// options of its window's menu that are on: "follow" (the window's size), "axes", "pointer"
// (the position in the status line), "scroll" (with the step). "fast on" or "fast off" is the
// Run menu's Fast. "precision double" says that the model was read in double precision; a
// session without it is one of single precision. Lines of other keywords are passed over, so that a
// later version can add its own.

#include "model/Precision.h"
#include "views/PlotViewOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

struct SessionPlot {
    std::string XName;
    std::string YName;
    float Ranges[4] = {0, 1, 0, 1};    // x from, x to, y from, y to
    float SetRanges[4] = {0, 1, 0, 1}; // as the window was made
    bool DrawPoints = false;
    int64_t SkipSteps = 0;
    int Place[4] = {0, 0, 0, 0}; // left, top, width, height
    PlotViewOptions View;
};

struct Session {
    std::string Formulas;
    std::vector<std::string> Values;
    std::vector<std::string> Bounds;
    std::vector<std::string> Settings;
    std::optional<int> ColorCount;
    int32_t ColorStepInterval = 0;
    std::optional<bool> Fast;
    Precision Real = Precision::Single;
    std::vector<SessionPlot> Plots;
};

inline constexpr const char* SessionHeader = "Zorv session 1";

std::string SessionText(const Session& session);
// The session a text holds; none, with the 1-based line and why, when a line is malformed or
// the header or the formulas are missing.
std::optional<Session> ReadSession(const std::string& text, std::string& error);

} // namespace zorv
