#pragma once
// One zorv-explore invocation: the model loaded as zorv-batch loads it (formulas, every
// values file, every --set line, in order), the settings checked, and the command run.

#include "analysis/DoubleText.h"
#include "analysis/RunFamily.h"
#include "analysis/Sweeps.h"
#include "cli/CsvFile.h"
#include "cli/ExitStatus.h"
#include "explore/ExploreOptions.h"
#include "explore/ExplorePictures.h"
#include "files/InitialState.h"
#include "model/FormulaSystem.h"

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zorv {

// A --vary option checked against the model: what it varies and its values, the whole sweep.
struct VaryPlan : VaryRange {
    std::string Name; // as typed
};

// The CSV output of a command: standard output for "-", otherwise a file created before the
// work starts. Rows go out in whole pieces, so an interrupted command leaves whole rows.
class CsvOutput {
public:
    // Nothing when the file cannot be created, with the failure line in failure.
    static std::unique_ptr<CsvOutput> Open(const std::string& name, std::ostream& out,
                                           std::string& failure);
    // Whole rows; false once a write has failed (nothing more is written then).
    bool Write(const std::string& rows);
    // False, with the failure line, when something could not be written; a file is then cut
    // back to its last whole row.
    bool Close(std::string& failure);

private:
    CsvOutput(std::string name, std::ostream& stream) : Name(std::move(name)), Stream(&stream) {}
    std::string Name;
    std::unique_ptr<std::ostream> File;        // unbuffered: every write tells whether it landed
    std::unique_ptr<StandardOutputCsv> Output; // for "-"
    std::ostream* Stream;
    std::uintmax_t WholeBytes = 0;
    bool Failed = false;
    int WriteError = 0; // errno of the failed write
};

// What every command gets: the options, the loaded model at its initial state, the streams.
struct CommandContext {
    const ExploreOptions& Options;
    FormulaSystem& Model;
    std::ostream& Out;
    std::ostream& Err;
    unsigned Threads;
    std::vector<VaryPlan> Vary;

    // Reports a failure line and gives status 66.
    int CannotOpen(const std::string& failure) const;
    // Reports a refused setting and gives status 65.
    int Refuse(const std::string& message) const;
    // Reports that the memory does not hold what the command keeps ("not enough memory for a
    // plane of 8000x8000 points: Cannot allocate memory", after Holds) and gives status 66.
    int NotEnoughMemory() const;
    // The CSV output when --csv was given; status 66 in status when it cannot be created.
    std::unique_ptr<CsvOutput> OpenCsv(int& status) const;
    // Writes the PNG bytes to the --png file, created now; the status.
    int SavePng(const std::string& png) const;
    // The same with the picture that draw() gives, drawn now: a picture the memory cannot
    // hold is told as "not enough memory for a picture of WxH pixels: ..." with status 66.
    int SavePng(const std::function<std::string()>& draw) const;
    // The same into the file named, in place of --png's.
    int SavePngAs(const std::string& name, const std::function<std::string()>& draw) const;
    // The picture that draw(style) gives, drawn now in the style the options ask for (the axes
    // named xName and yName), to the --png file and its SVG document to the --svg file, each
    // when asked; a picture the memory cannot hold is told as "not enough memory for a picture
    // of WxH pixels: ..." with status 66.
    int SavePictures(const std::string& xName, const std::string& yName,
                     const std::function<std::string(const PictureStyle&)>& draw) const;
    // Ends the CSV output and gives the status: 66 when writing failed, else the one given.
    int CloseCsv(std::unique_ptr<CsvOutput>& csv, int status) const;

    // What the command keeps in memory, in the words of its options ("a plane of 8000x8000
    // points"), told when the memory refuses it; set by the command before it allocates.
    std::string Holds;
};

// Everything zorv-explore does after the command line was read; gives the exit status.
int RunExplore(const ExploreOptions& options, std::ostream& out, std::ostream& err);

} // namespace zorv
