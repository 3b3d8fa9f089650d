#pragma once
// The models of the engine comparison, each three times: as a formula file for Zorv, as
// expressions for muparser, and as a hand-written loop of the same float arithmetic (every
// operation in double, rounded to float, in the formula's order), which must end on the same
// bits as the engines.

#include "model/Functions.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorv::bench {

// One operation of the formulas: in double, rounded to float.
inline float Add(float a, float b) {
    return static_cast<float>(static_cast<double>(a) + b);
}
inline float Sub(float a, float b) {
    return static_cast<float>(static_cast<double>(a) - b);
}
inline float Mul(float a, float b) {
    return static_cast<float>(static_cast<double>(a) * b);
}
inline float Div(float a, float b) {
    return static_cast<float>(static_cast<double>(a) / b);
}
inline float Sin(float x) {
    return Functions[3].Value(x);
}
inline float Cos(float x) {
    return Functions[4].Value(x);
}

struct Named {
    std::string Name;
    double Value;
};

// The value as the values file writes it, read back in float: what the engines start from.
inline float AsWritten(double value) {
    return static_cast<float>(std::stod(std::to_string(value)));
}

struct CompareModel {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Formulas; // variable, right-hand side
    std::vector<Named> Start;                                  // initial values and constants
    // Makes `steps` iterations from the start; the state afterwards, variable by variable.
    std::function<std::vector<float>(int64_t steps)> HandLoop;

    std::string FormulaFile() const {
        std::string text;
        for (const auto& [var, rhs] : Formulas)
            text += "d" + var + "/dt= " + rhs + ";\n";
        return text;
    }
    std::string ValuesFile() const {
        std::string text = "t = 0\n";
        for (const Named& value : Start)
            text += value.Name + " = " + std::to_string(value.Value) + "\n";
        return text;
    }
    float StartValue(const std::string& name) const {
        for (const Named& value : Start) {
            if (value.Name == name)
                return AsWritten(value.Value);
        }
        return 0.0f;
    }
    // StartValue of every variable, in the formulas' order, by one lookup each: the lattice of
    // 10000 cells would spend a tenth of a second searching the list for each name.
    std::vector<float> StartState() const {
        std::unordered_map<std::string, double> given;
        for (const Named& value : Start)
            given.emplace(value.Name, value.Value); // the first one, as StartValue finds it
        std::vector<float> state;
        for (const auto& formula : Formulas) {
            const auto value = given.find(formula.first);
            state.push_back(value == given.end() ? 0.0f : AsWritten(value->second));
        }
        return state;
    }
};

inline CompareModel Logistic() {
    CompareModel m{"logistic", {{"X", "r*X*(1 - X)"}}, {{"X", 0.3}, {"r", 3.9}}, {}};
    const float r = m.StartValue("r");
    const float x0 = m.StartValue("X");
    m.HandLoop = [r, x0](int64_t steps) {
        float x = x0;
        for (int64_t s = 0; s < steps; ++s)
            x = Mul(Mul(r, x), Sub(1.0f, x));
        return std::vector<float>{x};
    };
    return m;
}

inline CompareModel Henon() {
    CompareModel m{"henon",
                   {{"X", "1 - a*X^2 + Y"}, {"Y", "b*X"}},
                   {{"X", 0.1}, {"Y", 0.1}, {"a", 1.4}, {"b", 0.3}},
                   {}};
    const float a = m.StartValue("a"), b = m.StartValue("b");
    const float x0 = m.StartValue("X"), y0 = m.StartValue("Y");
    m.HandLoop = [=](int64_t steps) {
        float x = x0, y = y0;
        for (int64_t s = 0; s < steps; ++s) {
            const float nx = Add(Sub(1.0f, Mul(a, Mul(x, x))), y);
            y = Mul(b, x);
            x = nx;
        }
        return std::vector<float>{x, y};
    };
    return m;
}

// Lotka-Volterra by Euler steps of h = 0.001: a slow spiral that stays positive for millions
// of steps.
inline CompareModel PredatorPrey() {
    CompareModel m{
        "predator-prey h=0.001",
        {{"X", "X + h*(a*X - b*X*Y)"}, {"Y", "Y + h*(d*X*Y - c*Y)"}},
        {{"X", 10.0}, {"Y", 5.0}, {"a", 1.1}, {"b", 0.4}, {"c", 0.4}, {"d", 0.1}, {"h", 0.001}},
        {}};
    const float a = m.StartValue("a"), b = m.StartValue("b"), c = m.StartValue("c"),
                d = m.StartValue("d"), h = m.StartValue("h");
    const float x0 = m.StartValue("X"), y0 = m.StartValue("Y");
    m.HandLoop = [=](int64_t steps) {
        float x = x0, y = y0;
        for (int64_t s = 0; s < steps; ++s) {
            const float nx = Add(x, Mul(h, Sub(Mul(a, x), Mul(Mul(b, x), y))));
            const float ny = Add(y, Mul(h, Sub(Mul(Mul(d, x), y), Mul(c, y))));
            x = nx;
            y = ny;
        }
        return std::vector<float>{x, y};
    };
    return m;
}

