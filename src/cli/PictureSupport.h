#pragma once
// Pictures in a command-line tool: whether the build draws them, the largest side a picture
// may have, and what drawing needs of Qt while it lives.

#include <cstdint>
#include <memory>

namespace zorv {

inline constexpr int32_t MaxPlotSide = 10000;

// True when this tool was built with the plot picture, or hands pictures over to the picture
// tool that was (see PictureTool.h).
bool PlotPicturesAvailable();

// What drawing needs of Qt while it lives (a GUI application on the offscreen platform, made
// only when wanted and none exists yet); Qt's own diagnostics are kept off standard error,
// which carries the run's messages.
class PictureSupport {
public:
    explicit PictureSupport(bool wanted);
    ~PictureSupport();
    PictureSupport(const PictureSupport&) = delete;
    PictureSupport& operator=(const PictureSupport&) = delete;

private:
    struct Application;
    std::unique_ptr<Application> App;
};

} // namespace zorv
