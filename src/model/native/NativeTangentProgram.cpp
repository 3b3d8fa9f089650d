/*
 * Builds and runs machine code that evaluates a tangent program's formulas and their directional
 * products. Make picks the lane width, lists the operands to test for NaN, groups neighbouring
 * formulas of one shape into lane blocks, emits code for the blocks and for the remaining
 * formulas, and turns the loaded labels into function pointers. Run tests the stop flag and the
 * listed operands first, then calls the one-by-one code and after it each lane unit through a
 * shared frame. The value table is borrowed from the program, so that table must outlive the
 * object.
 */
#include "model/native/NativeTangentProgram.h"

#include "model/TangentOperations.h"

#include <asmjit/x86.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace zorv::native {

namespace {

using Instruction = TangentProgram::Instruction;
using namespace tangent;

const std::atomic<bool> NeverStopped{false};

bool HasAvx2() {
    return asmjit::CpuInfo::host().hasFeature(asmjit::CpuFeatures::X86::kAVX2);
}

// Zero means the request cannot be met, which Make turns into a null result: 4 without AVX2 gives
// 0, while any request other than 1, 2 or 4 gets the widest width the host has.
int ChosenLanes(int requested) {
    if (requested == 1 || requested == 2)
        return requested;
    if (requested == 4)
        return HasAvx2() ? 4 : 0;
    return HasAvx2() ? 4 : 2;
}

class ErrorRecord : public asmjit::ErrorHandler {
public:
    // Recording the error instead of throwing lets emission run to its end, so Make tests for
    // failure once, before loading the code.
    void handleError(asmjit::Error, const char*, asmjit::BaseEmitter*) override { Failed = true; }
    bool Failed = false;
};

// Whether the instruction's B is an operand (a function's is its number, a sign's nothing).
bool HasOperandB(const Instruction& in) {
    return in.Op != OpFunction && in.Op != OpNeg && in.Op != OpPos;
}

// Each word takes exactly eight bytes, so words need no separators. The bytes may include zeros,
// so keys must be compared by their full length.
void AppendWord(std::string& key, uint64_t word) {
    char bytes[sizeof word];
    std::memcpy(bytes, &word, sizeof bytes);
    key.append(bytes, sizeof bytes);
}

// Formula i's instructions with its variables as distances from its own and its numerals as
// their numbers: two formulas of one key are computed by the same lane code.
std::string ShapeKey(const TangentProgram& program, std::size_t i) {
    const TangentProgram::Formula& formula = program.FormulaCode()[i];
    const auto n = static_cast<uint32_t>(program.VarCount());
    const double* table = program.ValueTable();
    const auto operand = [&](uint32_t index, bool isValue) -> uint64_t {
        if (isValue) {
            // Slots up to ConstSlotCount are keyed by their index, because their values may differ
            // between calls. Later table entries are keyed by their bits, so 0.0 and -0.0 give
            // different shapes.
            if (index > program.ConstSlotCount())
                return std::bit_cast<uint64_t>(table[index]);
            return (uint64_t{1} << 62) | index;
        }
        // Formula 5 reading variable 4 and formula 6 reading variable 5 both store the distance
        // -1, and so can share a block. An index of n or more is not a variable and is kept as it
        // is.
        if (index < n)
            return (uint64_t{2} << 62) |
                   static_cast<uint32_t>(static_cast<int64_t>(index) - static_cast<int64_t>(i));
        return (uint64_t{3} << 62) | index;
    };
    std::string key;
    const Instruction* code = program.Code().data() + formula.First;
    for (std::size_t k = 0; k < formula.Count; ++k) {
        const Instruction& in = code[k];
        AppendWord(key, uint64_t{in.Op} | uint64_t{in.Kinds} << 16 | uint64_t{in.Target} << 32);
        AppendWord(key, operand(in.A, (in.Kinds & TangentProgram::ValueA) != 0));
        // A function's number goes in raw, so formulas that differ only in the function called get
        // different keys.
        AppendWord(key, HasOperandB(in) ? operand(in.B, (in.Kinds & TangentProgram::ValueB) != 0)
                                        : in.B);
    }
    AppendWord(key, formula.ResultIsValue);
    AppendWord(key, operand(formula.Result, formula.ResultIsValue != 0));
    return key;
}

} // namespace

