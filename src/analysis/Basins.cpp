/*
 * Decides where orbits of a model end up and numbers the attractors they reach. The finder
 * iterates the model, keeping the last states in a ring and the cells they fall in in a stamped
 * hash table; the ring reveals a cycle, and returns to known cells reveal a recurrent attractor.
 * The atlas takes such findings one at a time, merges those that describe the same attractor, and
 * gives out final labels only once all have been added. PointsOnAttractor uses a finder alone,
 * testing given points against the attractor reached from the initial state. Each look renews the
 * finder's table, so questions about visited cells concern the latest look only.
 */
#include "analysis/Basins.h"

#include "analysis/Iterations.h"
#include "analysis/Measures.h"
#include "model/StopAsked.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace zorv {

namespace {

// A well-mixed 64-bit hash, so that the cells of least hash are an even sample.
uint64_t Mix(uint64_t x) {
    // Unsigned wrap-around is intended. Each step can be undone, so different inputs always give
    // different hashes.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Rounding down rather than towards zero keeps the cells around zero apart: with size 1, 0.5 lies
// in cell 0 and -0.5 in cell -1. The clamp keeps huge quotients within int64_t, where the cast is
// defined.
int64_t CellIndex(double value, double size) {
    const double index = std::floor(value / size);
    constexpr double most = 4.0e18;
    return static_cast<int64_t>(std::clamp(index, -most, most));
}

// a before b in the order of the variables.
bool PointBefore(const double* a, const double* b, int n) {
    return std::lexicographical_compare(a, a + n, b, b + n);
}

bool PointsAgree(const double* a, const double* b, int n, double tolerance) {
    for (int i = 0; i < n; ++i) {
        if (!WithinTolerance(a[i], b[i], tolerance))
            return false;
    }
    return true;
}

} // namespace

// The side of a cell for each variable: the varied variable's span divided by the cell count, a
// span of zero or less counting as 1. Variables that are not varied take the side of the first
// span. With 3 variables, varied {1, 3}, spans {2, 10} and 100 cells the sides are 0.02, 0.02 and
// 0.1. The entries of varied are numbered from 1, and those out of range are passed over.
std::vector<double> BasinCellSizes(int variables, std::span<const int16_t> varied,
                                   std::span<const double> spans, std::size_t cells) {
    const double across = static_cast<double>(std::max<std::size_t>(cells, 1));
    const auto side = [across](double span) { return span > 0.0 ? span / across : 1.0 / across; };
    const double first = spans.empty() ? 1.0 / across : side(spans[0]);
    std::vector<double> sizes(static_cast<std::size_t>(std::max(variables, 0)), first);
    for (std::size_t k = 0; k < varied.size() && k < spans.size(); ++k) {
        if (varied[k] >= 1 && varied[k] <= variables)
            sizes[static_cast<std::size_t>(varied[k] - 1)] = side(spans[k]);
    }
    return sizes;
}

// Finding a period p compares the last state with the one p iterations earlier, which takes p + 1
// kept states; hence a capacity of one more than the longest period.
BasinFinder::BasinFinder(FormulaSystem& model, const BasinSettings& settings,
                         std::vector<double> cellSizes)
    : Model(model), Settings(settings), CellSizes(std::move(cellSizes)), Exponent(model, 1),
      N(model.VarCount), Capacity(std::max(settings.MaxPeriod, 1) + 1) {
    Ring.assign(static_cast<std::size_t>(Capacity) * static_cast<std::size_t>(std::max(N, 1)), 0.0);
    const uint64_t looked = std::min(settings.Steps, BasinMostLooked);
    // A power of two lets a mask replace the modulo, and at least twice as many slots as cells
    // looked at leaves free slots, without which the probing loops would not end. For 1000 looked
    // at, 2002 rounds up to 2048.
    const std::size_t slots = std::bit_ceil(static_cast<std::size_t>(2 * looked + 2));
    Table.assign(slots, 0);
    Stamps.assign(slots, 0);
}

// Folds the cell indices into one key, each hash feeding the next, so the order of the variables
// counts. Cells are known by this key alone from here on: two cells with equal keys would pass for
// one.
uint64_t BasinFinder::CellKey(const double* state) const {
    uint64_t key = 0;
    for (int i = 0; i < N; ++i)
        key = Mix(key ^ static_cast<uint64_t>(
                            CellIndex(state[i], CellSizes[static_cast<std::size_t>(i)])));
    return key;
}

// Enters the key and tells whether this look had met it before. A slot with an older stamp counts
// as free, and nothing is ever removed, so the first free slot proves the key absent.
bool BasinFinder::Visit(uint64_t key) {
    const std::size_t mask = Table.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(key) & mask;; slot = (slot + 1) & mask) {
        if (Stamps[slot] != Stamp) {
            Stamps[slot] = Stamp;
            Table[slot] = key;
            return false;
        }
        if (Table[slot] == key)
            return true;
    }
}

