// Why a line of an initial values file was refused, in words a user can act on.

#include "files/Identifier.h"
#include "files/InitialValuesReader.h"

#include <string>

namespace zorv {

namespace {

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Only the first '=' divides the line. Without one, find gives npos and substr takes the whole
// line.
std::string_view NameText(std::string_view line) {
    return TrimControls(line.substr(0, line.find('=')));
}

// A later '=' stays in the value: "X = 1 = 2" gives "1 = 2".
std::string_view ValueText(std::string_view line) {
    const std::size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view()
                                            : TrimControls(line.substr(equals + 1));
}

} // namespace

// The verdict must be the one reached for this same line, since the line is split again here only
// to quote the part at fault. Accepted and Empty give an empty string.
std::string ValuesLineText(ValuesLine verdict, std::string_view line) {
    const std::string_view value = ValueText(line);
    switch (verdict) {
    case ValuesLine::Accepted:
    case ValuesLine::Empty:
        return {};
    case ValuesLine::NoModel:
        return "no model to give the value to";
    case ValuesLine::Blank:
        return "a line of blanks is refused: leave the line empty";
    case ValuesLine::NoEquals:
        return "no '=': a line reads NAME = VALUE";
    case ValuesLine::NoName:
        return "no name before the '='";
    case ValuesLine::BadName:
        return Quoted(NameText(line)) +
               " is not a name: a name begins with a Latin letter and holds up to 11 Latin "
               "letters and digits";
    case ValuesLine::NoValue:
        return "no value after the '='";
    case ValuesLine::StepNotWhole:
        return "the step must be a whole number, not " + Quoted(value);
    case ValuesLine::NotANumber:
        return Quoted(value) + " is not a number";
    case ValuesLine::TextAfterNumber:
        // For "X = 1 ; start" the number's prefix is cut off "1 ; start" and the trim leaves ";
        // start" to quote.
        return "something after the number: " +
               Quoted(TrimControls(value.substr(NumberPrefixLength(value))));
    case ValuesLine::UnknownName: {
        // Quoted in normal form, while BadName quotes the text as the user wrote it.
        std::string name(NameText(line));
        NormalizeIdentifier(name);
        return "unknown name " + Quoted(name) +
               ": the model has no variable or constant of that name";
    }
    }
    // Every enumerator returns above, so only a value outside the enumeration gets here.
    return {};
}

} // namespace zorv
