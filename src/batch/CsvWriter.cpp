/*
 * Formats rows as CSV text in a block of 262144 bytes and passes it to the stream when the next
 * piece would not fit, on Flush and on destruction. Put stores a character without checking the
 * space, so each group of characters is preceded by a MakeRoom for its full size. Used is the
 * length of the text waiting in the block.
 */
#include "batch/CsvWriter.h"

#include "batch/RealText.h"

#include <cerrno>
#include <charconv>

namespace zorv {

namespace {

constexpr std::size_t BufferSize = 1 << 18;
// A comma and a real, or a comma and a step number, fit in this much room.
constexpr std::size_t FieldRoom = MaxRealTextLength + 16;

} // namespace

CsvWriter::CsvWriter(std::ostream& out) : Out(out), Buffer(BufferSize) {}

CsvWriter::~CsvWriter() {
    Flush();
}

// errno is cleared first so that a failure is told with the reason of this very write.
void CsvWriter::WriteOut() {
    const bool wasGood = static_cast<bool>(Out);
    errno = 0;
    if (Used > 0)
        Out.write(Buffer.data(), static_cast<std::streamsize>(Used));
    Out.flush();
    Used = 0;
    // Only the write that turns a good stream bad records its error number; later failures are
    // consequences of it.
    if (wasGood && !Out && FirstError == 0)
        FirstError = errno;
}

bool CsvWriter::Flush() {
    WriteOut();
    return static_cast<bool>(Out);
}

void CsvWriter::MakeRoom(std::size_t size) {
    if (Buffer.size() - Used < size)
        WriteOut();
}

void CsvWriter::WriteHeader(const FormulaSystem& model) {
    MakeRoom(2);
    Put('t');
    for (int16_t i = 1; i <= model.VarCount; ++i) {
        const std::string& name = model.VarNames[static_cast<std::size_t>(i)];
        MakeRoom(name.size() + 1);
        Put(',');
        for (const char c : name)
            Put(c);
    }
    MakeRoom(1);
    Put('\n');
}

void CsvWriter::PutStep(int32_t step) {
    MakeRoom(FieldRoom);
    char* start = Buffer.data() + Used;
    Used += static_cast<std::size_t>(std::to_chars(start, start + FieldRoom, step).ptr - start);
}

void CsvWriter::PutRow(int32_t step, const std::vector<float>& values, const FormulaSystem& model,
                       bool lastRow) {
    PutStep(step);
    // Unless there is a flag for each variable up to VarCount, the values are written as they
    // stand.
    const bool flagsKnown = model.Undefined.size() > static_cast<std::size_t>(model.VarCount);
    for (int16_t i = 1; i <= model.VarCount; ++i) {
        MakeRoom(FieldRoom);
        Put(',');
        const std::size_t v = static_cast<std::size_t>(i);
        // The comma is already out, so an undefined second variable of three gives a row such as
        // "7,1.5,,2".
        if (lastRow && flagsKnown && model.Undefined[v] != 0)
            continue;
        Used = static_cast<std::size_t>(WriteReal(Buffer.data() + Used, values[v]) - Buffer.data());
    }
    MakeRoom(1);
    Put('\n');
}

void CsvWriter::WriteCurrentState(const FormulaSystem& model) {
    PutRow(model.StepCounter, model.Values, model, true);
}

void CsvWriter::WriteLastCall(const FormulaSystem& model) {
    // Buffers are counted from 1, and the undefined flags describe only the last of them.
    for (int16_t k = 1; k <= model.BufferCount; ++k)
        PutRow(model.StepOfBuffer(k), model.Buffers[static_cast<std::size_t>(k)], model,
               k == model.BufferCount);
}

} // namespace zorv