// How many of the first iterations may be made elsewhere and passed to Run as done. With a
// transient of 1000, 500 steps all looked at and a capacity of 33, the total is 1500 and the
// bounds are 1000 and 1467, so 1000. Undefined variables during those iterations are not noticed
// by Look.
uint64_t BasinFinder::QuietIterations() const {
    // Neither a cell looked at nor a state the ring keeps to the end.
    const uint64_t total = Settings.Transient + Settings.Steps;
    const uint64_t lookFrom = total - std::min(Settings.Steps, BasinMostLooked);
    const auto kept = static_cast<uint64_t>(Capacity);
    return std::min(lookFrom, total > kept ? total - kept : 0);
}

// The model must stand where its first done iterations left it. points needs room for MaxPeriod
// states, at least one, and keys for BasinSketchCells entries. A cycle that does not attract is
// left by a small push and the whole look is repeated from there, with nothing counted as done;
// after BasinMostNudges pushes a cycle is accepted untested.
BasinKind BasinFinder::Run(double* points, int32_t& period, uint64_t* keys, uint32_t& keyCount,
                           const std::atomic<bool>* stop, uint64_t done) {
    period = 0;
    keyCount = 0;
    if (N < 1)
        return BasinKind::Unsettled;
    const uint64_t iterations = Settings.Transient + Settings.Steps;
    for (int nudges = 0;; ++nudges) {
        const BasinKind kind =
            Look(iterations, nudges == 0 ? done : 0, points, period, keys, keyCount, stop);
        if (kind != BasinKind::Cycle || nudges == BasinMostNudges || CycleAttracts(period, stop))
            return kind;
        // Off the cycle of the rounding, from its least point.
        for (int i = 0; i < N; ++i) {
            const double x = points[i];
            // The push grows with the size of x; the added BasinNudge inside the brackets still
            // moves a coordinate that is exactly 0.
            const double nudged = x + BasinNudge * (std::fabs(x) + BasinNudge);
            Model.SetValue(static_cast<int16_t>(i + 1),
                           Model.IsDouble() ? nudged : static_cast<float>(nudged));
        }
    }
}

// Probes as Visit does but enters nothing, so asking about a point cannot change later answers.
bool BasinFinder::Visited(const double* state) const {
    const std::size_t mask = Table.size() - 1;
    const uint64_t key = CellKey(state);
    for (std::size_t slot = static_cast<std::size_t>(key) & mask;; slot = (slot + 1) & mask) {
        if (Stamps[slot] != Stamp)
            return false;
        if (Table[slot] == key)
            return true;
    }
}

bool BasinFinder::CycleAttracts(int32_t period, const std::atomic<bool>* stop) {
    // The model is on the cycle: its exponent over a few rounds of it.
    const LyapunovSettings settings{0, std::max<uint64_t>(64, 8 * static_cast<uint64_t>(period)),
                                    1};
    double exponent = 0.0;
    Exponent.Run(settings, &exponent, stop);
    // Written as a negation so that an exponent of zero or NaN also counts as attracting.
    return !(exponent > 0.0);
}

