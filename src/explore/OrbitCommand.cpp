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

struct OrbitResults {
    std::vector<float> Params;
    OrbitSweep Sweep;
    std::size_t Record = 0;
};

std::string Rows(const OrbitResults& results, const SweepChunk& chunk, int32_t startStep,
                 uint64_t transient) {
    std::string rows;
    char text[3 * MaxRealTextLength + 16];
    for (std::size_t k = chunk.First; k < chunk.End; ++k) {
        const std::size_t slot = chunk.Offset + (k - chunk.First);
        for (uint32_t j = 0; j < results.Sweep.Counts[slot]; ++j) {
            char* p = WriteReal(text, results.Params[k]);
            *p++ = ',';
            const int32_t step =
                FormulaSystem::StepsAfter(startStep, static_cast<int64_t>(transient + j + 1));
            const std::string stepText = std::to_string(step);
            p = std::copy(stepText.begin(), stepText.end(), p);
            *p++ = ',';
            p = WriteReal(p, results.Sweep.Values[slot * results.Record + j]);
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
            for (uint32_t j = 0; j < results.Sweep.Counts[k]; ++j) {
                const float v = results.Sweep.Values[k * results.Record + j];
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
    OrbitSettings settings;
    settings.Transient = options.Transient.value_or(settings.Transient);
    settings.Record = static_cast<std::size_t>(options.Record.value_or(settings.Record));
    const uint64_t transient = settings.Transient;
    context.Holds = "an orbit diagram of " + std::to_string(vary.Count) + "x" +
                    std::to_string(settings.Record) + " values";
    OrbitResults results{std::vector<float>(vary.Count),
                         OrbitSweep(context.Model, vary, var, settings), settings.Record};
    for (std::size_t k = 0; k < vary.Count; ++k)
        results.Params[k] = vary.ValueAt(k);

    int status = ExitStatus::Done;
    std::unique_ptr<CsvOutput> csv = context.OpenCsv(status);
    if (status != ExitStatus::Done)
        return status;
    if (csv)
        csv->Write(vary.Name + ",step," + *options.PlotVar + "\n");

    const int32_t startStep = context.Model.StartStep;
    status =
        SweepRuns(context, results.Sweep, "orbit", vary.Count, csv, [&](const SweepChunk& chunk) {
            return Rows(results, chunk, startStep, transient);
        });
    if (status != ExitStatus::Done || !options.Pictures())
        return status;
    return context.SavePictures(vary.Name, *options.PlotVar, [&](const PictureStyle& style) {
        return OrbitPicture(options.Width, options.Height, OrbitRanges(context, vary, results),
                            results.Params, results.Sweep.Counts, results.Sweep.Values,
                            results.Record, style);
    });
}

} // namespace zorv
