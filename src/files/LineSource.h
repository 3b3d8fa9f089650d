#pragma once
// Reads a model file line by line: a line ends at LF or CR LF, a last line without a line
// end still counts, and a line longer than 255 characters is cut to its first 255. The rest
// of a long line is passed over as it is read, so a line of any length costs no more memory
// than a line of 255 characters.
//
// A read that fails is not the end of the file: when the stream's buffer throws (a file
// buffer does so on an input/output error), memory runs out or a line never ends, the stream
// is left bad() and Failed() tells so. A stream that is handed over failed already reads as failed.

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace zorv {

inline constexpr std::size_t MaxLineLength = 255;
// A line longer than this is no line of a model file but a source without end (/dev/zero):
// the read fails there, with errno EFBIG.
inline constexpr std::uintmax_t MaxLinePassedOver = std::uintmax_t{1} << 30;

// A line that comes whole instead of from a file (a --set line, a value given as text) read as
// a file's line would be: its first MaxLineLength characters.
std::string_view LineAsRead(std::string_view line);
// Whether LineAsRead leaves out some of the line.
bool LineIsCut(std::string_view line);

class LineSource {
public:
    explicit LineSource(std::istream& stream) : Stream(stream) {}

    // True at the end of the file, and after a failed read.
    bool AtEnd();
    // Reads the next line, untrimmed; false at the end of the file or when the read failed.
    bool Next(std::string& line);
    bool Failed() const { return Stream.fail(); }
    // Whether the line Next gave last was longer than MaxLineLength and cut.
    bool LastLineCut() const { return LastCut; }

private:
    bool ReadLine(std::string& line);
    bool PassOverRest(std::uintmax_t read);
    void Fail();

    std::istream& Stream;
    bool LastCut = false;
};

} // namespace zorv
