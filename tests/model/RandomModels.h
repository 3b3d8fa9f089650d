#pragma once
// A seeded generator of random models for comparing engines with the reference evaluation.
// Every model comes prepared, with its initial values, constants and start step, and reset.
//
// Families, taken in turn by Next():
// - Wild: a few variables, every operator and function over special numerals (zeros of both
//   signs, halves, huge, tiny, infinities, NaN, exponents beyond 32767), t and constants,
//   with NaN and infinite initial values now and then: domain failures, overflow, the NaN
//   operand rule, undefined variables spreading through references.
// - Odd: a wild model with items no parser writes: operators and functions of another arity,
//   unknown kinds, operators and function numbers, indices outside the model, empty formulas,
//   operands left below the top, a formula deeper than the evaluation stack, variables without
//   a formula.
// - Stable: formulas whose every part stays within [-2, 2] (bounded functions, halved sums
//   and products, divisors kept away from 0), so the model stays defined for thousands of
//   calls; t enters through sines.
// - Lattice: tens to hundreds of variables on a ring, every formula of one random shape over
//   a cell and its two neighbours (or, asked for, over the cell alone); most stay defined, some
//   fail cell by cell.
// - Chain: a variable that fails at a chosen step and a chain of others that read it, so the
//   failure spreads one call at a time.
// Start steps are 0, small, negative or within a few dozen steps of the counter's end 2^31-1.

#include "model/CodeItem.h"
#include "model/CodeList.h"
#include "model/FormulaSystem.h"
#include "model/Functions.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zorv::test {

// A model as items, before it becomes a FormulaSystem.
struct ModelRecipe {
    std::string Family;
    int16_t VarCount = 0;
    int16_t ConstCount = 0;
    std::vector<std::vector<CodeItem>> Formulas; // [0..VarCount-1]; fewer: no formula
    std::vector<float> InitialValues;            // [0..VarCount-1]
    std::vector<float> ConstValues;              // [0..ConstCount-1]
    int32_t StartStep = 0;
};

// In double precision every numeral gets a double of its own in the model's table, most of
// them a little off their float (an exponent of 2.5 then rounds to 3, not 2), and the start
// values and constants likewise.
inline double WidenedNumeral(float value, std::size_t k) {
    if (!std::isfinite(value) || value == 0.0f || k % 4 == 3)
        return value;
    return static_cast<double>(value) * (1.0 + static_cast<double>(k % 7 + 1) * 0x1p-40);
}

inline std::unique_ptr<FormulaSystem> BuildRecipe(const ModelRecipe& recipe,
                                                  Precision precision = Precision::Single) {
    auto model = std::make_unique<FormulaSystem>();
    model->Real = precision;
    model->VarCount = recipe.VarCount;
    model->ConstCount = recipe.ConstCount;
    model->VarNames.push_back("T");
    for (int i = 1; i <= recipe.VarCount; ++i)
        model->VarNames.push_back("X" + std::to_string(i));
    if (recipe.ConstCount > 0) {
        model->ConstNames.push_back("");
        for (int i = 1; i <= recipe.ConstCount; ++i)
            model->ConstNames.push_back("C" + std::to_string(i));
    }
    model->Formulas.emplace_back(0);
    for (const std::vector<CodeItem>& items : recipe.Formulas) {
        CodeList list(static_cast<int16_t>(items.size()));
        for (const CodeItem& item : items)
            list.Push(item);
        model->Formulas.push_back(std::move(list));
    }
    if (model->IsDouble()) {
        model->Numerals.emplace_back();
        for (const std::vector<CodeItem>& items : recipe.Formulas) {
            std::vector<double> numerals;
            for (const CodeItem& item : items) {
                if (item.Kind == 'r')
                    numerals.push_back(WidenedNumeral(item.Real(), numerals.size()));
            }
            model->Numerals.push_back(std::move(numerals));
        }
    }
    model->PrepareRunState();
    for (std::size_t i = 0; i < recipe.InitialValues.size(); ++i)
        model->SetStartValue(static_cast<int16_t>(i + 1),
                             model->IsDouble() ? WidenedNumeral(recipe.InitialValues[i], i)
                                               : recipe.InitialValues[i]);
    for (std::size_t i = 0; i < recipe.ConstValues.size(); ++i)
        model->SetConstValue(static_cast<int16_t>(i + 1),
                             model->IsDouble() ? WidenedNumeral(recipe.ConstValues[i], i + 1)
                                               : recipe.ConstValues[i]);
    model->StartStep = recipe.StartStep;
    model->ResetToInitialState();
    return model;
}

