/*
 * Turns a command id into its one-line hint text. The lookup goes from the exact table to two id
 * ranges, the menu popups and the recent models, and ends in a text that carries the number, so
 * the returned string is never empty.
 */
#include "app/CommandHints.h"

#include "app/CommandIds.h"
#include "app/UserSettings.h"

#include <cstdint>

namespace zorv {

namespace {

struct HintEntry {
    int Id;
    const char* Hint;
};

// Searched from the top, so the first entry with an id would win over a later one. A command
// missing here gets the numbered text unless it falls in one of the two ranges.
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
    {CmModelWindow, "Edit the formulas, apply and save them"},
    {CmConstantsWindow, "Set constants and start values with sliders"},
    {CmOpenModel, "Load formulas with the values and bounds of the same name"},
    {CmReload, "Read the model's files again, keeping the plots"},
    {CmRecentModels, "Open one of the models opened last"},
    {CmSaveSession, "Save the files, plots and settings in a session file"},
    {CmOpenSession, "Open the files, plots and settings of a session file"},
    {CmFast, "Run as fast as the engine goes, drawing once per tick"},
    {CmRunSteps, "Run the given number of steps, then pause"},
    {CmOneCall, "Make one engine call"},
    {CmPauseOrContinue, "Pause the run, or continue it"},
    {CmOrbitDiagram, "Compute the orbit diagram of a constant; a click picks its value"},
    {CmCycles, "Find the fixed points and cycles; a click on one starts a run there"},
    {CmCobweb, "Show the cobweb of the run over the graph of its map"},
    {CmParameterPlane, "Compute a measure over two constants; a click picks both"},
    {CmDoublePrecision, "Read the next model in double precision"},
};

// The popups of the menu bar are numbered 1000 + their position.
constexpr int FirstPopupId = CM_FIRSTPOPUP;
constexpr int LastPopupId = CM_FIRSTPOPUP + 4; // position 4: a maximised child's system menu first

} // namespace

std::string MainCommandHint(int id) {
    for (const auto& entry : HintTable)
        if (entry.Id == id)
            return entry.Hint;
    // One blank, not an empty string: it keeps a popup from reaching the numbered text below.
    if (id >= FirstPopupId && id <= LastPopupId)
        return " ";
    // The upper end is exclusive: with ids from 1060, a limit of 4 would cover 1060 to 1063.
    if (id >= CmFirstRecentModel && id < CmFirstRecentModel + RecentModelLimit)
        return "Open this model with the values and bounds of the same name";
    // The cast keeps the low 16 bits, so an id of -1 reads as 65535.
    return "New text for code = " + std::to_string(static_cast<uint16_t>(id));
}

} // namespace zorv
