/*
 * Brings names into one spelling in place, built on a trim that only narrows a view, so names
 * differing in case or outer blanks compare equal.
 */
#include "files/Identifier.h"

namespace zorv {

std::string_view TrimControls(std::string_view text) {
    auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isControl(text.back()))
        text.remove_suffix(1);
    return text;
}

bool NormalizeIdentifier(std::string& text) {
    const std::string_view trimmed = TrimControls(text);
    const auto start = static_cast<std::size_t>(trimmed.data() - text.data());
    // The tail goes first: erasing the front would shift the text and make this offset wrong.
    text.erase(start + trimmed.size());
    text.erase(0, start);
    if (text.empty())
        return false;
    // Cut before the characters are checked, so those past the eleventh are never judged:
    // "Concentration_1" passes as "Concentrati".
    if (text.size() > MaxIdentifierLength)
        text.resize(MaxIdentifierLength);
    if (text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    if (text[0] < 'A' || text[0] > 'Z')
        return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        char& c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace zorv
