#pragma once
// What the command line asks of the plot: the PNG file, the two axes and their ranges, the
// window's client size and the colour settings, as texts until the model can check them.

#include <cstdint>
#include <optional>
#include <string>

namespace zorv {

struct TextPair {
    std::string First;
    std::string Second;
};

struct PlotRequest {
    std::optional<std::string> PngFile;
    std::optional<TextPair> Axes;   // --plot X,Y: the horizontal and vertical variable's names
    std::optional<TextPair> XRange; // --x-range FROM:TO
    std::optional<TextPair> YRange; // --y-range FROM:TO
    int32_t Width = 400;            // --size WxH: the client area of the plot window
    int32_t Height = 300;
    bool SizeGiven = false;
    std::optional<TextPair> Colors; // --colors COUNT,INTERVAL; 1,0 when not given
    bool Points = false;            // --points: one pixel per state instead of lines
    int64_t Skip = 0;               // --skip N: the first N states of the run are not drawn
    bool SkipGiven = false;
    bool AxesAround = false; // --axes: round ticks and the names around the picture
};

} // namespace zorv
