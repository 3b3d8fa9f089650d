/*
 * Checks how the texts and choices of the plot settings become usable values or a refusal. A
 * refused range or colour check yields a message and no values, and where a single field is at
 * fault it also names the field to focus. The tests pin down the order of the checks as well as
 * their limits, because the first failure decides which message appears. Numbers for the ranges
 * must also survive conversion to single precision, while colour settings are whole numbers.
 */
#include "views/picture/PlotSettingsChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace zorv {
namespace {

// -1 means nothing is chosen, and 0 is a valid choice. Two missing axes are equal too, yet the
// missing horizontal axis is reported, so the sameness check has to come last.
TEST(PlotSettingsChecksTest, AxisChoiceChecksHorizontalThenVerticalThenSameness) {
    EXPECT_EQ(CheckAxisChoice(-1, -1), NoHorizontalAxisMessage);
    EXPECT_EQ(CheckAxisChoice(-1, 2), NoHorizontalAxisMessage);
    EXPECT_EQ(CheckAxisChoice(0, -1), NoVerticalAxisMessage);
    EXPECT_EQ(CheckAxisChoice(0, 0), SameAxesMessage);
    EXPECT_EQ(CheckAxisChoice(3, 3), SameAxesMessage);
    EXPECT_EQ(CheckAxisChoice(0, 1), std::nullopt);
}

// Fields are checked in the order XFrom, YFrom, XTo, YTo, which differs from their order in
// RangeTexts. Each is tested for being blank and then for being a number before the next is looked
// at, so "2,5" in XFrom wins over the empty fields after it.
TEST(PlotSettingsChecksTest, RangeFieldsAreCheckedInTheirOrderThenTheBoundsOrder) {
    struct Case {
        RangeTexts Texts; // XFrom, XTo, YFrom, YTo
        std::string_view Message;
        // Empty for a bounds error, which concerns a pair of fields rather than one.
        std::optional<RangeField> Focus;
    };
    // The lower bound must be strictly below the upper one after rounding to singles. 1.00000001
    // and 1.00000002 both become 1, and 1e-50 and 2e-50 both become 0, so these pairs count as
    // equal. Too small a number is thus still read, while one too large for a single, such as
    // 1e39, is not a number.
    const Case cases[] = {
        {{"", "", "", ""}, ValueNotSpecifiedMessage, RangeField::XFrom},
        {{"0", "", "", "1"}, ValueNotSpecifiedMessage, RangeField::YFrom}, // before XTo
        {{"0", "", "1", "2"}, ValueNotSpecifiedMessage, RangeField::XTo},
        {{"0", "1", "1", " \t"}, ValueNotSpecifiedMessage, RangeField::YTo},
        {{"2,5", "", "", ""}, NotANumberMessage, RangeField::XFrom},
        {{"0", "1", "x", "2"}, NotANumberMessage, RangeField::YFrom},
        {{"0", "1e", "0", "2"}, NotANumberMessage, RangeField::XTo},
        {{"0", "1", "0", "inf"}, NotANumberMessage, RangeField::YTo},
        {{"nan", "1", "0", "1"}, NotANumberMessage, RangeField::XFrom},
        {{"--1", "1", "0", "1"}, NotANumberMessage, RangeField::XFrom},
        {{"1e39", "1e40", "0", "1"}, NotANumberMessage, RangeField::XFrom}, // beyond a single
        {{"0", "1e400", "0", "1"}, NotANumberMessage, RangeField::XTo},
        {{"5", "5", "0", "1"}, BoundsOrderMessage, std::nullopt},
        {{"5", "4", "0", "1"}, BoundsOrderMessage, std::nullopt},
        {{"0", "1", "3", "-3"}, BoundsOrderMessage, std::nullopt},
        {{"0", "-0", "0", "1"}, BoundsOrderMessage, std::nullopt},
        // Different as read, equal as singles.
        {{"1.00000001", "1.00000002", "0", "1"}, BoundsOrderMessage, std::nullopt},
        {{"0", "1", "1e-50", "2e-50"}, BoundsOrderMessage, std::nullopt},
    };
    for (const Case& c : cases) {
        const RangeCheck check = CheckPlotRanges(c.Texts);
        EXPECT_FALSE(check.Ranges.has_value());
        EXPECT_EQ(check.Message, c.Message)
            << c.Texts.XFrom << " " << c.Texts.XTo << " " << c.Texts.YFrom << " " << c.Texts.YTo;
        EXPECT_EQ(check.Focus, c.Focus) << c.Texts.XFrom << " " << c.Texts.XTo;
    }
}

TEST(PlotSettingsChecksTest, AcceptedRangesAreTheNumbersAsSingles) {
    const RangeCheck check = CheckPlotRanges({"  2.5 ", "+1e1", "-.5", "\t0.1\r\n"});
    // Stops the test on a refusal, since the lines below dereference Ranges.
    ASSERT_TRUE(check.Ranges.has_value()) << check.Message;
    EXPECT_EQ(check.Ranges->XFrom, 2.5f);
    EXPECT_EQ(check.Ranges->XTo, 10.0f);
    EXPECT_EQ(check.Ranges->YFrom, -0.5f);
    EXPECT_EQ(check.Ranges->YTo, 0.1f);
    // Proposals come right-aligned in ten characters: their blanks go.
    EXPECT_TRUE(CheckPlotRanges({"  1.500000", "  2.000000", "5.", "1e2"}).Ranges.has_value());
}

TEST(PlotSettingsChecksTest, OnlyTheFirst99CharactersOfAFieldAreRead) {
    const std::string longText = "1" + std::string(98, '0') + "x"; // the x is the 100th
    EXPECT_EQ(ReadEditText(longText).size(), 99u);
    // The 99 characters kept spell 1e98, which is beyond a single, so the message is the same with
    // the x cut off.
    EXPECT_TRUE(CheckPlotRanges({"0", longText, "0", "1"}).Message == NotANumberMessage);
    // Control characters are trimmed from both ends like blanks. The space after \x01 also ends
    // the escape, which would otherwise take in the letters abc as hex digits.
    EXPECT_EQ(ReadEditText(" \x01 abc \x1f"), "abc");
}

TEST(PlotSettingsChecksTest, ColourSettingsCheckTheCountFirst) {
    struct Case {
        const char* Count;
        const char* Interval;
        std::string_view Message;
        std::optional<ColorField> Focus;
    };
    // The count must be a whole number from 1 to 7 and the interval one from 0 to 2147483647.
    // Unlike a range bound, "1e2" is refused here, and 2147483648 is one past the largest 32-bit
    // value.
    const Case cases[] = {
        {"0", "5", ColorCountMessage, ColorField::Count},
        {"8", "5", ColorCountMessage, ColorField::Count},
        {"", "5", ColorCountMessage, ColorField::Count},
        {"2.5", "5", ColorCountMessage, ColorField::Count},
        {"-3", "-1", ColorCountMessage, ColorField::Count}, // both wrong: the count's message
        {"99999999999", "0", ColorCountMessage, ColorField::Count},
        {"3", "-1", ColorIntervalMessage, ColorField::Interval},
        {"3", "", ColorIntervalMessage, ColorField::Interval},
        {"3", "1.5", ColorIntervalMessage, ColorField::Interval},
        {"3", "1e2", ColorIntervalMessage, ColorField::Interval},
        {"3", "2147483648", ColorIntervalMessage, ColorField::Interval},
    };
    for (const Case& c : cases) {
        const ColorCheck check = CheckColorSettings(c.Count, c.Interval);
        EXPECT_FALSE(check.Settings.has_value());
        EXPECT_EQ(check.Message, c.Message) << c.Count << " / " << c.Interval;
        EXPECT_EQ(check.Focus, c.Focus) << c.Count << " / " << c.Interval;
    }
}

TEST(PlotSettingsChecksTest, AcceptedColourSettings) {
    struct Case {
        const char* Count;
        const char* Interval;
        int Colors;
        int32_t Steps;
    };
    // An interval of 0 is accepted, also when written "-0", and 256 shows that the interval is not
    // confined to a byte.
    const Case cases[] = {
        {"1", "0", 1, 0},
        {" 3 ", "\t10 ", 3, 10},
        {"+7", "255", 7, 255},
        {"7", "256", 7, 256},
        {"2", "2147483647", 2, 2147483647},
        {"1", "-0", 1, 0},
    };
    for (const Case& c : cases) {
        const ColorCheck check = CheckColorSettings(c.Count, c.Interval);
        ASSERT_TRUE(check.Settings.has_value()) << c.Count << " / " << c.Interval;
        EXPECT_EQ(check.Settings->Count, c.Colors);
        EXPECT_EQ(check.Settings->Interval, c.Steps);
    }
}

} // namespace
} // namespace zorv
