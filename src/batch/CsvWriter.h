#pragma once
// The trajectory of a run as CSV: a header "t," and the variable names, a row for the state
// the run starts from, then one row per iteration of every engine call, taken from the step
// buffers. Rows go out through a fixed buffer as the run goes, so memory stays constant
// however long the run is. The buffer is handed on at row boundaries only, so the stream
// never holds part of a row, and after a failed write nothing more is written. A
// double-precision model's rows hold its double values (DoubleRealText).

#include "model/FormulaSystem.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace zorv {

class CsvWriter {
public:
    explicit CsvWriter(std::ostream& out);
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    void WriteHeader(const FormulaSystem& model);
    // The current state: StepCounter and Values; an undefined variable is an empty field.
    void WriteCurrentState(const FormulaSystem& model);
    // The iterations of the last engine call; a variable whose flag is set is an empty field
    // in the call's last row (only the last iteration of a call can have failed).
    void WriteLastCall(const FormulaSystem& model);
    // Hands the buffered rows to the stream; false when the stream has failed.
    bool Flush();
    // A write has failed: the run should stop.
    bool Failed() const { return !Out; }
    // The system's error number of the first failed write, 0 when none is known.
    int WriteError() const { return FirstError; }
    // The bytes of whole rows that reached the stream. For an unbuffered file a failed write
    // still counts the whole rows it wrote; the file is cut back to this size.
    std::uintmax_t WholeRowBytes() const { return WholeBytes; }

private:
    void MakeRoom(std::size_t size);
    void WriteOut();
    void Put(char c) { Buffer[Used++] = c; }
    void EndRow() {
        Put('\n');
        RowStart = Used;
    }
    void PutStep(int32_t step);
    template <typename Real>
    void PutRow(int32_t step, const std::vector<Real>& values, const FormulaSystem& model,
                bool lastRow);

    std::ostream& Out;
    std::vector<char> Buffer;
    std::size_t Used = 0;
    std::size_t RowStart = 0; // where the row being written begins
    std::uintmax_t WholeBytes = 0;
    int FirstError = 0;
};

} // namespace zorv
