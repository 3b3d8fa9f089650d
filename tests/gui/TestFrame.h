/*
 * Fills in the parts a FrameWindow leaves to its program. The constructor has the child windows
 * created, which leads to SetupSpeedBar and the list of buttons passed in; menu and bar commands
 * then arrive in HandleCommand, which either records them or leaves them to the base class. Hints
 * are looked up in the base class first and only then in the frame's own texts.
 */
#pragma once
// A small frame for the frame kit's tests: a menu like the main window's, hints for a few
// commands of its own, a banner, the thirteen speed buttons, and a record of the commands it
// carried out.

#include "frame/FrameHints.h"
#include "frame/FrameWindow.h"
#include "frame/SpeedBar.h"
#include "frame/StatusLine.h"
#include "platform/Cp1251.h"

#include <map>
#include <string>
#include <vector>

namespace zorv::test {

inline const MenuDescription TestMenu{
    "MainMenu",
    {{"&Setup",
      {{"&1. Load formulas", 1012},
       {"Setup &colors for graphics", 1042},
       {"A very long one", 1100},
       MenuSeparator,
       {"&Quit\tEsc,Alt+F4", CM_EXIT}}},
     {"&Run", {{"(Re)start &run", 1037}, {"&Continue from last break", 1035}}},
     {"&Windows",
      {{"&Tile", CM_TILECHILDREN},
       {"&Cascade", CM_CASCADECHILDREN},
       {"Arrange &icons", CM_ARRANGEICONS},
       {"Close &all", CM_CLOSECHILDREN},
       MenuSeparator,
       {"&Next window\tF7", CM_NEXTWINDOW},
       {"&Previous window\tF8", CM_PREVWINDOW}}},
     {"\b&Help", {{"&Contents", 301}, {"&Using help", 302}, MenuSeparator, {"&About...", 1014}}}},
    2};

// Rows are laid out from left to right in list order. A gap uses neither the id nor the hint.
struct SpeedButtonRow {
    int Id;
    const char* Bitmap;
    const char* Hint;
};

// The main window's speed bar; a null bitmap name stands for a gap.
inline const std::vector<SpeedButtonRow> TestSpeedButtons = {
    {301, "BtnHelp", "Help"},
    {0, nullptr, nullptr},
    {1012, "Btn1", "Load formulas"},
    {1013, "Btn2", "Load initial values"},
    {1015, "Btn3", "Load bounds"},
    {0, nullptr, nullptr},
    {1041, "BtnGraph", "Create window with graphics"},
    {1042, "BtnColors", "Setup colors for graphics"},
    {1037, "BtnRun", "Run calculations"},
    {1035, "BtnRunAgain", "Continue calculations"},
    {0, nullptr, nullptr},
    {992, "BtnPrev", "Previous window"},
    {991, "BtnNext", "Next window"},
    {1040, "BtnMini", "Minimize all windows"},
    {24338, "BtnClose", "Close all windows"},
    {0, nullptr, nullptr},
    {24340, "BtnQuit", "Quit"},
};

class TestFrame : public FrameWindow {
public:
    explicit TestFrame(std::vector<SpeedButtonRow> buttons = TestSpeedButtons)
        : FrameWindow("New Zorv", TestMenu), Buttons(std::move(buttons)) {
        // Called from this constructor and not from the base one, because only now do virtual
        // calls reach the overrides here and is Buttons filled.
        CreateChildWindows();
    }

    std::string GetCommandHint(int id, int size) override {
        // The order matters: a hint of the base class wins, then the table, then a single blank
        // for 1000 to 1004, and last a text made from the number. So 1002 gives " " and 1013 gives
        // "New text for code = 1013".
        std::string hint = FrameWindow::GetCommandHint(id, size);
        if (!hint.empty())
            return hint;
        static const std::map<int, std::string> own = {
            {301, "Zorv system help context"},
            {1012, "Load RHS vector from the file"},
            {1037, "Run from X0"},
            {1100, std::string(100, 'x')},
        };
        if (const auto found = own.find(id); found != own.end())
            hint = found->second;
        else if (id >= 1000 && id <= 1004)
            hint = " ";
        else
            hint = "New text for code = " + std::to_string(static_cast<unsigned>(id));
        // The 100-letter hint of command 1100 is there to be longer than a caller may want; the
        // texts made here are cut to the size asked for.
        return CutToSize(hint, size);
    }

    std::string GetBannerText() override { return "Zorv MS Windows version 0.01"; }

    void HandleCommand(int id) override {
        // These commands are only noted, in the order they come. Others, such as CM_EXIT, keep
        // their real effect.
        if (id == 1012 || id == 1035 || id == 1037 || id == 1042 || id == 1013) {
            Commands.push_back(id);
            return;
        }
        FrameWindow::HandleCommand(id);
    }

    QString StatusText() const { return StatusLine->ShownText(); }

    std::vector<int> Commands;

protected:
    void SetupSpeedBar() override {
        // An empty list means a frame with no speed bar at all, not an empty bar.
        if (Buttons.empty())
            return;
        zorv::SpeedBar* bar = MakeSpeedBar();
        for (const SpeedButtonRow& row : Buttons) {
            if (row.Bitmap == nullptr)
                bar->AddGap();
            else
                bar->AddButton(row.Id, row.Bitmap, row.Hint);
        }
    }

private:
    std::vector<SpeedButtonRow> Buttons;
};

// Must stay the same text as GetBannerText, since tests compare the status line with it.
inline const QString Banner = QStringLiteral("Zorv MS Windows version 0.01");

} // namespace zorv::test
