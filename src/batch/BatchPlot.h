#pragma once
// The plot of a batch run: the plot window's own picture, drawn after every engine call and
// saved as PNG. The settings are checked as the graph parameters and colours dialogs check
// them, with their messages.

#include "batch/PlotRequest.h"
#include "cli/PictureSupport.h"

#include <memory>
#include <ostream>
#include <string>

namespace zorv {

class FormulaSystem;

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
