/*
 * Builds the constant table that describes the main window's menu: popups in order, their items
 * made of a text, a command id and, for some, a flag. MainWindow hands it to FrameWindow's
 * constructor, and the ids are those its HandleCommand switches on, so an item added here needs a
 * case there or in the frame. The table also fixes which popup takes the list of child windows.
 */
#include "app/MainMenu.h"

#include "app/CommandIds.h"

namespace zorv {

const MenuDescription& MainMenu() {
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    // CmDoublePrecision and CmFast, whose ticks MainWindow sets through CheckMenuItem, carry the
    // flag true, as the three load items do. The final 2 counts popups from zero (&Setup 0, &Run
    // 1, &Windows 2), so a popup inserted before &Windows calls for a 3. MainWindow::BindNamedKeys
    // binds F5, F7, F8 and Ctrl+O on its own, so a key changed in these texts must change there
    // too.
    static const MenuDescription menu{
        QStringLiteral("MainMenu"),
        {
            {QStringLiteral("&Setup"),
             {
                 {QStringLiteral("&1. Load formulas"), CmLoadFormulas, true},
                 {QStringLiteral("&2. Load Initial State"), CmLoadInitialValues, true},
                 {QStringLiteral("&3. Load bounds"), CmLoadBounds, true},
                 {QStringLiteral("&4. Setup graphic(s)"), CmNewPlotWindow},
                 {QStringLiteral("Setup &colors for graphics"), CmColors},
                 {QStringLiteral("Do&uble precision"), CmDoublePrecision, true},
                 MenuSeparator,
                 {QStringLiteral("&Model window"), CmModelWindow},
                 {QStringLiteral("Co&nstants window"), CmConstantsWindow},
                 {QStringLiteral("Or&bit diagram…"), CmOrbitDiagram},
                 {QStringLiteral("C&ycles…"), CmCycles},
                 {QStringLiteral("Cob&web…"), CmCobweb},
                 {QStringLiteral("Parameter p&lane…"), CmParameterPlane},
                 MenuSeparator,
                 {QStringLiteral("&Open model...\tCtrl+O"), CmOpenModel},
                 {QStringLiteral("R&eload\tF5"), CmReload},
                 {QStringLiteral("Recent mo&dels"), CmRecentModels},
                 {QStringLiteral("&Save session..."), CmSaveSession},
                 {QStringLiteral("O&pen session..."), CmOpenSession},
                 MenuSeparator,
                 {QStringLiteral("&Quit\tEsc,Alt+F4"), CmExit},
             }},
            {QStringLiteral("&Run"),
             {
                 {QStringLiteral("(Re)start &run"), CmRestart},
                 {QStringLiteral("&Continue from last break"), CmContinue},
                 MenuSeparator,
                 {QStringLiteral("&Pause or continue"), CmPauseOrContinue},
                 {QStringLiteral("Run N &steps…"), CmRunSteps},
                 {QStringLiteral("&One call"), CmOneCall},
                 {QStringLiteral("&Fast"), CmFast, true},
             }},
            {QStringLiteral("&Windows"),
             {
                 {QStringLiteral("&Tile"), CmTile},
                 {QStringLiteral("&Cascade"), CmCascade},
                 {QStringLiteral("Arrange &icons"), CmArrangeIcons},
                 {QStringLiteral("&Minimize all"), CmMinimizeAll},
                 {QStringLiteral("Close &all"), CmCloseChildren},
                 MenuSeparator,
                 {QStringLiteral("&Next window\tF7"), CmNextWindow},
                 {QStringLiteral("&Previous window\tF8"), CmPreviousWindow},
             }},
            {QStringLiteral("\b&Help"),
             {
                 {QStringLiteral("&Contents"), CmHelpContents},
                 {QStringLiteral("&Using help"), CmHelpUsing},
                 MenuSeparator,
                 {QStringLiteral("&About...\tShift+F1"), CmAbout},
             }},
        },
        2,
    };
    return menu;
}

} // namespace zorv