// The same model in double precision, its state as it is: every numeral, start value and
// constant widened as BuildRecipe widens them, the engine left to be selected.
inline std::unique_ptr<FormulaSystem> InDouble(const FormulaSystem& model) {
    auto wide = model.Copy();
    const std::vector<float> initial = model.InitialValues;
    const std::vector<float> constants = model.ConstValues;
    wide->Real = Precision::Double;
    wide->Numerals.assign(wide->Formulas.size(), {});
    for (std::size_t f = 1; f < wide->Formulas.size(); ++f) {
        for (const CodeItem& item : wide->Formulas[f]) {
            if (item.Kind == 'r')
                wide->Numerals[f].push_back(WidenedNumeral(item.Real(), wide->Numerals[f].size()));
        }
    }
    wide->DoubleInitialValues.clear();
    wide->PrepareRunState();
    for (std::size_t i = 1; i < initial.size(); ++i)
        wide->SetStartValue(static_cast<int16_t>(i), WidenedNumeral(initial[i], i));
    for (std::size_t i = 1; i < constants.size(); ++i)
        wide->SetConstValue(static_cast<int16_t>(i), WidenedNumeral(constants[i], i));
    wide->ResetToInitialState();
    wide->SelectEngine(EngineKind::Reference);
    return wide;
}

// Postfix text of a formula's items, for messages: r<value> c<i> v<i> t o<arity><op> f<k>.
inline std::string ItemsText(const CodeList& formula) {
    std::string text;
    for (const CodeItem& item : formula) {
        if (!text.empty())
            text += ' ';
        switch (item.Kind) {
        case 'r':
            text += "r" + std::to_string(item.Real());
            break;
        case 'c':
        case 'v':
        case 'f':
            text += item.Kind + std::to_string(item.Index());
            if (item.Kind == 'f' && item.Arity != 1)
                text += "/" + std::to_string(item.Arity);
            break;
        case 'o':
            text += "o" + std::to_string(item.Arity) + item.Operator();
            break;
        case 't':
            text += "t";
            break;
        default:
            text += "?" + std::to_string(static_cast<int>(item.Kind));
        }
    }
    return text;
}

inline std::string ModelText(const FormulaSystem& model) {
    std::string text = "start step " + std::to_string(model.StartStep) + "\n";
    for (std::size_t i = 1; i < model.Formulas.size(); ++i) {
        text += "X" + std::to_string(i) + " = " + ItemsText(model.Formulas[i]) + "   (initial " +
                std::to_string(i < model.InitialValues.size() ? model.InitialValues[i] : 0.0f) +
                ")\n";
    }
    for (std::size_t k = 1; k < model.ConstValues.size(); ++k)
        text += "C" + std::to_string(k) + " = " + std::to_string(model.ConstValues[k]) + "\n";
    return text;
}

class RandomModels {
public:
    explicit RandomModels(uint32_t seed) : Random(seed) {}

    std::unique_ptr<FormulaSystem> Next() { return BuildRecipe(NextRecipe()); }

    ModelRecipe NextRecipe() {
        switch (Count++ % 5) {
        case 0:
            return Wild();
        case 1:
            return Odd();
        case 2:
            return Stable(Below(6) + 1);
        case 3:
            return Lattice(Below(290) + 10);
        default:
            return Chain();
        }
    }

