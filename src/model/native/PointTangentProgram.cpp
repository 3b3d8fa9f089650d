// The native code of a PointTangentCode: the tangent program's formulas over the points, a
// register of lanes (4 doubles with AVX2, 2 otherwise) block after block.

#include "model/PointTangentCode.h"

#include "model/native/ExecutableCode.h"
#include "model/native/TangentEmitter.h"

#include <asmjit/x86.h>

namespace zorv {

namespace {

class ErrorRecord : public asmjit::ErrorHandler {
public:
    // Returns instead of throwing, so emission runs on after an error; Make tests the flag once,
    // after the last instruction.
    void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { Failed = true; }
    bool Failed = false;
};

class PointTangentProgram final : public PointTangentCode {
public:
    explicit PointTangentProgram(const FormulaSystem& model) : PointTangentCode(model) {}

    // A false result leaves Entry null, so Run may be called only after Make has returned true.
    bool Make(const FormulaSystem& model, int points) {
        N = Program.VarCount();
        Width = points;
        const bool avx2 = asmjit::CpuInfo::host().hasFeature(asmjit::CpuFeatures::X86::kAVX2);
        // The lanes of the model's own choice: SSE2 where it asks for them.
        const int lanes = avx2 && model.NativeChoices().LaneWidth != 4 ? 4 : 2;
        // The points must fill whole blocks: 6 points pass with 2 lanes, as three blocks, and are
        // refused with 4.
        if (N < 1 || points < lanes || points % lanes != 0 || points > 16 ||
            !native::TakesPoints(Program))
            return false;
        const native::TestedLeaves tested = native::LeavesTestedForNaN(Program);
        for (std::size_t var = 0; var < tested.Variables.size(); ++var) {
            if (tested.Variables[var])
                TestedVariables.push_back(static_cast<uint32_t>(var));
        }
        for (std::size_t entry = 0; entry < tested.Values.size(); ++entry) {
            if (tested.Values[entry])
                TestedValues.push_back(static_cast<uint32_t>(entry));
        }
        // One direction makes two elements per stack entry, so a stack depth of 3 and a longest
        // formula of 5 instructions need (3 * 2 + 1 + 5 * 2) * 4 = 68 doubles at 4 lanes.
        WorkSize = native::TangentWorkSize(Program, 1, lanes);
        asmjit::CodeHolder code;
        code.init(native::ExecutableCode::Environment());
        ErrorRecord errors;
        code.setErrorHandler(&errors);
        asmjit::x86::Assembler assembler(&code);
        // The numerals are read where the code is made; the table is the frame's.
        const native::TangentLayout layout{1, lanes, Program.ValueTable(), nullptr};
        const asmjit::Label entry =
            native::EmitTangentPoints(assembler, Program, layout, points / lanes, TestedVariables);
        // Load runs only for code emitted without an error, and before Entry is made, which needs
        // the loaded base address.
        if (assembler.finalize() != asmjit::kErrorOk || errors.Failed || !Code.Load(code))
            return false;
        Entry = reinterpret_cast<native::TangentPointsCode>(
            reinterpret_cast<uintptr_t>(Code.Base()) + code.labelOffsetFromBase(entry));
        return true;
    }

    // Gives a mask with bit p set where point p failed; far is the same kind of mask, for points
    // whose squared product length, taken before any division, lies outside the bounds. With 4
    // lanes, lane 2 of block 1 is bit 6. The code uses the space's Work for its stack entries, so
    // calls running at the same time need a space each.
    uint32_t Run(PointTangentSpace& space, const double* state, const double* directions,
                 double* products, double time, bool divide, uint32_t& far) const override {
        // Failed and Far get no value here because the code clears both before its first block.
        native::TangentPointFrame frame;
        frame.State = state;
        frame.Directions = directions;
        frame.Products = products;
        frame.Table = space.Table.data();
        frame.Work = space.Work;
        frame.Time = Program.TimeValue(time);
        frame.Least = space.LengthLeast;
        frame.Most = space.LengthMost;
        frame.Divide = divide ? 1 : 0;
        Entry(&frame);
        far = frame.Far;
        return frame.Failed;
    }

private:
    native::ExecutableCode Code;
    native::TangentPointsCode Entry = nullptr;
};

} // namespace

std::unique_ptr<PointTangentCode> MakePointTangentCode(const FormulaSystem& model, int points) {
    if (model.ActiveEngine() != EngineKind::Jit || !model.HasRunState())
        return nullptr;
    auto program = std::make_unique<PointTangentProgram>(model);
    if (!program->Make(model, points))
        return nullptr;
    return program;
}

} // namespace zorv
