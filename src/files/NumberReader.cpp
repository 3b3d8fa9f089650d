/*
 * Turns numeral text into float, double or int32_t, with nullopt for text that is no numeral. For
 * the real types the syntax is checked first by a hand-written scan, and only the checked body
 * goes to std::from_chars; a result out of range is then settled as infinity or zero from the
 * decimal exponent. Whole numbers have a scan of their own with a stricter syntax.
 */
#include "files/NumberReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zorv {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

struct NumeralParts {
    bool Negative = false;
    // The sign is kept apart because std::from_chars takes no leading '+'.
    std::string_view Body; // the numeral without sign and blanks
    bool HasDigits = false;
};

// Checks the numeral syntax; on success Body holds digits, point and exponent.
std::optional<NumeralParts> SplitNumeral(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    NumeralParts parts;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        parts.Negative = text[i++] == '-';
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    parts.HasDigits = i > start;
    // A point makes digits optional on both sides, so "5.", ".5" and even "." pass; without a
    // point at least one digit is required.
    if (i < text.size() && text[i] == '.') {
        ++i;
        const std::size_t fraction = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        parts.HasDigits = parts.HasDigits || i > fraction;
    } else if (!parts.HasDigits) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t exponent = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        // An exponent mark needs digits after it: "1e" and "1e+" are refused.
        if (i == exponent)
            return std::nullopt;
    }
    parts.Body = text.substr(start, i - start);
    while (i < text.size() && text[i] == ' ')
        ++i;
    // Anything left after the trailing blanks, a tab included, refuses the whole text.
    if (i != text.size())
        return std::nullopt;
    return parts;
}

// The decimal exponent of the numeral's leading non-zero digit (0 for "1.5", -3 for
// "0.001e0"): it tells an overflow from an underflow when the conversion is out of range.
long LeadingExponent(std::string_view body) {
    // Without an exponent e is npos, and substr then takes the whole body as the mantissa.
    const std::size_t e = body.find_first_of("eE");
    const std::string_view mantissa = body.substr(0, e);
    const std::size_t point = mantissa.find('.');
    const std::string_view integer = mantissa.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : mantissa.substr(point + 1);
    long leading = 0;
    // The leading non-zero digit of "0120" is at index 1 of 4, which gives 4 - 1 - 1 = 2, as in
    // 1.2e2.
    if (const std::size_t nonZero = integer.find_first_not_of('0');
        nonZero != std::string_view::npos) {
        leading = static_cast<long>(integer.size() - nonZero) - 1;
    } else if (const std::size_t f = fraction.find_first_not_of('0'); f != std::string_view::npos) {
        // In "0.001" the first non-zero digit of the fraction is at index 2, which gives -3.
        leading = -static_cast<long>(f) - 1;
    }
    long exponent = 0;
    bool negative = false;
    if (e != std::string_view::npos) {
        std::size_t k = e + 1;
        if (k < body.size() && (body[k] == '+' || body[k] == '-'))
            negative = body[k++] == '-';
        // The cap keeps a long run of exponent digits from overflowing.
        for (; k < body.size(); ++k)
            exponent = std::min(exponent * 10 + (body[k] - '0'), 1000000L);
    }
    return leading + (negative ? -exponent : exponent);
}

// The numeral in the precision of Real, rounded once.
template <typename Real> std::optional<Real> ReadNumeral(std::string_view text) {
    const auto parts = SplitNumeral(text);
    if (!parts)
        return std::nullopt;
    Real value = 0;
    // A numeral without digits, such as ".", keeps the value 0; std::from_chars would refuse it.
    if (parts->HasDigits) {
        const char* first = parts->Body.data();
        const char* last = first + parts->Body.size();
        // Out of range, std::from_chars leaves value unchanged and reports the same error for too
        // large and too small, so the exponent decides: "1e400" gives 400 and infinity, "1e-400"
        // gives -400 and 0.
        const auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc::result_out_of_range)
            value =
                LeadingExponent(parts->Body) >= 0 ? std::numeric_limits<Real>::infinity() : Real(0);
        else if (error != std::errc() || end != last)
            return std::nullopt;
    }
    // Negating last also gives "-1e400" minus infinity and "-0" a negative zero.
    return parts->Negative ? -value : value;
}

} // namespace

// Converted straight to float: going through double would round twice and could miss the nearest
// float.
std::optional<float> ReadNumber(std::string_view text) {
    return ReadNumeral<float>(text);
}

std::optional<double> ReadDoubleNumber(std::string_view text) {
    return ReadNumeral<double>(text);
}

// Syntax only: a numeral beyond the range of float or double is still a number here.
bool IsNumber(std::string_view text) {
    return SplitNumeral(text).has_value();
}

// Unlike the real numerals, leading blanks are refused, so the text must begin with the sign or a
// digit.
std::optional<int32_t> ReadWholeNumber(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t start = i;
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value cannot overflow int64_t however many digits follow.
        if (value > int64_t{1} << 32)
            return std::nullopt;
    }
    if (i == start)
        return std::nullopt;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i != text.size())
        return std::nullopt;
    if (negative)
        value = -value;
    // Tested after the sign is applied, as the range is not symmetric: "-2147483648" is accepted
    // and "2147483648" refused.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

} // namespace zorv
