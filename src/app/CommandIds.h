/*
 * Names the command numbers that the application's code shares. Some are aliases of the frame's
 * own CM_ constants, so both sides agree on one number; the others are fixed literals from 1012
 * up, kept apart so that one id means one command.
 */
#pragma once
// The command ids of the main menu and the speed bar; the frame's own commands keep its ids.

#include "frame/FrameHints.h"

namespace zorv {

inline constexpr int CmHelpContents = CM_HELPCONTENTS;
inline constexpr int CmHelpUsing = CM_HELPUSING;
inline constexpr int CmNextWindow = CM_NEXTWINDOW;
inline constexpr int CmPreviousWindow = CM_PREVWINDOW;
inline constexpr int CmLoadFormulas = 1012;
inline constexpr int CmLoadInitialValues = 1013;
inline constexpr int CmAbout = 1014;
inline constexpr int CmLoadBounds = 1015;
inline constexpr int CmContinue = 1035;
inline constexpr int CmRestart = 1037;
inline constexpr int CmMinimizeAll = 1040;
inline constexpr int CmNewPlotWindow = 1041;
inline constexpr int CmColors = 1042;
inline constexpr int CmModelWindow = 1050;
inline constexpr int CmConstantsWindow = 1051;
inline constexpr int CmOpenModel = 1052;
inline constexpr int CmReload = 1053;
inline constexpr int CmRecentModels = 1054;
inline constexpr int CmSaveSession = 1055;
inline constexpr int CmOpenSession = 1056;
// A block of ids, one per remembered model, where id minus CmFirstRecentModel is the entry's index
// from 0. CmFast at 1070 is the next id in use, so the block has room for ten entries; a
// RecentModelLimit above 10 would run into it.
inline constexpr int CmFirstRecentModel = 1060; // and the next RecentModelLimit - 1
inline constexpr int CmFast = 1070;
inline constexpr int CmRunSteps = 1071;
inline constexpr int CmOneCall = 1072;
inline constexpr int CmPauseOrContinue = 1073;
inline constexpr int CmOrbitDiagram = 1080;
inline constexpr int CmCycles = 1081;
inline constexpr int CmCobweb = 1082;
inline constexpr int CmParameterPlane = 1083;
inline constexpr int CmDoublePrecision = 1090;
inline constexpr int CmArrangeIcons = CM_ARRANGEICONS;
inline constexpr int CmTile = CM_TILECHILDREN;
inline constexpr int CmCascade = CM_CASCADECHILDREN;
inline constexpr int CmCloseChildren = CM_CLOSECHILDREN;
inline constexpr int CmExit = CM_EXIT;

} // namespace zorv
