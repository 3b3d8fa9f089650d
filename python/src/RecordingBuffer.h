#pragma once
// A file read through the readers' line source, with a record of what was read: every line as
// the file holds it, but cut after its first Kept characters, so that the record of a line of
// any length costs no more than that. With Kept one more than the readers' limit, the record
// reads exactly as the file does: the same lines, each cut or not as the file's was.

#include "files/LineSource.h"

#include <array>
#include <cstddef>
#include <streambuf>
#include <string>

namespace zorv::python {

class RecordingBuffer : public std::streambuf {
public:
    RecordingBuffer(std::streambuf& source, std::size_t kept) : Source(source), Kept(kept) {}

    const std::string& Record() const { return Recorded; }
    std::string TakeRecord() { return std::move(Recorded); }

protected:
    // The source's failure (a file buffer throws on an input/output error) goes on to the
    // line source, which reads it as a failed read.
    int_type underflow() override {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const std::streamsize count = Source.sgetn(Chunk.data(), Chunk.size());
        if (count <= 0)
            return traits_type::eof();
        Keep(static_cast<std::size_t>(count));
        setg(Chunk.data(), Chunk.data(), Chunk.data() + count);
        return traits_type::to_int_type(*gptr());
    }

private:
    void Keep(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const char c = Chunk[i];
            if (c == '\n') {
                Recorded += c;
                LineLength = 0;
            } else if (LineLength < Kept) {
                Recorded += c;
                ++LineLength;
            }
        }
    }

    std::streambuf& Source;
    std::size_t Kept;
    std::size_t LineLength = 0;
    std::array<char, 1 << 16> Chunk;
    std::string Recorded;
};

// What a formula file's record keeps of a line: one character beyond the readers' limit tells
// a cut line from one of just that length.
inline constexpr std::size_t RecordedFormulaLine = MaxLineLength + 1;

} // namespace zorv::python
