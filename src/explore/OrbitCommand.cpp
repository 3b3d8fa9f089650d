// orbit: for each value of the varied constant or start value, the values of one variable
// after a transient, iteration by iteration, as the engine makes them.

#include "analysis/FamilyPoints.h"
#include "explore/Commands.h"
#include "explore/ExplorePictures.h"
#include "explore/SweepRuns.h"
#include "model/RealText.h"

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

constexpr uint64_t DefaultTransient = 1000;
constexpr uint64_t DefaultRecord = 200;

struct OrbitResults {
    std::vector<float> Params;
    std::vector<uint32_t> Counts;
    std::vector<float> Values; // Record slots per parameter value
    std::size_t Record = 0;
};

std::string Rows(const OrbitResults& results, std::size_t first, std::size_t end, int32_t startStep,
                 uint64_t transient) {
    std::string rows;
    char text[3 * MaxRealTextLength + 16];
    for (std::size_t k = first; k < end; ++k) {
        for (uint32_t j = 0; j < results.Counts[k]; ++j) {
            char* p = WriteReal(text, results.Params[k]);
            *p++ = ',';
            const int32_t step =
                FormulaSystem::StepsAfter(startStep, static_cast<int64_t>(transient + j + 1));
            const std::string stepText = std::to_string(step);
            p = std::copy(stepText.begin(), stepText.end(), p);
            *p++ = ',';
            p = WriteReal(p, results.Values[k * results.Record + j]);
            *p++ = '\n';
            rows.append(text, p);
        }
    }
    return rows;
}

PictureRanges OrbitRanges(const CommandContext& context, const VaryPlan& vary,
                          const OrbitResults& results) {
    float xFrom = vary.ValueAt(0);
    float xTo = vary.ValueAt(vary.Count - 1);
    if (!(xFrom < xTo)) {
        xFrom -= 0.5f;
        xTo += 0.5f;
    }
    float low = 0.0f;
    float high = 1.0f;
    if (context.Options.YRange) {
        low = static_cast<float>(context.Options.YRange->Low);
        high = static_cast<float>(context.Options.YRange->High);
    } else {
        bool any = false;
        for (std::size_t k = 0; k < results.Params.size(); ++k) {
            for (uint32_t j = 0; j < results.Counts[k]; ++j) {
                const float v = results.Values[k * results.Record + j];
                if (!std::isfinite(v))
                    continue;
                low = any ? std::min(low, v) : v;
                high = any ? std::max(high, v) : v;
                any = true;
            }
        }
    }
    if (!(low < high)) {
        low -= 0.5f;
        high += 0.5f;
    }
    return {xFrom, xTo, low, high};
}

} // namespace

int RunOrbit(CommandContext& context) {
    const ExploreOptions& options = context.Options;
    const VaryPlan& vary = context.Vary[0];
    const int16_t var = FindValueTarget(context.Model, *options.PlotVar)->Index;
    const uint64_t transient = options.Transient.value_or(DefaultTransient);
    OrbitResults results;
    results.Record = static_cast<std::size_t>(options.Record.value_or(DefaultRecord));
    context.Holds = "an orbit diagram of " + std::to_string(vary.Count) + "x" +
                    std::to_string(results.Record) + " values";
    results.Params.resize(vary.Count);
    results.Counts.assign(vary.Count, 0);
    results.Values.assign(vary.Count * results.Record, 0.0f);
    for (std::size_t k = 0; k < vary.Count; ++k)
        results.Params[k] = vary.ValueAt(k);

    int status = ExitStatus::Done;
    std::unique_ptr<CsvOutput> csv = context.OpenCsv(status);
    if (status != ExitStatus::Done)
        return status;
    if (csv)
        csv->Write(vary.Name + ",step," + *options.PlotVar + "\n");

    RunFamily family(context.Model, context.Threads);
    const int32_t startStep = context.Model.StartStep;
    status = SweepRuns(
        context, family, "orbit", vary.Count, csv,
        [&](FormulaSystem& model, std::size_t k, unsigned) {
            results.Counts[k] =
                OrbitOfPoint(model, vary.Target, results.Params[k], var, transient, results.Record,
                             results.Values.data() + k * results.Record, &InterruptRequested);
        },
        [&](std::size_t first, std::size_t end) {
            return Rows(results, first, end, startStep, transient);
        });
    if (status != ExitStatus::Done || !options.PngFile)
        return status;
    return context.SavePng([&] {
        return OrbitPicture(options.Width, options.Height, OrbitRanges(context, vary, results),
                            results.Params, results.Counts, results.Values, results.Record);
    });
}

} // namespace zorv
