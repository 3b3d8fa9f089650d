/*
 * Turns the typed texts of a plot's axes, bounds and colours into checked numbers. Each check
 * stops at its first failure and returns that failure's message, with the field to focus where a
 * single field is at fault. Bounds pass through ReadEditText and then ReadBound, colour texts
 * through ReadEditText and then ReadWholeNumber. Nothing is kept between calls, so the checks can
 * run in any order.
 */
#include "views/picture/PlotSettingsChecks.h"

#include "files/Identifier.h"
#include "files/NumberReader.h"

#include <charconv>
#include <cmath>

namespace zorv {

namespace {

constexpr std::size_t EditTextLimit = 99;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// sign? (digits ('.' digits?)? | '.' digits) (('e' | 'E') sign? digits)?
bool IsDecimalNotation(std::string_view text) {
    std::size_t i = 0;
    // Consumes a run of digits at i and tells whether there was at least one.
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        return i > start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        // digits() stands first so that the fraction is consumed even when digits came before the
        // point; swapped, "1.5" would stop at the 5 and be refused. "5." and ".5" pass, "." alone
        // does not.
        mantissa = digits() || mantissa;
    }
    if (!mantissa)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    // Anything left over refuses the text, such as the second point of "1.2.3".
    return i == text.size();
}

// The number in double precision, when it is one that a single can hold too.
std::optional<double> ReadBound(std::string_view text) {
    // This also keeps out "inf" and "nan", which from_chars would accept, and ensures that front()
    // below has a character to read.
    if (!IsDecimalNotation(text))
        return std::nullopt;
    const bool negative = text.front() == '-';
    // from_chars takes no leading plus, so the sign is removed here and a minus is applied again
    // at the end.
    if (text.front() == '+' || text.front() == '-')
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // 1e39 is a finite double but lies beyond the largest single, about 3.4e38, and is refused
    // here.
    if (!std::isfinite(static_cast<float>(value)))
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

std::string_view ReadEditText(std::string_view text) {
    // The cut comes before the trim, so leading blanks use up part of the limit: 99 blanks and
    // then a digit read as empty.
    return TrimControls(text.substr(0, EditTextLimit));
}

std::optional<std::string_view> CheckAxisChoice(int xVar, int yVar) {
    // Both missing choices are caught before the comparison; otherwise -1 and -1 would be reported
    // as the same variable.
    if (xVar == -1)
        return NoHorizontalAxisMessage;
    if (yVar == -1)
        return NoVerticalAxisMessage;
    if (xVar == yVar)
        return SameAxesMessage;
    return std::nullopt;
}

RangeCheck CheckPlotRanges(const RangeTexts& texts) {
    struct Field {
        RangeField Name;
        std::string_view Text;
        double Value = 0.0;
    };
    // This is the checking order, which differs from the member order of RangeTexts and
    // PlotRanges. The code below relies on it: 0 and 2 are the X bounds, 1 and 3 the Y bounds.
    Field fields[] = {{RangeField::XFrom, texts.XFrom},
                      {RangeField::YFrom, texts.YFrom},
                      {RangeField::XTo, texts.XTo},
                      {RangeField::YTo, texts.YTo}};
    for (Field& field : fields) {
        const std::string_view text = ReadEditText(field.Text);
        if (text.empty())
            return {std::nullopt, ValueNotSpecifiedMessage, field.Name};
        const std::optional<double> value = ReadBound(text);
        if (!value)
            return {std::nullopt, NotANumberMessage, field.Name};
        field.Value = *value;
    }
    const PlotRanges ranges{
        static_cast<float>(fields[0].Value), static_cast<float>(fields[2].Value),
        static_cast<float>(fields[1].Value), static_cast<float>(fields[3].Value)};
    // Rounding to single keeps the order of two numbers but may make them equal.
    if (!(fields[2].Value > fields[0].Value) || !(ranges.XTo > ranges.XFrom))
        return {std::nullopt, BoundsOrderMessage, std::nullopt};
    // Bounds of 1.00000001 and 1.00000002 rise as doubles but both become 1 as singles, so the
    // second comparison refuses them.
    if (!(fields[3].Value > fields[1].Value) || !(ranges.YTo > ranges.YFrom))
        return {std::nullopt, BoundsOrderMessage, std::nullopt};
    return {ranges, {}, std::nullopt};
}

ColorCheck CheckColorSettings(std::string_view count, std::string_view interval) {
    const std::optional<int32_t> colors = ReadWholeNumber(ReadEditText(count));
    if (!colors || *colors < 1 || *colors > 7)
        return {std::nullopt, ColorCountMessage, ColorField::Count};
    const std::optional<int32_t> steps = ReadWholeNumber(ReadEditText(interval));
    if (!steps || *steps < 0)
        return {std::nullopt, ColorIntervalMessage, ColorField::Interval};
    // The count was held to 1..7 above, so narrowing it to uint8_t loses nothing.
    return {ColorSettings{static_cast<uint8_t>(*colors), *steps}, {}, std::nullopt};
}

} // namespace zorv