// One pass over the orbit: fills ring, table and sketch while iterating, then tries for a cycle
// first and for recurrence second. Only the iterations after done are made here, but all numbering
// counts from the start of the run.
BasinKind BasinFinder::Look(uint64_t iterations, uint64_t done, double* points, int32_t& period,
                            uint64_t* keys, uint32_t& keyCount, const std::atomic<bool>* stop) {
    period = 0;
    keyCount = 0;
    // A new stamp empties the table; when the stamps wrap, every slot is cleared once.
    if (++Stamp == 0) {
        std::fill(Stamps.begin(), Stamps.end(), 0);
        // Zero is what cleared slots hold; as the current stamp it would make every empty slot
        // look occupied.
        Stamp = 1;
    }
    const auto n = static_cast<std::size_t>(N);
    const uint64_t total = iterations;
    const uint64_t looked = std::min(Settings.Steps, BasinMostLooked);
    const uint64_t lookFrom = total - looked; // iterations after which cells are looked at
    // With 500 looked at out of 1500, lookFrom is 1000 and secondHalf 1250. Only iterations 1251
    // to 1500 vote on recurrence, since early ones meet new cells even on an attractor.
    const uint64_t secondHalf = lookFrom + looked / 2;
    uint64_t late = 0;
    uint64_t returned = 0;
    uint64_t leastKey = std::numeric_limits<uint64_t>::max();
    bool undefined = false;
    // The run's first `done` iterations were made before.
    const uint64_t madeHere = Iterate(
        Model, total - done,
        [&](const Iteration& it) {
            const uint64_t number = done + it.Number;
            if (std::any_of(it.Undefined + 1, it.Undefined + N + 1, [](uint8_t f) { return f; })) {
                undefined = true;
                return false;
            }
            // Numbering by the whole run puts the state of iteration k in slot k modulo Capacity,
            // which is how back finds it afterwards.
            double* slot = Ring.data() + (number % static_cast<uint64_t>(Capacity)) * n;
            if (it.DoubleValues != nullptr)
                std::copy(it.DoubleValues + 1, it.DoubleValues + N + 1, slot);
            else
                std::copy(it.Values + 1, it.Values + N + 1, slot);
            // Transient states still enter the ring but leave no trace in the table or the sketch.
            if (number <= lookFrom)
                return true;
            const uint64_t key = CellKey(slot);
            const bool again = Visit(key);
            if (number > secondHalf) {
                ++late;
                returned += again ? 1 : 0;
            }
            if (again)
                return true;
            // The sketch: the least keys of the cells, ascending.
            if (keyCount < BasinSketchCells || key < keys[keyCount - 1]) {
                // Only keys new to the table get here, so the sketch has no duplicates. When it is
                // full the greatest key gives way: with room for three, 3, 7, 9 and a new 5 become
                // 3, 5, 7.
                uint32_t at = keyCount < BasinSketchCells ? keyCount++ : keyCount - 1;
                while (at > 0 && keys[at - 1] > key) {
                    keys[at] = keys[at - 1];
                    --at;
                }
                keys[at] = key;
            }
            // The state kept belongs to the cell of keys[0], a choice that depends on the cells
            // visited and not on the order of visiting. The atlas relies on this pairing of point
            // and least key.
            if (key < leastKey) {
                leastKey = key;
                std::copy(slot, slot + N, points);
            }
            return true;
        },
        stop);
    const uint64_t made = done + madeHere;
    // Tested before the count, because an orbit cut short by an undefined variable can also have
    // made fewer iterations than planned.
    if (undefined)
        return BasinKind::Escape;
    if (made < total)
        return BasinKind::Unsettled;
    // The state b iterations before the last one; b must stay below Capacity, or the slot already
    // holds a later state.
    const auto back = [&](uint64_t b) {
        const uint64_t at = (made - b) % static_cast<uint64_t>(Capacity);
        return Ring.data() + at * n;
    };
    const int longest =
        static_cast<int>(std::min<uint64_t>({static_cast<uint64_t>(std::max(Settings.MaxPeriod, 0)),
                                             made - 1, static_cast<uint64_t>(Capacity - 1)}));
    // Trying short periods first reports a cycle of 2 as 2 and not as 4.
    for (int p = 1; p <= longest; ++p) {
        if (!PointsAgree(back(0), back(static_cast<uint64_t>(p)), N, Settings.Tolerance))
            continue;
        // The cycle's points in orbit order, from its least.
        int least = 0;
        // j counts from the oldest of the last p states, which is back(p - 1).
        for (int j = 1; j < p; ++j) {
            if (PointBefore(back(static_cast<uint64_t>(p - 1 - j)),
                            back(static_cast<uint64_t>(p - 1 - least)), N))
                least = j;
        }
        // Oldest to newest 5, 1, 3 gives least = 1 and is written as 1, 3, 5, so orbits that
        // stopped at different phases yield the same list.
        for (int j = 0; j < p; ++j) {
            const double* state = back(static_cast<uint64_t>(p - 1 - (least + j) % p));
            std::copy(state, state + N, points + static_cast<std::size_t>(j) * n);
        }
        period = p;
        keyCount = 0;
        return BasinKind::Cycle;
    }
    // Most of the late states come back to cells seen before.
    if (late > 0 && 2 * returned >= late)
        return BasinKind::Recurrent;
    keyCount = 0;
    return BasinKind::Unsettled;
}

