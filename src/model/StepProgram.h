#pragma once
// A faster way to make a model's engine call: a program made once from the model's formulas.
//
// A program is immutable once made, so copies of a model (one per worker thread) can share
// it. It reads the constants, the step counter and the values from the model at every call,
// never from what they were when it was made: loading new initial values or constants needs
// no new program; new formulas do.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zorv {

class FormulaSystem;

class StepProgram {
public:
    virtual ~StepProgram() = default;
    // One engine call on `model`, which has its run state: afterwards Values, PrevValues,
    // Undefined, PrevUndefined, Buffers[1..BufferCount], BufferCount and StepCounter hold
    // exactly what the reference evaluation leaves.
    virtual void Step(FormulaSystem& model) const = 0;
    // Up to `calls` engine calls one after another, as FormulaSystem::StepCalls makes them,
    // where the program has a faster way than one Step after another: gives the calls made,
    // or 0 with the model unchanged where it has none for this model's state.
    virtual int32_t StepCalls(FormulaSystem& model, int32_t calls,
                              const std::atomic<bool>* stop) const {
        (void)model;
        (void)calls;
        (void)stop;
        return 0;
    }
    // Floats of working memory the program uses in the model (ProgramScratch), so that a call
    // allocates nothing: the model makes it when the engine is selected, and copies it along.
    virtual std::size_t ScratchSize() const { return 0; }
    // The working memory is doubles (DoubleProgramScratch): a program of a double-precision
    // model.
    virtual bool UsesDoubleScratch() const { return false; }
};

} // namespace zorv
