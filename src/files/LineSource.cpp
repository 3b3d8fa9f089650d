/*
 * Hands out a stream's lines, peeking first so that a final line end gives no extra empty line.
 */
#include "files/LineSource.h"

namespace zorv {

bool LineSource::AtEnd() {
    return !Stream.good() || Stream.peek() == std::char_traits<char>::eof();
}

bool LineSource::Next(std::string& line) {
    if (AtEnd())
        return false;
    std::getline(Stream, line);
    // At the end of the file no LF followed, so the CR stays as text.
    if (!line.empty() && line.back() == '\r' && !Stream.eof())
        line.pop_back();
    if (line.size() > MaxLineLength)
        line.resize(MaxLineLength);
    return true;
}

} // namespace zorv
