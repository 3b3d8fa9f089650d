#pragma once
// The checks of the plot settings, as the graph parameters dialog and the colours dialog make
// them on OK, without the dialogs: zorv-batch checks its plot options with the same rules and
// the same messages.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv {

inline constexpr std::string_view NoHorizontalAxisMessage =
    "Horisontal axis variable is not specified";
inline constexpr std::string_view NoVerticalAxisMessage = "Vertical axis variable is not specified";
inline constexpr std::string_view SameAxesMessage = "The same variable is chosen for both axes";
inline constexpr std::string_view ValueNotSpecifiedMessage = "Value is not specified";
inline constexpr std::string_view NotANumberMessage = "Not a number";
inline constexpr std::string_view BoundsOrderMessage = "HIGN bound is less then LOW bound";
inline constexpr std::string_view ColorCountMessage =
    "Illegal number of colors: must be from 1 to 7";
inline constexpr std::string_view ColorIntervalMessage =
    "Number of steps to change color should be non-negative integer number";

// An edit field's text as the dialogs read it: at most 99 characters, then without the
// characters of codes 0 to 32 at both ends.
std::string_view ReadEditText(std::string_view text);

// The two axes' variables (-1 for none chosen): the message of the first failing check, or
// nothing when the choice is complete.
std::optional<std::string_view> CheckAxisChoice(int xVar, int yVar);

// The four bounds in the order their fields are checked.
enum class RangeField { XFrom, YFrom, XTo, YTo };

struct RangeTexts {
    std::string_view XFrom;
    std::string_view XTo;
    std::string_view YFrom;
    std::string_view YTo;
};

struct PlotRanges {
    float XFrom;
    float XTo;
    float YFrom;
    float YTo;
};

struct RangeCheck {
    std::optional<PlotRanges> Ranges; // when every check passed
    std::string_view Message;         // otherwise the first failure's message
    std::optional<RangeField> Focus;  // and the field that gets the focus, if one does
};

// Each text, in field order, must be a real number in decimal notation (sign, digits, point,
// exponent); a number beyond the range of a single is none either. Then each To must be
// greater than its From, compared as read (in double) and again as singles, so that a range
// never becomes empty when the plot gets it.
RangeCheck CheckPlotRanges(const RangeTexts& texts);

enum class ColorField { Count, Interval };

struct ColorSettings {
    uint8_t Count;
    int32_t Interval;
};

struct ColorCheck {
    std::optional<ColorSettings> Settings;
    std::string_view Message;
    std::optional<ColorField> Focus;
};

// The number of colours must be a whole number from 1 to 7, the steps per colour a whole
// number from 0 up to the largest step number; the count is checked first.
ColorCheck CheckColorSettings(std::string_view count, std::string_view interval);

} // namespace zorv
