/*
 * Splits option words into names and values and checks the values both tools share. Apart from the
 * two small helpers on words and WrongForm, the functions return an error text, empty on success,
 * and hand their result back through a reference.
 */
#include "cli/OptionWords.h"

#include "cli/PictureSupport.h"

namespace zorv {

bool IsOption(std::string_view word) {
    // The size is tested first, so that an empty word is never indexed.
    return word.size() > 1 && word[0] == '-';
}

std::string_view OptionName(std::string_view word) {
    // Without '=' find gives npos, and substr then keeps the whole word.
    return word.substr(0, word.find('='));
}

std::string ReadOptionValue(std::span<const std::string_view> words, std::size_t& i,
                            bool takesValue, std::string_view& value) {
    // The value is written only when one is found, so it must come in empty, or an old one would
    // hide that none was given. "--size=" is refused as empty and does not fall back on the next
    // word.
    const std::string_view word = words[i];
    const std::size_t equals = word.find('=');
    const std::string name(word.substr(0, equals));
    if (equals != std::string_view::npos) {
        if (!takesValue)
            return "option " + name + " takes no value";
        value = word.substr(equals + 1);
    } else if (takesValue && i + 1 < words.size()) {
        // The next word is taken even if it starts with '-'. Leaving i on it lets the loop in
        // ReadOptionWords step past it.
        value = words[++i];
    }
    if (takesValue && value.empty())
        return "option " + name + " needs a value";
    return {};
}

std::string OneFormulaFile(std::span<const std::string_view> files, std::string& formulaFile) {
    if (files.empty())
        return "no formula file given";
    if (files.size() > 1)
        return "only one formula file may be given, not also '" + std::string(files[1]) + "'";
    formulaFile = files[0];
    return {};
}

std::string WrongForm(std::string_view name, std::string_view form, std::string_view value) {
    return "option " + std::string(name) + " takes " + std::string(form) + ", not '" +
           std::string(value) + "'";
}

std::string ReadPictureSize(std::string_view value, int32_t& width, int32_t& height) {
    const std::string error = "option --size takes WIDTHxHEIGHT, each from 1 to " +
                              std::to_string(MaxPlotSide) + ", not '" + std::string(value) + "'";
    const std::size_t x = value.find('x');
    if (x == std::string_view::npos)
        return error;
    int32_t w = 0;
    int32_t h = 0;
    // "800x600" splits at the first 'x' into 800 and 600; "800x600x2" fails, as "600x2" is not
    // wholly a number. The caller's sides change only after both pass.
    if (!ReadWhole(value.substr(0, x), w) || !ReadWhole(value.substr(x + 1), h) || w < 1 || h < 1 ||
        w > MaxPlotSide || h > MaxPlotSide)
        return error;
    width = w;
    height = h;
    return {};
}

std::string ReadPngFile(std::string_view value, std::optional<std::string>& pngFile) {
    if (!PlotPicturesAvailable())
        return "option --png is not available in this build";
    pngFile = std::string(value);
    return {};
}

std::string ReadEngine(std::string_view value, std::optional<EngineKind>& engine) {
    // A refused name leaves engine empty, whereas ReadPrecision keeps the caller's earlier value.
    engine = ParseEngineKind(value);
    if (!engine)
        return WrongForm("--engine", "reference, compiled or jit", value);
    return {};
}

std::string ReadPrecision(std::string_view value, Precision& precision) {
    const std::optional<Precision> read = ParsePrecision(value);
    if (!read)
        return WrongForm("--precision", "single or double", value);
    precision = *read;
    return {};
}

} // namespace zorv
