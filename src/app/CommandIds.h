#pragma once
// The command ids of the main menu and the speed bar.

namespace zorv {

inline constexpr int CmHelpContents = 301;
inline constexpr int CmHelpUsing = 302;
inline constexpr int CmNextWindow = 991;
inline constexpr int CmPreviousWindow = 992;
inline constexpr int CmLoadFormulas = 1012;
inline constexpr int CmLoadInitialValues = 1013;
inline constexpr int CmAbout = 1014;
inline constexpr int CmLoadBounds = 1015;
inline constexpr int CmContinue = 1035;
inline constexpr int CmRestart = 1037;
inline constexpr int CmMinimizeAll = 1040;
inline constexpr int CmNewPlotWindow = 1041;
inline constexpr int CmColors = 1042;
inline constexpr int CmArrangeIcons = 24335;
inline constexpr int CmTile = 24336;
inline constexpr int CmCascade = 24337;
inline constexpr int CmCloseChildren = 24338;
inline constexpr int CmExit = 24340;

} // namespace zorv