BasinSettings LoneAttractorSettings() {
    BasinSettings settings;
    // With this many steps, every iteration after the transient is looked at, filling the table
    // with as many cells as a look may enter.
    settings.Steps = BasinMostLooked;
    return settings;
}

// The answers in On run parallel to points. They stay false for a point of the wrong length, for a
// model without variables, and when the orbit escapes or does not settle.
std::optional<AttractorPoints> PointsOnAttractor(FormulaSystem& model,
                                                 const BasinSettings& settings,
                                                 std::vector<double> cellSizes,
                                                 std::span<const std::vector<double>> points,
                                                 const std::atomic<bool>* stop) {
    AttractorPoints found;
    found.On.assign(points.size(), false);
    const int n = model.VarCount;
    if (n < 1)
        return found;
    const auto size = static_cast<std::size_t>(n);
    BasinFinder finder(model, settings, std::move(cellSizes));
    std::vector<double> cycle(static_cast<std::size_t>(std::max(settings.MaxPeriod, 1)) * size);
    std::vector<uint64_t> keys(BasinSketchCells);
    int32_t period = 0;
    uint32_t keyCount = 0;
    model.ResetToInitialState();
    found.Kind = finder.Run(cycle.data(), period, keys.data(), keyCount, stop);
    // A stopped run can look like an unsettled one, so the stop is asked about before the kind is
    // used.
    if (StopAsked(stop))
        return std::nullopt;
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (points[k].size() != size)
            continue;
        const double* point = points[k].data();
        if (found.Kind == BasinKind::Cycle) {
            for (int32_t j = 0; j < period && !found.On[k]; ++j)
                found.On[k] = PointsAgree(point, cycle.data() + static_cast<std::size_t>(j) * size,
                                          n, settings.Tolerance);
        } else if (found.Kind == BasinKind::Recurrent) {
            // A point counts as on a recurrent attractor when it shares a cell with a visited
            // state; the tolerance plays no part here.
            found.On[k] = finder.Visited(point);
        }
    }
    return found;
}

BasinAtlas::BasinAtlas(int variables, double tolerance) : N(variables), Tolerance(tolerance) {}

// Follows the joins to the surviving attractor and shortens the path on the way: with parents 3 to
// 2 to 1 to 0, asking for 3 leaves it pointing at 1. As this writes to Parent in a const method,
// calls on one atlas must not overlap between threads.
int32_t BasinAtlas::Root(int32_t id) const {
    while (Parent[static_cast<std::size_t>(id)] != id) {
        Parent[static_cast<std::size_t>(id)] =
            Parent[static_cast<std::size_t>(Parent[static_cast<std::size_t>(id)])];
        id = Parent[static_cast<std::size_t>(id)];
    }
    return id;
}

int32_t BasinAtlas::MatchCycle(const BasinFinding& finding) const {
    const auto same = CyclesOfPeriod.find(finding.Period);
    if (same == CyclesOfPeriod.end())
        return -1;
    for (const int32_t id : same->second) {
        const Found& found = Attractors[static_cast<std::size_t>(id)];
        // The finding's first point is tried against every point of the known cycle, as rounding
        // can make another point the least when two nearly tie.
        for (int32_t j = 0; j < finding.Period; ++j) {
            if (PointsAgree(finding.Points.data(), found.Cycle.data() + j * N, N, Tolerance))
                return id;
        }
    }
    return -1;
}

