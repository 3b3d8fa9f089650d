// The first 1000 findings of a file and then one note that counts the rest: the lines up to
// the limit exactly as without one, in the order of the lines, and a file of millions of
// findings read in little memory.

#include "BatchProcess.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace zorv::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A file of `count` lines, the N-th (1-based) given by line(N).
void WriteLines(const BatchDir& dir, const std::string& name, int count,
                const std::function<std::string(int)>& line) {
    std::ofstream file(dir.Path / name, std::ios::binary);
    for (int n = 1; n <= count; ++n)
        file << line(n) << '\n';
}

const std::string UnknownQ =
    ": error: unknown name 'Q': the model has no variable or constant of that name";
const std::string NoBound = ": warning: the line fits no form of a bound and is ignored: it "
                            "compares two names: a bound compares a state variable, or t, with "
                            "a number";

class BatchFindingLimit : public ::testing::Test {
protected:
    void SetUp() override {
        Dir.Write("good.frm", "dX/dt= a*X;\n");
        Dir.Write("good.val", "X = 1\na = 0.5\n");
    }
    BatchDir Dir;
};

// Values and bounds files of just the limit, one more and many more: every line of standard
// error, with the note right after the last finding shown and before the load's messages.
TEST_F(BatchFindingLimit, TheFirstThousandFindingsOfAFileThenANoteCountingTheRest) {
    struct Case {
        const char* What;
        bool Bounds;
        int Lines;
        const char* Note; // empty: none
    };
    const Case cases[] = {
        {"values, as many as the limit", false, 1000, ""},
        {"values, one more", false, 1001, "note: and 1 more finding in many.txt"},
        {"values, many more", false, 2500, "note: and 1500 more findings in many.txt"},
        {"bounds, as many as the limit", true, 1000, ""},
        {"bounds, one more", true, 1001, "note: and 1 more finding in many.txt"},
        {"bounds, many more", true, 2500, "note: and 1500 more findings in many.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        WriteLines(Dir, "many.txt", c.Lines, [&](int) { return c.Bounds ? "t <= x" : "Q = 1"; });
        std::vector<std::string> expected;
        for (int n = 1; n <= 1000; ++n)
            expected.push_back("many.txt:" + std::to_string(n) + (c.Bounds ? NoBound : UnknownQ));
        if (*c.Note != '\0')
            expected.push_back(c.Note);
        if (!c.Bounds)
            expected.push_back("Error while loading initial values");
        expected.push_back("Pause in calculations");
        const std::vector<std::string> words =
            c.Bounds ? std::vector<std::string>{"--values", "good.val", "--bounds", "many.txt",
                                                "--calls",  "1",        "good.frm"}
                     : std::vector<std::string>{"--values", "good.val", "--values", "many.txt",
                                                "--calls",  "1",        "good.frm"};
        const BatchResult r = Dir.Run(words);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(SplitLines(r.Err), expected);

        std::vector<std::string> quietWords = words;
        quietWords.insert(quietWords.begin(), "--quiet-diagnostics");
        const BatchResult quiet = Dir.Run(quietWords);
        EXPECT_EQ(quiet.Err, c.Bounds ? "Pause in calculations\n"
                                      : "Error while loading initial values\n"
                                        "Pause in calculations\n");
    }
}

// Errors and warnings of the same lines and of different lines, and the values still missing
// at the last line: the first 1000 as a stable sort by line gives them, the rest counted.
TEST_F(BatchFindingLimit, FindingsPastTheLimitKeepTheOrderOfTheLines) {
    // Three kinds of line: a warning and an error, an error alone, no finding.
    const auto line = [](int n) -> std::string {
        switch (n % 3) {
        case 0:
            return "X = \xE2\x88\x92"
                   "1";
        case 1:
            return "Q = 1";
        default:
            return "a = 1";
        }
    };
    const int lineCount = 2000;
    WriteLines(Dir, "mixed.val", lineCount, line);
    std::vector<std::string> all;
    for (int n = 1; n <= lineCount; ++n) {
        const std::string at = "mixed.val:" + std::to_string(n);
        if (n % 3 == 0) {
            all.push_back(at + ":5: warning: U+2212 MINUS SIGN is UTF-8 text, not "
                               "Windows-1251: write '-'");
            all.push_back(at + ": error: '\xE2\x88\x92" + "1' is not a number");
        } else if (n % 3 == 1) {
            all.push_back(at + UnknownQ);
        }
    }
    all.push_back("mixed.val:2000: error: no value for the variable X: add a line X = ... to an "
                  "initial values file");
    ASSERT_GT(all.size(), 1000u);
    std::vector<std::string> expected(all.begin(), all.begin() + 1000);
    expected.push_back("note: and " + std::to_string(all.size() - 1000) +
                       " more findings in mixed.val");
    expected.push_back("Error while loading initial values");
    expected.push_back("Not all initial values are defined");
    expected.push_back("Initial state is undefined");

    const BatchResult r = Dir.Run({"--values", "mixed.val", "--calls", "1", "good.frm"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(SplitLines(r.Err), expected);
}

// The likely typo of line 1 is found only once the whole file is read, after 1100 lines that
// each hold a warning: it still stands among the first, where it stood without the limit.
TEST_F(BatchFindingLimit, AFindingOfAnEarlierLineFoundLastTakesItsPlace) {
    WriteLines(Dir, "typo.frm", 1101, [](int n) {
        return n == 1 ? std::string("dX/dt= Xx*X;") : "dV" + std::to_string(n) + "/dt= 4^0.5;";
    });
    std::vector<std::string> expected = {
        "typo.frm:1:8: warning: the constant Xx is one letter away from the variable X: a likely "
        "typo (a constant needs a value of its own)"};
    for (int n = 2; n <= 1000; ++n)
        expected.push_back("typo.frm:" + std::to_string(n) + ":" +
                           std::to_string(n < 10     ? 11
                                          : n < 100  ? 12
                                          : n < 1000 ? 13
                                                     : 14) +
                           ": warning: the exponent 0.5 is not whole and is rounded to 0 "
                           "(4^0.5 is 4^0 = 1)");
    expected.push_back("note: and 101 more findings in typo.frm");
    const BatchResult r = Dir.Run({"--print-model", "typo.frm"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(SplitLines(r.Err), expected);
}

struct Measured {
    int Status = -1;
    long PeakKilobytes = -1;
};

// Runs the command line in a child of its own, so that only the processes it starts count
// toward the largest resident set.
Measured RunMeasured(const std::string& command) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const int raw = std::system(command.c_str());
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        const long figures[2] = {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, usage.ru_maxrss};
        const ssize_t written = write(pipeEnds[1], figures, sizeof figures);
        _exit(written == static_cast<ssize_t>(sizeof figures) ? 0 : 1);
    }
    close(pipeEnds[1]);
    long figures[2] = {-1, -1};
    const ssize_t got = child > 0 ? read(pipeEnds[0], figures, sizeof figures) : 0;
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    if (got != static_cast<ssize_t>(sizeof figures))
        return {};
    return {static_cast<int>(figures[0]), figures[1]};
}

// Three million refused lines: the 1000 findings and the note, in the memory of a small file
// (the tool alone takes some 16 MB), and no abort under a limit of the address space.
TEST_F(BatchFindingLimit, ThreeMillionRefusedLinesTakeLittleMemory) {
    const int lineCount = 3000000;
    WriteLines(Dir, "huge.val", lineCount, [](int) { return "Q = 1"; });
    const std::string command = "cd " + Quote(Dir.Path.string()) + " && " +
                                (Sanitized ? "" : "ulimit -v 400000 && ") + Quote(ZORV_BATCH_EXE) +
                                " --values good.val --values huge.val --calls 1 good.frm "
                                ">huge.out 2>huge.err";
    const Measured run = RunMeasured(command);
    EXPECT_EQ(run.Status, 0);
    const std::vector<std::string> lines = SplitLines(Dir.Read("huge.err"));
    ASSERT_EQ(lines.size(), 1003u);
    EXPECT_EQ(lines[999], "huge.val:1000" + UnknownQ);
    EXPECT_EQ(lines[1000], "note: and 2999000 more findings in huge.val");
    EXPECT_EQ(lines[1001], "Error while loading initial values");
    EXPECT_EQ(lines[1002], "Pause in calculations");
    if (Sanitized)
        GTEST_SKIP() << "the sanitizers' own memory is no measure of the tool's";
    EXPECT_GT(run.PeakKilobytes, 0);
    EXPECT_LE(run.PeakKilobytes, 32 * 1024);
}

} // namespace
} // namespace zorv::test