    ModelRecipe Wild() {
        ModelRecipe recipe = Frame("wild", Below(5) + 1, Below(4));
        for (int i = 0; i < recipe.VarCount; ++i) {
            Items items;
            WildExpression(items, recipe, Below(5) + 1);
            recipe.Formulas.push_back(items);
        }
        for (float& value : recipe.InitialValues)
            value = OneIn(6) ? SpecialNumeral() : Uniform(-2.0f, 2.0f);
        for (float& value : recipe.ConstValues)
            value = OneIn(5) ? SpecialNumeral() : Uniform(-4.0f, 4.0f);
        return recipe;
    }

    // Wild formulas of arithmetic alone: no function, and powers of small whole numerals.
    ModelRecipe Arithmetic() {
        ModelRecipe recipe = Frame("arithmetic", Below(4) + 1, Below(4));
        for (int i = 0; i < recipe.VarCount; ++i) {
            Items items;
            WildExpression(items, recipe, Below(5) + 1, false);
            recipe.Formulas.push_back(items);
        }
        for (float& value : recipe.InitialValues)
            value = OneIn(6) ? SpecialNumeral() : Uniform(-2.0f, 2.0f);
        for (float& value : recipe.ConstValues)
            value = OneIn(5) ? SpecialNumeral() : Uniform(-4.0f, 4.0f);
        return recipe;
    }

    ModelRecipe Odd() {
        ModelRecipe recipe = Wild();
        recipe.Family = "odd";
        for (int k = Below(3) + 1; k > 0; --k) {
            const std::size_t f = Below(static_cast<int>(recipe.Formulas.size()));
            Items& items = recipe.Formulas[f];
            switch (Below(6)) {
            case 0:
                items.insert(items.begin() + Below(static_cast<int>(items.size()) + 1),
                             OddItem(recipe));
                break;
            case 1:
                if (items.empty())
                    items.push_back(OddItem(recipe));
                else
                    items[Below(static_cast<int>(items.size()))] = OddItem(recipe);
                break;
            case 2: { // an operand or a result left below the top
                Items below;
                WildExpression(below, recipe, Below(3));
                items.insert(items.begin(), below.begin(), below.end());
                break;
            }
            case 3:
                items.clear();
                break;
            case 4: // deeper than the evaluation stack, or just within it
                items.assign(static_cast<std::size_t>(CodeList::DefaultCapacity - 1 + Below(3)),
                             CodeItem::MakeReal(1.0f));
                items.push_back(CodeItem::MakeOperator('+', 2));
                break;
            default:
                if (recipe.Formulas.size() > 1)
                    recipe.Formulas.pop_back(); // the last variable has no formula
            }
        }
        return recipe;
    }

    ModelRecipe Stable(int varCount) {
        ModelRecipe recipe = Frame("stable", varCount, Below(3));
        for (int i = 0; i < recipe.VarCount; ++i) {
            Items items;
            Bounded(items, recipe, Below(4) + 1);
            recipe.Formulas.push_back(items);
        }
        for (float& value : recipe.InitialValues)
            value = Uniform(-2.0f, 2.0f);
        for (float& value : recipe.ConstValues)
            value = Uniform(-1.0f, 1.0f);
        return recipe;
    }

    // With neighbours false, cells of one random shape that each read only themselves: the
    // whole model one class of formulas, from its first variable to its last.
    ModelRecipe Lattice(int size, bool neighbours = true) {
        ModelRecipe recipe = Frame(neighbours ? "lattice" : "cells", size, Below(3));
        // The shape is drawn once, over three stand-in variables (left, self, right), then
        // made for every cell.
        ModelRecipe shape = recipe;
        shape.VarCount = 3;
        Items pattern;
        const bool stable = !OneIn(4);
        if (stable)
            Bounded(pattern, shape, Below(3) + 2);
        else
            WildExpression(pattern, shape, Below(4) + 2);
        for (int i = 0; i < size; ++i) {
            Items items = pattern;
            for (CodeItem& item : items) {
                if (item.Kind != 'v')
                    continue;
                const int offset = neighbours ? item.Index() - 2 : 0; // -1, 0, +1
                item.SetIndex(static_cast<int16_t>((i + offset + size) % size + 1));
            }
            recipe.Formulas.push_back(items);
        }
        for (float& value : recipe.InitialValues)
            value = stable ? Uniform(-2.0f, 2.0f) : Uniform(0.05f, 0.95f);
        for (float& value : recipe.ConstValues)
            value = Uniform(-1.0f, 1.0f);
        return recipe;
    }

