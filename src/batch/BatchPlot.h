#pragma once
// The plot of a batch run: the plot window's own picture, drawn after every engine call and
// saved as PNG. The settings are checked as the graph parameters and colours dialogs check
// them, with their messages.

#include "batch/PlotRequest.h"

#include <memory>
#include <ostream>
#include <string>

namespace zorv {

class FormulaSystem;

// True when this zorv-batch was built with the plot picture.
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

class BatchPlot {
public:
    // The plot the request asks for on model, whose colour settings it sets; nothing when a
    // setting is refused, with the message (one line) in refusal.
    static std::unique_ptr<BatchPlot> Make(const PlotRequest& request, FormulaSystem& model,
                                           std::string& refusal);
    ~BatchPlot();
    BatchPlot(const BatchPlot&) = delete;
    BatchPlot& operator=(const BatchPlot&) = delete;

    // An update: the points of the model's last engine call.
    void Draw(const FormulaSystem& model);
    // What the window shows: the picture, or before any update the background at the
    // window's size. False when it could not be written; std::bad_alloc when the memory
    // could not hold the picture.
    bool WritePng(std::ostream& out) const;

private:
    struct Picture;
    explicit BatchPlot(std::unique_ptr<Picture> picture);
    std::unique_ptr<Picture> Plot;
};

} // namespace zorv