// One shared cell is enough to take the orbit for a known attractor; without any, a new one is
// made. Cell owners may name attractors joined away since, so they are resolved through Root.
int32_t BasinAtlas::JoinRecurrent(const BasinFinding& finding) {
    int32_t root = -1;
    for (const uint64_t key : finding.Keys) {
        const auto owner = CellOwner.find(key);
        if (owner == CellOwner.end())
            continue;
        const int32_t other = Root(owner->second);
        if (root < 0 || other == root) {
            root = other;
            continue;
        }
        // Two attractors found apart share this orbit's cells: they are one.
        const int32_t kept = std::min(root, other);
        // The lower id survives, so parents never point to a higher id and no loop can form.
        const int32_t joined = std::max(root, other);
        Parent[static_cast<std::size_t>(joined)] = kept;
        Found& a = Attractors[static_cast<std::size_t>(kept)];
        const Found& b = Attractors[static_cast<std::size_t>(joined)];
        // The point of the least key wins, whichever attractor was found first.
        if (b.LeastKey < a.LeastKey) {
            a.LeastKey = b.LeastKey;
            a.Cycle = b.Cycle;
        }
        root = kept;
    }
    if (root < 0) {
        root = static_cast<int32_t>(Attractors.size());
        // Period 0 marks a recurrent attractor, and the greatest possible key lets the finding's
        // own least key and point replace it just below.
        Attractors.push_back({0, {}, std::numeric_limits<uint64_t>::max()});
        Parent.push_back(root);
    }
    Found& found = Attractors[static_cast<std::size_t>(root)];
    if (!finding.Keys.empty() && finding.Keys[0] < found.LeastKey) {
        found.LeastKey = finding.Keys[0];
        found.Cycle.assign(finding.Points.begin(), finding.Points.begin() + N);
    }
    for (const uint64_t key : finding.Keys)
        CellOwner[key] = root;
    return root;
}

// Appends one provisional entry per finding, in call order. Attractor ids are 0 or more; the two
// special labels are stored one lower to keep them negative, and Finish adds the one back.
void BasinAtlas::Add(const BasinFinding& finding) {
    switch (finding.Kind) {
    case BasinKind::Escape:
        Provisional.push_back(EscapeLabel - 1);
        return;
    case BasinKind::Unsettled:
        Provisional.push_back(UnsettledLabel - 1);
        return;
    case BasinKind::Cycle: {
        int32_t id = MatchCycle(finding);
        if (id < 0) {
            id = static_cast<int32_t>(Attractors.size());
            // Attractors and Parent grow together, since an id indexes both. Cycles own no cells,
            // so JoinRecurrent never merges them.
            Attractors.push_back({finding.Period,
                                  std::vector<double>(finding.Points.begin(),
                                                      finding.Points.begin() + finding.Period * N),
                                  0});
            Parent.push_back(id);
            CyclesOfPeriod[finding.Period].push_back(id);
        }
        Provisional.push_back(id);
        return;
    }
    case BasinKind::Recurrent:
        Provisional.push_back(JoinRecurrent(finding));
        return;
    }
}

// Numbers from 1 by position, so the numbering does not follow the order of adding. If id 2 was
// joined to 0, and the points of 0 and 1 are 0.7 and 0.2, then 1 gets label 1 and both 0 and 2 get
// label 2.
BasinAtlas::Labelled BasinAtlas::Finish() const {
    // The attractors that remain after the joins, in the order of their points.
    std::vector<int32_t> kept;
    for (int32_t id = 0; id < static_cast<int32_t>(Attractors.size()); ++id) {
        if (Root(id) == id)
            kept.push_back(id);
    }
    const auto point = [&](int32_t id) {
        return Attractors[static_cast<std::size_t>(id)].Cycle.data();
    };
    std::sort(kept.begin(), kept.end(), [&](int32_t a, int32_t b) {
        if (PointBefore(point(a), point(b), N))
            return true;
        if (PointBefore(point(b), point(a), N))
            return false;
        // For equal points the shorter period comes first, with recurrent attractors, at 0, ahead
        // of cycles.
        return Attractors[static_cast<std::size_t>(a)].Period <
               Attractors[static_cast<std::size_t>(b)].Period;
    });
    // Joined ids keep 0 here, which is never read because labels are looked up through Root.
    std::vector<int32_t> number(Attractors.size(), 0);
    Labelled labelled;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        number[static_cast<std::size_t>(kept[k])] = static_cast<int32_t>(k + 1);
        const Found& found = Attractors[static_cast<std::size_t>(kept[k])];
        labelled.Attractors.push_back(
            {found.Period, std::vector<double>(found.Cycle.begin(), found.Cycle.begin() + N), 0});
    }
    labelled.Labels.reserve(Provisional.size());
    for (const int32_t id : Provisional) {
        if (id < 0) {
            const int32_t label = id + 1;
            labelled.Labels.push_back(label);
            (label == EscapeLabel ? labelled.Escaped : labelled.Unsettled) += 1;
            continue;
        }
        const int32_t label = number[static_cast<std::size_t>(Root(id))];
        labelled.Labels.push_back(label);
        labelled.Attractors[static_cast<std::size_t>(label - 1)].Starts += 1;
    }
    return labelled;
}

} // namespace zorv
