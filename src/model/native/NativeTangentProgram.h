#pragma once
// The native code of a TangentProgram (NativeTangent.h): its formulas of one shape over lanes,
// the others one by one, and the NaN tests of the operands that the code leaves to the call.

#include "model/NativeTangent.h"
#include "model/native/ExecutableCode.h"
#include "model/native/TangentEmitter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zorv::native {

class NativeTangentProgram final : public NativeTangent {
public:
    static std::unique_ptr<NativeTangentProgram> Make(const TangentProgram& program, int directions,
                                                      int laneWidth);

    bool Run(const double* state, const double* directions, double* values, double* products,
             const std::atomic<bool>* stop) override;

private:
    struct LaneUnit {
        TangentLanesCode Code = nullptr;
        uint32_t Blocks = 0;
    };

    // The operands that an instruction tests for NaN and the code takes as they are.
    bool OperandsNaN(const double* state) const;

    int N = 0;
    bool AlwaysFails = false;
    const double* Table = nullptr;
    std::vector<uint32_t> TestedValues;    // of the table, read at every call
    std::vector<uint32_t> TestedVariables; // unless all of them are
    bool AllVariablesTested = false;
    std::vector<double> WorkStore;
    std::vector<double> Identity; // the axes, for the whole Jacobian
    ExecutableCode Code;
    TangentFormulasCode Formulas = nullptr;
    std::vector<LaneUnit> LaneUnits;
    std::vector<std::vector<uint32_t>> BlockTables;
};

} // namespace zorv::native