    ModelRecipe Chain() {
        ModelRecipe recipe = Frame("chain", Below(6) + 2, Below(2));
        // X1 = 1 / (s - t): undefined once t reaches s.
        const float failingStep =
            static_cast<float>(recipe.StartStep) + static_cast<float>(Below(40) + 1);
        recipe.Formulas.push_back({CodeItem::MakeReal(1.0f), CodeItem::MakeReal(failingStep),
                                   CodeItem::MakeTime(), CodeItem::MakeOperator('-', 2),
                                   CodeItem::MakeOperator('/', 2)});
        for (int i = 1; i < recipe.VarCount; ++i) {
            Items items;
            Bounded(items, recipe, Below(3) + 1);
            // Each reads the one before it.
            items.push_back(CodeItem::MakeIndexed('v', static_cast<int16_t>(Below(i) + 1)));
            items.push_back(CodeItem::MakeIndexed('f', 3, 1));
            items.push_back(CodeItem::MakeOperator('+', 2));
            items.push_back(CodeItem::MakeReal(0.5f));
            items.push_back(CodeItem::MakeOperator('*', 2));
            recipe.Formulas.push_back(items);
        }
        for (float& value : recipe.InitialValues)
            value = Uniform(-1.0f, 1.0f);
        for (float& value : recipe.ConstValues)
            value = Uniform(-1.0f, 1.0f);
        return recipe;
    }

private:
    using Items = std::vector<CodeItem>;

