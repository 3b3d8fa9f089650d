#include "app/CommandHints.h"

#include "app/CommandIds.h"

#include <cstdint>

namespace zorv {

namespace {

struct HintEntry {
    int Id;
    const char* Hint;
};

constexpr HintEntry HintTable[] = {
    {CmHelpContents, "Zorv system help context"},
    {CmHelpUsing, "How to use Windows help"},
    {CmLoadFormulas, "Load RHS vector from the file"},
    {CmLoadInitialValues, "Load X0 vector from the file"},
    {CmAbout, "About the system"},
    {CmLoadBounds, "Load named constants vector from the file"},
    {CmContinue, "Run from the point of the interrupt"},
    {CmRestart, "Run from X0"},
    {CmMinimizeAll, "Minimize all windows"},
    {CmNewPlotWindow, "Create new visualization window"},
    {CmFast, "Run as fast as the engine goes, drawing once per tick"},
    {CmRunSteps, "Run the given number of steps, then pause"},
    {CmOneCall, "Make one engine call"},
    {CmPauseOrContinue, "Pause the run, or continue it"},
};

// The popups of the menu bar are numbered 1000 + their position.
constexpr int FirstPopupId = CM_FIRSTPOPUP;
constexpr int LastPopupId = CM_FIRSTPOPUP + 4; // position 4: a maximised child's system menu first

} // namespace

std::string MainCommandHint(int id) {
    for (const auto& entry : HintTable)
        if (entry.Id == id)
            return entry.Hint;
    if (id >= FirstPopupId && id <= LastPopupId)
        return " ";
    return "New text for code = " + std::to_string(static_cast<uint16_t>(id));
}

} // namespace zorv
