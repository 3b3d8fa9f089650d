#pragma once
// Loading a model from the command line in the order of the simulator's commands, as
// zorv-batch and zorv-explore both do: the formula file and its parse log, every values file
// and every --set line into one record, every bounds file. Each load prints the readers'
// findings first (unless they are turned off), then the lines the simulator would show in
// message boxes. A read that fails stops the tool: nothing is made of part of a file.

#include "cli/ExitStatus.h"
#include "files/Diagnostics.h"
#include "files/InitialState.h"
#include "model/EngineOptions.h"
#include "model/FormulaSystem.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The parse log where no --log names another: in the current directory.
inline constexpr const char* DefaultLogFile = "parse.log";

class ModelLoader {
public:
    ModelLoader(std::ostream& err, bool diagnostics) : Err(err), Diagnosing(diagnostics) {}

    // Every model read from now on runs the engine the options ask for (by default the
    // fastest), its native code made as they say; where native code cannot be made the
    // compiled program runs, and a note says so (unless diagnostics are turned off).
    void SelectEngine(const EngineOptions& engine);

    // Each load gives nothing to go on, or the exit status to stop with.

    // The parse log replaces the old one whole once the formula file has been read to its end:
    // a formula file that is missing or fails part way leaves the old log as it was.
    std::optional<int> LoadFormulas(const std::string& formulaFile, const std::string& logFile);
    // As "&2. Load Initial State" for every values file, then every --set line as one more
    // file holding just that line; after the last of them, every value still missing is
    // named. With neither, only the (empty) record is made.
    std::optional<int> LoadValues(const std::vector<std::string>& files,
                                  const std::vector<std::string>& settings);
    std::optional<int> LoadBounds(const std::string& name);

    // The model once LoadFormulas has gone on; the record once LoadValues has.
    FormulaSystem& Model() { return *Formulas; }
    InitialState& State() { return *Record; }

    void Say(std::string_view text) { Err << text << '\n'; }
    // Prints the failure line and gives status 66.
    int CannotOpen(const std::string& failure);

private:
    // The readers' findings go before the messages of the load they belong to.
    Diagnostics* Sink() { return Diagnosing ? &Findings : nullptr; }
    void Report(std::string_view file);
    void MakeRecord();
    std::optional<int> LoadInitialValues(const std::string& name, bool last);
    void ApplyValuesLine(const std::string& line, int32_t number, bool last);
    void AddMissingValuesAt(int32_t line);

    std::ostream& Err;
    bool Diagnosing;
    Diagnostics Findings{ShownFindingLimit};
    EngineOptions Engine;
    std::unique_ptr<FormulaSystem> Formulas;
    std::unique_ptr<InitialState> Record;
};

} // namespace zorv