    uint32_t Bits() { return static_cast<uint32_t>(Random()); }
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Bits() % static_cast<uint32_t>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }
    float Uniform(float low, float high) {
        return low + (high - low) * static_cast<float>(Bits() >> 8) / 16777216.0f;
    }

    ModelRecipe Frame(const char* family, int varCount, int constCount) {
        ModelRecipe recipe;
        recipe.Family = family;
        recipe.VarCount = static_cast<int16_t>(varCount);
        recipe.ConstCount = static_cast<int16_t>(constCount);
        recipe.InitialValues.resize(static_cast<std::size_t>(varCount));
        recipe.ConstValues.resize(static_cast<std::size_t>(constCount));
        recipe.StartStep = StartStep();
        return recipe;
    }

    int32_t StartStep() {
        constexpr int32_t Last = std::numeric_limits<int32_t>::max();
        switch (Below(5)) {
        case 0:
            return 0;
        case 1:
            return Below(1000);
        case 2:
            return -Below(1000) - 1;
        default:
            return Last - Below(40);
        }
    }

    float SpecialNumeral() {
        static const float values[] = {0.0f,
                                       -0.0f,
                                       1.0f,
                                       -1.0f,
                                       2.0f,
                                       3.0f,
                                       0.5f,
                                       -0.5f,
                                       1.5f,
                                       2.5f,
                                       3.5f,
                                       -2.5f,
                                       0.001f,
                                       1e-20f,
                                       1e-38f,
                                       1e-45f,
                                       1e19f,
                                       1e20f,
                                       3e38f,
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       32767.0f,
                                       32767.5f,
                                       32768.0f,
                                       -32767.0f,
                                       -32768.0f,
                                       40000.0f,
                                       1.5707964f,
                                       3.1415927f};
        return values[Below(static_cast<int>(std::size(values)))];
    }

    float Exponent() {
        static const float values[] = {0.0f,
                                       -0.0f,
                                       1.0f,
                                       2.0f,
                                       3.0f,
                                       -1.0f,
                                       -2.0f,
                                       0.5f,
                                       -0.5f,
                                       1.5f,
                                       2.5f,
                                       3.5f,
                                       -3.5f,
                                       10.0f,
                                       40.0f,
                                       127.0f,
                                       -150.0f,
                                       32767.0f,
                                       -32767.0f,
                                       32767.5f,
                                       32768.0f,
                                       1e9f,
                                       std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
        return values[Below(static_cast<int>(std::size(values)))];
    }

    CodeItem Leaf(const ModelRecipe& recipe) {
        switch (Below(recipe.ConstCount > 0 ? 5 : 4)) {
        case 0:
            return CodeItem::MakeReal(OneIn(3) ? SpecialNumeral() : Uniform(-4.0f, 4.0f));
        case 1:
            return CodeItem::MakeTime();
        case 4:
            return CodeItem::MakeIndexed('c', static_cast<int16_t>(Below(recipe.ConstCount) + 1));
        default:
            return CodeItem::MakeIndexed('v', static_cast<int16_t>(Below(recipe.VarCount) + 1));
        }
    }

    // calls: functions and powers of any exponent among the items.
    void WildExpression(Items& items, const ModelRecipe& recipe, int depth, bool calls = true) {
        if (depth <= 0 || OneIn(4)) {
            items.push_back(Leaf(recipe));
            return;
        }
        switch (Below(4)) {
        case 0:
            WildExpression(items, recipe, depth - 1, calls);
            items.push_back(CodeItem::MakeOperator(OneIn(2) ? '-' : '+', 1));
            return;
        case 1:
            WildExpression(items, recipe, depth - 1, calls);
            if (calls)
                items.push_back(CodeItem::MakeIndexed('f', static_cast<int16_t>(Below(11) + 1), 1));
            else
                items.push_back(CodeItem::MakeOperator('-', 1));
            return;
        default: {
            const char op = "+-*/^"[Below(5)];
            WildExpression(items, recipe, depth - 1, calls);
            if (op == '^' && !calls)
                items.push_back(CodeItem::MakeReal(static_cast<float>(Below(7) - 3)));
            else if (op == '^' && !OneIn(4))
                items.push_back(CodeItem::MakeReal(Exponent()));
            else
                WildExpression(items, recipe, depth - 1, calls);
            items.push_back(CodeItem::MakeOperator(op, 2));
        }
        }
    }

    CodeItem OddItem(const ModelRecipe& recipe) {
        switch (Below(10)) {
        case 0:
            return CodeItem::MakeOperator("+-*/^"[Below(5)],
                                          static_cast<int16_t>(OneIn(2) ? 0 : 3));
        case 1:
            return CodeItem::MakeOperator("*/^%"[Below(4)], 1);
        case 2:
            return CodeItem::MakeOperator('%', 2);
        case 3:
            return CodeItem::MakeIndexed('f', static_cast<int16_t>(Below(11) + 1),
                                         static_cast<int16_t>(OneIn(2) ? 0 : 2));
        case 4:
            return CodeItem::MakeIndexed('f', static_cast<int16_t>(OneIn(2) ? 0 : 12), 1);
        case 5:
            return CodeItem::MakeIndexed('v',
                                         static_cast<int16_t>(OneIn(2) ? 0 : recipe.VarCount + 1));
        case 6:
            return CodeItem::MakeIndexed('c', static_cast<int16_t>(OneIn(2) ? 0 : -1));
        case 7:
            return CodeItem::MakeIndexed('c', static_cast<int16_t>(recipe.ConstCount + 1));
        case 8: {
            CodeItem item = CodeItem::MakeReal(1.0f);
            item.Kind = "xV\0"[Below(3)];
            return item;
        }
        default: {
            // A numeral with a stray arity: a real is its own result whatever it says.
            CodeItem item = CodeItem::MakeReal(Uniform(-2.0f, 2.0f));
            item.Arity = 2;
            return item;
        }
        }
    }

    // A value within [-2, 2] whatever the variables within [-2, 2] and the constants within
    // [-1, 1] are, and never a failure.
    void Bounded(Items& items, const ModelRecipe& recipe, int depth) {
        const auto real = [&items](float value) { items.push_back(CodeItem::MakeReal(value)); };
        const auto op = [&items](char c) { items.push_back(CodeItem::MakeOperator(c, 2)); };
        const auto call = [&items](int16_t k) {
            items.push_back(CodeItem::MakeIndexed('f', k, 1));
        };
        if (depth <= 0 || OneIn(5)) {
            switch (Below(recipe.ConstCount > 0 ? 4 : 3)) {
            case 0:
                real(Uniform(-2.0f, 2.0f));
                return;
            case 1: // sin(t * small)
                items.push_back(CodeItem::MakeTime());
                real(Uniform(0.0001f, 0.1f));
                op('*');
                call(3);
                return;
            case 3:
                items.push_back(
                    CodeItem::MakeIndexed('c', static_cast<int16_t>(Below(recipe.ConstCount) + 1)));
                return;
            default:
                items.push_back(
                    CodeItem::MakeIndexed('v', static_cast<int16_t>(Below(recipe.VarCount) + 1)));
                return;
            }
        }
        switch (Below(16)) {
        case 0: // sin, cos, arctan, sign, abs
        case 1:
            Bounded(items, recipe, depth - 1);
            call(static_cast<int16_t>("\3\4\10\2\1"[Below(5)]));
            return;
        case 2: // (a + b) * 0.5
            Bounded(items, recipe, depth - 1);
            Bounded(items, recipe, depth - 1);
            op(OneIn(2) ? '+' : '-');
            real(0.5f);
            op('*');
            return;
        case 3: // a * b * 0.5
            Bounded(items, recipe, depth - 1);
            Bounded(items, recipe, depth - 1);
            op('*');
            real(0.5f);
            op('*');
            return;
        case 4: // a / (3 + sin b)
            Bounded(items, recipe, depth - 1);
            real(3.0f);
            Bounded(items, recipe, depth - 1);
            call(3);
            op('+');
            op('/');
            return;
        case 5: // sqrt |a|
            Bounded(items, recipe, depth - 1);
            call(1);
            call(11);
            return;
        case 6: // ln(1 + |a|)
            real(1.0f);
            Bounded(items, recipe, depth - 1);
            call(1);
            op('+');
            call(9);
            return;
        case 7: // exp(sin a) - 1
            Bounded(items, recipe, depth - 1);
            call(3);
            call(10);
            real(1.0f);
            op('-');
            return;
        case 8: { // a ^ k scaled back into range, k in 0..3 or non-integral
            static const float exponents[] = {0.0f, 1.0f, 2.0f, 3.0f, 2.5f, 0.5f, 1.5f, -0.5f};
            static const float scales[] = {1.0f, 1.0f, 0.5f, 0.25f, 0.5f, 1.0f, 0.5f, 1.0f};
            const int k = Below(8);
            Bounded(items, recipe, depth - 1);
            real(exponents[k]);
            op('^');
            real(scales[k]);
            op('*');
            return;
        }
        case 9: // (2.5 + sin a) ^ -k
            real(2.5f);
            Bounded(items, recipe, depth - 1);
            call(3);
            op('+');
            real(static_cast<float>(-1 - Below(3)));
            op('^');
            return;
        case 10: // arcsin(sin a), arccos(cos a)
            Bounded(items, recipe, depth - 1);
            if (OneIn(2)) {
                call(3);
                call(6);
            } else {
                call(4);
                call(7);
            }
            return;
        case 11: // tan(arctan(a) * 0.5)
            Bounded(items, recipe, depth - 1);
            call(8);
            real(0.5f);
            op('*');
            call(5);
            return;
        case 12: // a ^ b with a bounded exponent from a variable: within [-2, 2], so |a|^2 / 4
            Bounded(items, recipe, depth - 1);
            real(0.5f);
            op('*');
            items.push_back(
                CodeItem::MakeIndexed('v', static_cast<int16_t>(Below(recipe.VarCount) + 1)));
            call(1);
            op('^');
            return;
        case 13: // -a, +a
            Bounded(items, recipe, depth - 1);
            items.push_back(CodeItem::MakeOperator(OneIn(2) ? '-' : '+', 1));
            return;
        default: // sin and cos of any sum
            Bounded(items, recipe, depth - 1);
            Bounded(items, recipe, depth - 1);
            op('+');
            call(OneIn(2) ? 3 : 4);
            return;
        }
    }

    std::mt19937 Random;
    int Count = 0;
};

} // namespace zorv::test
