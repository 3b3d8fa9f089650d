#pragma once
// The CSV file of a run. It is written unbuffered, so that the writer learns from every write
// how much of its whole rows reached the file; after a failed write the file is cut back to
// its last whole row.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace zorv {

// The file created empty (an existing one is emptied), or nothing with the failure line.
std::unique_ptr<std::ostream> CreateCsvFile(const std::string& name, std::string& failure);

// Cuts a regular file to its first size bytes; anything else (a device, a pipe) is left
// alone.
void CutToWholeRows(const std::string& name, std::uintmax_t size);

// Standard output as the stream of CSV rows. Where it is a regular file (`> s.csv`, `>> s.csv`)
// the rows are written to it unbuffered, as to a CSV file, so that after a failed write it is
// cut back to its last whole row; anything else (a pipe, a terminal, a stream that is not the
// process's standard output) is written through out as it stands.
class StandardOutputCsv {
public:
    // What out holds so far is flushed first, so that it stays before the rows.
    explicit StandardOutputCsv(std::ostream& out);
    ~StandardOutputCsv();
    StandardOutputCsv(const StandardOutputCsv&) = delete;
    StandardOutputCsv& operator=(const StandardOutputCsv&) = delete;

    std::ostream& Stream() { return Direct ? *Direct : Out; }
    // Cuts the file back to the first size bytes written through Stream.
    void CutToWholeRows(std::uintmax_t size);

private:
    std::ostream& Out;
    std::unique_ptr<std::streambuf> Buffer;
    std::unique_ptr<std::ostream> Direct;
    std::uintmax_t Start = 0; // where the rows begin in the file
};

} // namespace zorv
