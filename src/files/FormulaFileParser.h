#pragma once
// Reads a formula file into a new model, echoing every line with its messages into the parse
// log.

#include "files/Diagnostics.h"
#include "model/EngineOptions.h"
#include "model/FormulaSystem.h"

#include <istream>
#include <memory>
#include <ostream>

namespace zorv {

// A model only when the whole file is free of errors and at least one formula compiled;
// otherwise nullptr, and the parse log tells why. The file is always read to its end. A read
// that fails also gives nullptr and leaves the formula stream bad(); the log then ends with the
// echo of the last line read before it. The caller checks the state of the log stream.
// With a sink, every error of the log is reported there too, with warnings about formulas
// that are legal but likely not meant; the log and the model are the same either way.
// The model runs the engine the options ask for (by default the fastest available).
std::unique_ptr<FormulaSystem> ReadFormulaFile(std::istream& formulas, std::ostream& log,
                                               Diagnostics* sink = nullptr,
                                               const EngineOptions& engine = {});

} // namespace zorv