inline CompareModel Trigonometric() {
    CompareModel m{"trigonometric",
                   {{"X", "sin(p*Y) + cos(q*X)"}, {"Y", "sin(s*X) - cos(u*Y)"}},
                   {{"X", 0.5}, {"Y", -0.25}, {"p", 2.1}, {"q", 1.3}, {"s", 0.9}, {"u", 1.7}},
                   {}};
    const float p = m.StartValue("p"), q = m.StartValue("q"), s = m.StartValue("s"),
                u = m.StartValue("u");
    const float x0 = m.StartValue("X"), y0 = m.StartValue("Y");
    m.HandLoop = [=](int64_t steps) {
        float x = x0, y = y0;
        for (int64_t k = 0; k < steps; ++k) {
            const float nx = Add(Sin(Mul(p, y)), Cos(Mul(q, x)));
            const float ny = Sub(Sin(Mul(s, x)), Cos(Mul(u, y)));
            x = nx;
            y = ny;
        }
        return std::vector<float>{x, y};
    };
    return m;
}

using Loop = std::function<std::vector<float>(int64_t steps)>;

// The trigonometric model twice more, as a C++ programmer would write it: with the double
// library functions rounded to float (the model's definition, so the engines' bits), and with
// the float library's (sinf, cosf: other bits, a yardstick of speed only).
struct LibraryLoops {
    Loop DoubleLibrary;
    Loop FloatLibrary;
};

inline LibraryLoops TrigonometricLibraryLoops(const CompareModel& m) {
    const float p = m.StartValue("p"), q = m.StartValue("q"), s = m.StartValue("s"),
                u = m.StartValue("u");
    const float x0 = m.StartValue("X"), y0 = m.StartValue("Y");
    LibraryLoops loops;
    loops.DoubleLibrary = [=](int64_t steps) {
        const auto sin = [](float a) { return static_cast<float>(std::sin(double{a})); };
        const auto cos = [](float a) { return static_cast<float>(std::cos(double{a})); };
        float x = x0, y = y0;
        for (int64_t k = 0; k < steps; ++k) {
            const float nx = sin(p * y) + cos(q * x);
            const float ny = sin(s * x) - cos(u * y);
            x = nx;
            y = ny;
        }
        return std::vector<float>{x, y};
    };
    loops.FloatLibrary = [=](int64_t steps) {
        float x = x0, y = y0;
        for (int64_t k = 0; k < steps; ++k) {
            const float nx = std::sin(p * y) + std::cos(q * x);
            const float ny = std::sin(s * x) - std::cos(u * y);
            x = nx;
            y = ny;
        }
        return std::vector<float>{x, y};
    };
    return loops;
}

// A ring of coupled logistic maps: every cell a convex mix of its own map and its neighbours'.
inline CompareModel Lattice(int size) {
    CompareModel m{"lattice " + std::to_string(size), {}, {{"r", 3.9}, {"e", 0.3}}, {}};
    const auto cell = [](int i) { return "X" + std::to_string(i); };
    for (int i = 1; i <= size; ++i) {
        const std::string x = cell(i);
        const std::string l = cell(i == 1 ? size : i - 1);
        const std::string r = cell(i == size ? 1 : i + 1);
        m.Formulas.push_back({x, "(1 - e)*r*" + x + "*(1 - " + x + ") + e/2*r*(" + l + "*(1 - " +
                                     l + ") + " + r + "*(1 - " + r + "))"});
        m.Start.push_back({x, 0.1 + 0.8 * ((i * 7919) % size) / static_cast<double>(size)});
    }
    const float rr = m.StartValue("r"), e = m.StartValue("e");
    const std::vector<float> start = m.StartState();
    m.HandLoop = [=](int64_t steps) {
        std::vector<float> x = start;
        std::vector<float> next(x.size());
        const int n = size;
        const float own = Mul(Sub(1.0f, e), rr);
        const float mix = Mul(Div(e, 2.0f), rr);
        for (int64_t s = 0; s < steps; ++s) {
            for (int i = 0; i < n; ++i) {
                const float c = x[static_cast<std::size_t>(i)];
                const float l = x[static_cast<std::size_t>(i == 0 ? n - 1 : i - 1)];
                const float r = x[static_cast<std::size_t>(i == n - 1 ? 0 : i + 1)];
                next[static_cast<std::size_t>(i)] =
                    Add(Mul(Mul(own, c), Sub(1.0f, c)),
                        Mul(mix, Add(Mul(l, Sub(1.0f, l)), Mul(r, Sub(1.0f, r)))));
            }
            x.swap(next);
        }
        return x;
    };
    return m;
}

} // namespace zorv::bench
