// What stops a batch run besides its own ends and its limits: a signal, asked after every
// engine call, and a CSV write that fails, both pausing the run as "Break" does.

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "batch/CsvWriter.h"
#include "files/FormulaFileParser.h"
#include "model/RunController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <streambuf>
#include <thread>

namespace zorv {
namespace {

// "dX/dt= X + 1" from X = 0 at step 0.
std::unique_ptr<FormulaSystem> CountingModel() {
    std::istringstream formulas("dX/dt= X + 1;\n");
    std::ostringstream log;
    auto model = ReadFormulaFile(formulas, log);
    model->PrepareRunState();
    model->InitialValues[1] = 0.0f;
    model->ResetToInitialState();
    return model;
}

// Takes the first Room characters, then refuses every write, as a full disk does.
class FullDiskBuffer : public std::streambuf {
public:
    explicit FullDiskBuffer(std::size_t room) : Room(room) {}
    std::string Taken;

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        const auto n = std::min(static_cast<std::size_t>(count), Room - Taken.size());
        Taken.append(text, n);
        return static_cast<std::streamsize>(n);
    }
    int_type overflow(int_type c) override {
        const char one = traits_type::to_char_type(c);
        return xsputn(&one, 1) == 1 ? c : traits_type::eof();
    }

private:
    std::size_t Room;
};

TEST(RunStop, AFailedWriteStopsTheRunAfterItsEngineCall) {
    const auto model = CountingModel();
    FullDiskBuffer disk(300'000);
    std::ostream out(&disk);
    std::ostringstream err;
    CsvWriter csv(out);
    csv.WriteHeader(*model);
    csv.WriteCurrentState(*model);
    RunLimits limits;
    limits.Calls = 1'000'000;
    const int16_t status = RunModel(*model, limits, &csv, err);
    EXPECT_EQ(status, RunStatusValue::Paused);
    EXPECT_EQ(err.str(), "Pause in calculations\n");
    EXPECT_TRUE(csv.Failed());
    // The second block of rows (256 KiB each) was the one that failed: the run went no
    // further than the call that filled it.
    EXPECT_LT(model->StepCounter, 50'000);
    EXPECT_EQ(disk.Taken.size(), 300'000u);
    EXPECT_EQ(disk.Taken.substr(0, csv.WholeRowBytes()).back(), '\n');
    EXPECT_GT(csv.WholeRowBytes(), 300'000u - 32);
}

int CallsAsked = 0;
bool StopAtTheThirdCall() {
    return ++CallsAsked == 3;
}

TEST(RunStop, AStopRequestPausesAfterTheEngineCallInProgress) {
    const auto model = CountingModel();
    std::ostringstream err;
    CallsAsked = 0;
    RunLimits limits;
    limits.Calls = 1000;
    limits.StopRequested = StopAtTheThirdCall;
    EXPECT_EQ(RunModel(*model, limits, nullptr, err), RunStatusValue::Paused);
    EXPECT_EQ(model->StepCounter, 30);
    EXPECT_EQ(err.str(), "Pause in calculations\n");
}

// A run that writes nothing makes its calls back to back, and a stop request set meanwhile (as
// the signal handler sets it) pauses it after the call in progress: of two billion calls,
// which would take minutes, it makes those up to the request only.
TEST(RunStop, AStopFlagPausesARunOfCallsBackToBack) {
    const auto model = CountingModel();
    std::ostringstream err;
    std::atomic<bool> stop = false;
    RunLimits limits;
    limits.Calls = std::numeric_limits<int32_t>::max();
    limits.StopFlag = &stop;
    std::thread request([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.store(true);
    });
    const int16_t status = RunModel(*model, limits, nullptr, err);
    request.join();
    EXPECT_EQ(status, RunStatusValue::Paused);
    EXPECT_EQ(err.str(), "Pause in calculations\n");
    EXPECT_GT(model->StepCounter, 0);
    EXPECT_EQ(model->StepCounter % 10, 0);
    EXPECT_EQ(model->BufferCount, 10);
}

// Standard output that receives a signal with its first character, as if one came while the
// values window is printed, after the run.
class SignalOnFirstWrite : public std::stringbuf {
protected:
    int_type overflow(int_type c) override {
        RaiseOnce();
        return std::stringbuf::overflow(c);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        RaiseOnce();
        return std::stringbuf::xsputn(text, count);
    }

private:
    void RaiseOnce() {
        if (!Raised) {
            Raised = true;
            std::raise(SIGINT);
        }
    }
    bool Raised = false;
};

// A signal that comes once the run has ended by itself stops nothing: the run's own closing
// message and status stand.
TEST(RunStop, ASignalAfterTheRunHasEndedLeavesItsStatus) {
    const std::filesystem::path dir = testing::TempDir() + "/run-stop-late-signal";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "c.frm") << "dX/dt= X + 1;\n";
    std::ofstream(dir / "c.val") << "X = 0\n";
    std::ofstream(dir / "c.bou") << "t <= 20\n";
    BatchOptions options;
    options.FormulaFile = (dir / "c.frm").string();
    options.ValuesFiles = {(dir / "c.val").string()};
    options.BoundsFiles = {(dir / "c.bou").string()};
    options.LogFile = (dir / "parse.log").string();
    options.ValuesWindow = true;
    SignalOnFirstWrite output;
    std::ostream out(&output);
    std::ostringstream err;
    EXPECT_EQ(RunBatch(options, out, err), 0);
    EXPECT_EQ(err.str(), "One of the exit conditions is reached: t<=20 no more keeps\n");
    EXPECT_EQ(output.str(), "t=20\nX= 20.000000\nRestrictions on variables:\nt<=20\n");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace zorv
