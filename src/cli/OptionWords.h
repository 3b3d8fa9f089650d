#pragma once
// The words of a command line that zorv-batch and zorv-explore read alike: options in the form
// "--name VALUE" or "--name=VALUE" among file names, and the option values both tools take.

#include "model/EngineKind.h"
#include "model/Precision.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// A word that starts with '-' is an option; "-" alone is a file name.
bool IsOption(std::string_view word);

// The option's name: the word up to its '='.
std::string_view OptionName(std::string_view word);

// The value of the option at words[i]: after '=' in the word, or the next word (then i moves on
// to it); what is wrong, or empty.
std::string ReadOptionValue(std::span<const std::string_view> words, std::size_t& i,
                            bool takesValue, std::string_view& value);

// The rule of the named option in a table of rules with a Name; nothing for an unknown one.
template <typename Rules>
auto FindOptionRule(const Rules& rules, std::string_view name) -> decltype(std::data(rules)) {
    for (const auto& rule : rules) {
        if (rule.Name == name)
            return &rule;
    }
    return nullptr;
}

// Options and file names in any order; "--" ends the options. readOption(i) reads the option at
// words[i], moving i on past a value it takes as the next word, and says whether to go on; false
// when it stopped the reading.
template <typename ReadOption>
bool ReadOptionWords(std::span<const std::string_view> words, std::vector<std::string_view>& files,
                     ReadOption&& readOption) {
    bool optionsEnd = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (optionsEnd || !IsOption(words[i])) {
            files.push_back(words[i]);
        } else if (words[i] == "--") {
            optionsEnd = true;
        } else if (!readOption(i)) {
            return false;
        }
    }
    return true;
}

// The one formula file among the file names; what is wrong, or empty.
std::string OneFormulaFile(std::span<const std::string_view> files, std::string& formulaFile);

// The refusal of a value not in the option's form: "option NAME takes FORM, not 'VALUE'".
std::string WrongForm(std::string_view name, std::string_view form, std::string_view value);

// A whole number in decimal notation, without a sign for a positive one.
template <typename Number> bool ReadWhole(std::string_view text, Number& number) {
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, number);
    return error == std::errc() && end == last;
}

// --size WxH, each side from 1 to the largest plot side; what is wrong, or empty (then the
// sides are set).
std::string ReadPictureSize(std::string_view value, int32_t& width, int32_t& height);

// --png FILE, refused where the build cannot draw; what is wrong, or empty.
std::string ReadPngFile(std::string_view value, std::optional<std::string>& pngFile);

// --engine NAME; what is wrong, or empty.
std::string ReadEngine(std::string_view value, std::optional<EngineKind>& engine);
// --precision single|double; what is wrong, or empty.
std::string ReadPrecision(std::string_view value, Precision& precision);

} // namespace zorv
