#pragma once
// The frame's own status-line hints: the window and system commands, in Russian, stored in
// Windows-1251 like every text of the program.

#include <string>

namespace zorv {

// Command ids the frame knows.
inline constexpr int CM_HELPCONTENTS = 301;
inline constexpr int CM_HELPUSING = 302;
inline constexpr int CM_NEXTWINDOW = 991;
inline constexpr int CM_PREVWINDOW = 992;
inline constexpr int CM_SYSTEMMENU = 999;  // the frame's system menu as a popup
inline constexpr int CM_FIRSTPOPUP = 1000; // popup p of the menu bar is 1000 + p
inline constexpr int CM_ARRANGEICONS = 24335;
inline constexpr int CM_TILECHILDREN = 24336;
inline constexpr int CM_CASCADECHILDREN = 24337;
inline constexpr int CM_CLOSECHILDREN = 24338;
inline constexpr int CM_EXIT = 24340;
inline constexpr int SC_SIZE = 61440;
inline constexpr int SC_MOVE = 61456;
inline constexpr int SC_MINIMIZE = 61472;
inline constexpr int SC_MAXIMIZE = 61488;
inline constexpr int SC_NEXTWINDOW = 61504;
inline constexpr int SC_CLOSE = 61536;
inline constexpr int SC_RESTORE = 61728;
inline constexpr int SC_TASKLIST = 61744;
// The items of the window list are numbered from 3841; the hint covers 3840 to 3850.
inline constexpr int FirstWindowListId = 3841;
inline constexpr int WindowListHintLow = 3840;
inline constexpr int WindowListHintHigh = 3850;

// Every hint the status line is asked for has room for 80 characters with the terminating
// zero, so at most 79 are shown.
inline constexpr int HintSize = 80;

// The frame's hint for id, or the empty text when the frame has none.
std::string FrameCommandHint(int id);
// The hint of every item of the window list.
const std::string& WindowListHint();
// The first size - 1 characters of text (all of it when it is shorter).
std::string CutToSize(std::string text, int size);

} // namespace zorv
