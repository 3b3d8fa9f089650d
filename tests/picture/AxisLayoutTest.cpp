// The axes' layout: round ticks at their pixels, labels beside them, and no two texts over each
// other, over the axes or around the frame.

#include "views/picture/AxisLayout.h"
#include "views/picture/AxisTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zorv {
namespace {

// Texts 7 pixels a character, 14 a line, names as wide.
TextMeasure Monospace() {
    const auto width = [](const std::string& text) { return 7 * static_cast<int>(text.size()); };
    return {width, width, 14};
}

std::vector<TextBox> Texts(const AxesLayout& layout) {
    std::vector<TextBox> texts = layout.Labels;
    if (layout.XName)
        texts.push_back(*layout.XName);
    if (layout.YName)
        texts.push_back(*layout.YName);
    return texts;
}

TEST(AxisLayout, LabelsAreRoundTicksAtTheirPixelsAndNoTextOverlapsAnother) {
    struct Case {
        AxesFrame Frame;
        AxesPlacement Placement;
        std::vector<TextBox> Fixed;
    };
    const std::vector<Case> cases = {
        {{60, 20, 400, 300, 0.0, 1.0, 0.0, 1.0}, AxesPlacement::Around, {}},
        {{60, 20, 700, 500, 2.5, 4.0, -0.013, 1.013}, AxesPlacement::Around, {}},
        {{60, 20, 150, 90, -1e-5, 3e-5, 1e6, 4e6}, AxesPlacement::Around, {}},
        // Labels as wide as their spacing: neighbours that would touch are left out.
        {{60, 20, 120, 400, 0.123456, 0.123459, -3.0, 3.0}, AxesPlacement::Around, {}},
        // Over the plot, with the plot window's four corner labels that stay.
        {{10, 10, 380, 280, -1.5, 1.5, -0.45, 0.45},
         AxesPlacement::Over,
         {{"0.4500", 0, 0, 42, 14},
          {"1.5000", 348, 286, 42, 14},
          {"-1.5000", 10, 286, 49, 14},
          {"-0.4500", 0, 276, 49, 14}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Frame.XFrom) + ":" + std::to_string(c.Frame.XTo));
        const AxesLayout layout = LayOutAxes(c.Frame, "r", "X", Monospace(), c.Placement, c.Fixed);
        ASSERT_TRUE(layout.XName && layout.YName);
        EXPECT_EQ(layout.XName->Text, "r");
        EXPECT_EQ(layout.YName->Text, "X");
        const std::vector<TextBox> texts = Texts(layout);
        EXPECT_GE(layout.Labels.size(), 4u);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(Overlap(texts[i], texts[j])) << texts[i].Text << " " << texts[j].Text;
            for (const TextBox& fixed : c.Fixed)
                EXPECT_FALSE(Overlap(texts[i], fixed)) << texts[i].Text << " " << fixed.Text;
        }
        // Every tick of x is 1, 2 or 5 times a power of ten from the next, its label its value.
        const std::vector<double> xs =
            TickValues(c.Frame.XFrom, c.Frame.XTo, c.Frame.Width / 80 + 1);
        ASSERT_GE(xs.size(), 2u);
        const double spacing = xs[1] - xs[0];
        const double mantissa = spacing / std::pow(10.0, std::floor(std::log10(spacing)));
        EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                    std::abs(mantissa - 5) < 1e-9)
            << spacing;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const TickMark& tick = layout.Ticks[k];
            const double share = (xs[k] - c.Frame.XFrom) / (c.Frame.XTo - c.Frame.XFrom);
            EXPECT_EQ(tick.X0, c.Frame.Left + std::lround(share * c.Frame.Width));
            EXPECT_EQ(tick.Y0, c.Frame.Top + c.Frame.Height);
        }
        if (c.Placement == AxesPlacement::Around)
            for (const TextBox& text : texts) {
                // Around the frame: no text inside it.
                const bool inside = text.Left < c.Frame.Left + c.Frame.Width &&
                                    text.Left + text.Width > c.Frame.Left &&
                                    text.Top < c.Frame.Top + c.Frame.Height &&
                                    text.Top + text.Height > c.Frame.Top;
                EXPECT_FALSE(inside) << text.Text;
            }
    }
}

TEST(AxisLayout, TheUnitRangeHasTicksAFifthApartAndTheirLabelsUnderThem) {
    const AxesFrame frame{60, 20, 400, 300, 0.0, 1.0, -1.0, 1.0};
    const AxesLayout layout = LayOutAxes(frame, "a", "b", Monospace(), AxesPlacement::Around);
    std::vector<std::string> texts;
    for (const TextBox& label : layout.Labels)
        texts.push_back(label.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0", "-1.0",
                                               "-0.5", "0.0", "0.5", "1.0"}));
    // "0.4" centred under column 60 + 160, its top 4 + 3 below the frame; "-0.5" right of its
    // tick's end by 6, its middle on row 20 + 225.
    EXPECT_EQ(layout.Labels[2].Left, 220 - 10);
    EXPECT_EQ(layout.Labels[2].Top, 327);
    EXPECT_EQ(layout.Labels[7].Left + layout.Labels[7].Width, 60 - 4 - 6);
    EXPECT_EQ(layout.Labels[7].Top, 245 - 7);
    EXPECT_EQ(AxesRoomLeft(frame, "b", Monospace()), 4 + 6 + 28 + 4);
}

TEST(AxisLayout, NoFrameNoAxes) {
    const AxesLayout layout =
        LayOutAxes({0, 0, 0, 100, 0.0, 1.0, 0.0, 1.0}, "x", "y", Monospace(), AxesPlacement::Over);
    EXPECT_TRUE(layout.Ticks.empty());
    EXPECT_TRUE(layout.Labels.empty());
    EXPECT_FALSE(layout.XName);
}

} // namespace
} // namespace zorv
