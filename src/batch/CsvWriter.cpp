#include "batch/CsvWriter.h"

#include "model/RealText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <type_traits>

namespace zorv {

namespace {

constexpr std::size_t BufferSize = 1 << 18;
// A comma and a real, or a comma and a step number, fit in this much room.
constexpr std::size_t FieldRoom = MaxDoubleTextLength + 16;

} // namespace

CsvWriter::CsvWriter(std::ostream& out) : Out(out), Buffer(BufferSize) {}

CsvWriter::~CsvWriter() {
    Flush();
}

// Only the whole rows go; the row being written moves to the front of the buffer. errno is
// cleared first so that a failure is told with the reason of this very write.
void CsvWriter::WriteOut() {
    if (!Out) {
        Used = RowStart = 0;
        return;
    }
    errno = 0;
    std::streambuf* stream = Out.rdbuf();
    const auto whole = static_cast<std::streamsize>(RowStart);
    const std::streamsize written = whole > 0 ? stream->sputn(Buffer.data(), whole) : 0;
    const bool ok = written == whole && stream->pubsync() == 0;
    if (ok) {
        WholeBytes += static_cast<std::uintmax_t>(whole);
    } else {
        const std::string_view landed(Buffer.data(), static_cast<std::size_t>(written));
        if (const std::size_t lastEnd = landed.rfind('\n'); lastEnd != std::string_view::npos)
            WholeBytes += lastEnd + 1;
        FirstError = errno;
        Out.setstate(std::ios::badbit);
    }
    std::copy(Buffer.begin() + static_cast<std::ptrdiff_t>(RowStart),
              Buffer.begin() + static_cast<std::ptrdiff_t>(Used), Buffer.begin());
    Used -= RowStart;
    RowStart = 0;
}

bool CsvWriter::Flush() {
    WriteOut();
    return static_cast<bool>(Out);
}

// A row longer than the buffer makes the buffer grow: rows go out whole or not at all.
void CsvWriter::MakeRoom(std::size_t size) {
    if (Buffer.size() - Used >= size)
        return;
    WriteOut();
    if (Buffer.size() - Used < size)
        Buffer.resize(std::max(Buffer.size() * 2, Used + size));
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
    EndRow();
}

void CsvWriter::PutStep(int32_t step) {
    MakeRoom(FieldRoom);
    char* start = Buffer.data() + Used;
    Used += static_cast<std::size_t>(std::to_chars(start, start + FieldRoom, step).ptr - start);
}

template <typename Real>
void CsvWriter::PutRow(int32_t step, const std::vector<Real>& values, const FormulaSystem& model,
                       bool lastRow) {
    PutStep(step);
    const bool flagsKnown = model.Undefined.size() > static_cast<std::size_t>(model.VarCount);
    for (int16_t i = 1; i <= model.VarCount; ++i) {
        MakeRoom(FieldRoom);
        Put(',');
        const std::size_t v = static_cast<std::size_t>(i);
        if (lastRow && flagsKnown && model.Undefined[v] != 0)
            continue;
        char* const end = std::is_same_v<Real, double>
                              ? WriteDoubleReal(Buffer.data() + Used, values[v])
                              : WriteReal(Buffer.data() + Used, static_cast<float>(values[v]));
        Used = static_cast<std::size_t>(end - Buffer.data());
    }
    MakeRoom(1);
    EndRow();
}

// A double-precision model writes its double state.
void CsvWriter::WriteCurrentState(const FormulaSystem& model) {
    if (model.IsDouble())
        PutRow(model.StepCounter, model.DoubleValues, model, true);
    else
        PutRow(model.StepCounter, model.Values, model, true);
}

void CsvWriter::WriteLastCall(const FormulaSystem& model) {
    for (int16_t k = 1; k <= model.BufferCount; ++k) {
        const std::size_t slot = static_cast<std::size_t>(k);
        if (model.IsDouble())
            PutRow(model.StepOfBuffer(k), model.DoubleBuffers[slot], model, k == model.BufferCount);
        else
            PutRow(model.StepOfBuffer(k), model.Buffers[slot], model, k == model.BufferCount);
    }
}

} // namespace zorv