std::unique_ptr<NativeTangentProgram> NativeTangentProgram::Make(const TangentProgram& program,
                                                                 int directions, int laneWidth) {
    const int n = program.VarCount();
    const int lanes = ChosenLanes(laneWidth);
    if (n < 1 || directions < 1 || directions > TangentProgram::MaxDirections || lanes == 0)
        return nullptr;
    auto made = std::unique_ptr<NativeTangentProgram>(new NativeTangentProgram());
    made->N = n;
    made->Count = directions;
    made->Lanes = lanes;
    made->Table = program.ValueTable();
    // Row i has its 1 at i * (n + 1): for n = 3 the ones are at 0, 4 and 8. With any other
    // direction count the matrix stays empty and Run needs directions from its caller.
    if (directions == n) {
        made->Identity.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
        for (int i = 0; i < n; ++i)
            made->Identity[static_cast<std::size_t>(i) * static_cast<std::size_t>(n + 1)] = 1.0;
    }

    // The leaves the instructions test for NaN.
    const TestedLeaves tested = LeavesTestedForNaN(program);
    made->AlwaysFails = tested.AlwaysFails;
    const std::vector<bool>& testedVariable = tested.Variables;
    const std::vector<bool>& testedValue = tested.Values;
    // Such an object carries no code, and Run returns false before it would reach any.
    if (made->AlwaysFails)
        return made;
    for (std::size_t index = 0; index < testedValue.size(); ++index) {
        if (testedValue[index])
            made->TestedValues.push_back(static_cast<uint32_t>(index));
    }
    made->AllVariablesTested =
        std::all_of(testedVariable.begin(), testedVariable.end(), [](bool t) { return t; });
    if (!made->AllVariablesTested) {
        for (std::size_t index = 0; index < testedVariable.size(); ++index) {
            if (testedVariable[index])
                made->TestedVariables.push_back(static_cast<uint32_t>(index));
        }
    }

    // Blocks of consecutive formulas of one shape.
    std::vector<int> alone;
    std::vector<int> classOf(static_cast<std::size_t>(n), -1);
    std::vector<int> shapes;
    if (lanes > 1) {
        std::unordered_map<std::string, int> classes;
        std::vector<std::string> keys(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < keys.size(); ++i)
            keys[i] = ShapeKey(program, i);
        // Blocks are taken greedily and never overlap. With 4 lanes and formulas 0 to 9 of one
        // shape, blocks start at 0 and 4, and formulas 8 and 9 are left to the one-by-one code. A
        // mismatch moves the start by one, so a block may begin at any index.
        for (int i = 0; i + lanes <= n;) {
            const auto first = static_cast<std::size_t>(i);
            bool block = true;
            for (int l = 1; l < lanes && block; ++l)
                block = keys[first + static_cast<std::size_t>(l)] == keys[first];
            if (!block) {
                ++i;
                continue;
            }
            // A class number indexes both shapes, which keeps the first formula as the pattern to
            // emit, and BlockTables, so the two must grow together.
            auto [entry, added] = classes.try_emplace(keys[first], static_cast<int>(shapes.size()));
            if (added) {
                shapes.push_back(i);
                made->BlockTables.emplace_back();
            }
            made->BlockTables[static_cast<std::size_t>(entry->second)].push_back(
                static_cast<uint32_t>(i));
            for (int l = 0; l < lanes; ++l)
                classOf[first + static_cast<std::size_t>(l)] = entry->second;
            i += lanes;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (classOf[static_cast<std::size_t>(i)] < 0)
            alone.push_back(i);
        else
            ++made->LaneFormulas;
    }
    if (shapes.empty())
        made->Lanes = 1;

    // Work space aligned for the widest loads.
    const std::size_t work = TangentWorkSize(program, directions, std::max(lanes, 1));
    // The four extra doubles leave room to move up to a 32-byte boundary, which takes at most
    // three steps. The address goes to the emitter through the layout and not through the frame,
    // so runs of one object share this space and the vector must not be resized afterwards.
    made->WorkStore.assign(work + 4, 0.0);
    double* aligned = made->WorkStore.data();
    while (reinterpret_cast<uintptr_t>(aligned) % 32 != 0)
        ++aligned;
    const TangentLayout layout{directions, made->Lanes, made->Table, aligned};

    asmjit::CodeHolder code;
    code.init(ExecutableCode::Environment());
    ErrorRecord errors;
    code.setErrorHandler(&errors);
    asmjit::x86::Assembler assembler(&code);
    asmjit::Label formulasEntry;
    if (!alone.empty())
        formulasEntry = EmitTangentFormulas(assembler, program, alone, layout);
    std::vector<asmjit::Label> laneEntries;
    // The block tables are complete here; adding to one later could move the data whose address
    // the emitter receives.
    for (std::size_t c = 0; c < shapes.size(); ++c)
        laneEntries.push_back(
            EmitTangentLanes(assembler, program, shapes[c], made->BlockTables[c].data(), layout));
    if (assembler.finalize() != asmjit::kErrorOk || errors.Failed || !made->Code.Load(code))
        return nullptr;
    // Label offsets become callable addresses only once the code is loaded at its base.
    const auto base = reinterpret_cast<uintptr_t>(made->Code.Base());
    if (!alone.empty())
        made->Formulas =
            reinterpret_cast<TangentFormulasCode>(base + code.labelOffsetFromBase(formulasEntry));
    for (std::size_t c = 0; c < shapes.size(); ++c)
        made->LaneUnits.push_back(
            {reinterpret_cast<TangentLanesCode>(base + code.labelOffsetFromBase(laneEntries[c])),
             static_cast<uint32_t>(made->BlockTables[c].size())});
    return made;
}

// The state needs N entries. Table entries are tested on each call, since a constant may have
// changed since the last one.
bool NativeTangentProgram::OperandsNaN(const double* state) const {
    for (uint32_t index : TestedValues) {
        if (std::isnan(Table[index]))
            return true;
    }
    if (AllVariablesTested) {
        // No early exit: the loop of plain tests is the cheaper one.
        bool nan = false;
        for (int i = 0; i < N; ++i)
            nan |= std::isnan(state[i]);
        return nan;
    }
    for (uint32_t index : TestedVariables) {
        if (std::isnan(state[index]))
            return true;
    }
    return false;
}

// Values and products are complete only when this returns true: a later unit can fail after
// earlier ones have run.
bool NativeTangentProgram::Run(const double* state, const double* directions, double* values,
                               double* products, const std::atomic<bool>* stop) {
    if (AlwaysFails || StopAsked(stop) || OperandsNaN(state))
        return false;
    if (directions == nullptr) {
        if (Identity.empty())
            return false;
        directions = Identity.data();
    }
    TangentFrame frame;
    frame.State = state;
    frame.Directions = directions;
    frame.Values = values;
    frame.Products = products;
    // The frame always gets a real flag, so the generated code has no null pointer to consider.
    frame.Stop = stop != nullptr ? stop : &NeverStopped;
    if (Formulas != nullptr && !Formulas(&frame))
        return false;
    for (const LaneUnit& unit : LaneUnits) {
        if (!unit.Code(&frame, 0, unit.Blocks))
            return false;
    }
    return true;
}

} // namespace zorv::native

namespace zorv {

std::unique_ptr<NativeTangent> MakeNativeTangent(const TangentProgram& program, int directions,
                                                 int laneWidth) {
    return native::NativeTangentProgram::Make(program, directions, laneWidth);
}

// This must agree with the default choice in ChosenLanes.
int WidestTangentLanes() {
    return native::HasAvx2() ? 4 : 2;
}

} // namespace zorv
