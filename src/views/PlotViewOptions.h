#pragma once
// The options of a plot window's menu that change how the window shows its plot rather than
// what it plots; all off by default, so that a window shows exactly what it always showed.

namespace zorv {

struct PlotViewOptions {
    bool FollowSize = false;      // every resize draws the kept states again at the new size
    bool Axes = false;            // ticks and the coordinates' names over the picture
    bool PointerPosition = false; // the values under the pointer in the status line
    bool ScrollWithStep = false;  // a plot against the step: the step's range follows the run
};

} // namespace zorv
