/*
 * Builds pens from the fixed colour table and tracks which set is shared. The public constructor
 * stores its object in Installed when no set is there yet, and that object's destructor clears it
 * again; Application() reads the pointer on each call and has no lock around it.
 */
#include "views/picture/TrajectoryColors.h"

#include "platform/paint/Canvas.h"

#include <algorithm>

namespace zorv {

namespace {

const TrajectoryPens* Installed = nullptr;

} // namespace

QColor TrajectoryColor(int index) {
    // Indexes of 0 and below give colour 1, those above 7 give colour 7, so slot 0 is never read.
    const RgbColor& rgb = TrajectoryColors[std::clamp(index, 1, TrajectoryColorCount)];
    return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

TrajectoryPens::TrajectoryPens() : TrajectoryPens(Registration::Application) {}

TrajectoryPens::TrajectoryPens(Registration registration) {
    for (int k = 1; k <= TrajectoryColorCount; ++k)
        Pens[k] = SolidPen(TrajectoryColor(k));
    if (registration == Registration::Application && Installed == nullptr)
        Installed = this;
}

TrajectoryPens::~TrajectoryPens() {
    if (Installed == this)
        Installed = nullptr;
}

const QPen& TrajectoryPens::Pen(int index) const {
    return Pens[std::clamp(index, 1, TrajectoryColorCount)];
}

const TrajectoryPens& TrajectoryPens::Application() {
    if (Installed != nullptr)
        return *Installed;
    // Made on first need and never put in Installed, so a set created later can still register
    // itself.
    static const TrajectoryPens spare(Registration::Spare);
    return spare;
}

} // namespace zorv
