// A read that fails is an error, never the end of the file: each reader tells it, and what it
// read before the failure does not count.

#include "FailingStream.h"
#include "ParseTestSupport.h"
#include "files/BoundsReader.h"
#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"
#include "files/LineSource.h"

#include "../model/ModelBuilder.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace zorv::test {
namespace {

// A position beyond any text here, so the stream runs to its real end without failing.
constexpr std::size_t Never = std::numeric_limits<std::size_t>::max();

struct LinesRead {
    std::vector<std::string> Lines;
    bool Failed = false;
};

// Next returns false at the end and after a failure alike, and AtEnd is true in both cases. Only
// Failed, asked once the loop is over, tells them apart.
LinesRead ReadAll(std::istream& stream) {
    LineSource source(stream);
    LinesRead read;
    std::string line;
    while (source.Next(line))
        read.Lines.push_back(line);
    read.Failed = source.Failed();
    EXPECT_TRUE(source.AtEnd());
    return read;
}

TEST(ReadFailure, LineSourceTellsAFailureFromTheEnd) {
    // The second line starts at 11 and the last at 23; the whole is 27 characters long. So 11
    // falls on a boundary, 17 inside "second line" and 25 after "la". A line counts only if its
    // line end was read before the failure.
    const std::string text = "first line\nsecond line\nlast";
    struct Case {
        const char* Name;
        std::size_t FailAt;
        ReadFault Fault;
        std::vector<std::string> Lines;
        bool Failed;
    };
    const Case cases[] = {
        {"at the start", 0, ReadFault::InputOutput, {}, true},
        {"inside the first line", 4, ReadFault::InputOutput, {}, true},
        {"at a line boundary", 11, ReadFault::InputOutput, {"first line"}, true},
        {"inside the second line", 17, ReadFault::InputOutput, {"first line"}, true},
        {"inside the last line, which has no line end",
         25,
         ReadFault::InputOutput,
         {"first line", "second line"},
         true},
        // Without a line end the last line is not known to be whole.
        {"past the last character",
         text.size(),
         ReadFault::InputOutput,
         {"first line", "second line"},
         true},
        {"out of memory", 11, ReadFault::Memory, {"first line"}, true},
        {"never", Never, ReadFault::InputOutput, {"first line", "second line", "last"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FailingStream stream(text, c.FailAt, c.Fault);
        const LinesRead read = ReadAll(stream);
        EXPECT_EQ(read.Lines, c.Lines);
        EXPECT_EQ(read.Failed, c.Failed);
        // Both kinds of fault must leave badbit set on the stream, and a normal end must not.
        EXPECT_EQ(stream.bad(), c.Failed);
    }
}

TEST(ReadFailure, AStreamHandedOverFailedReadsAsFailed) {
    std::istringstream failed("dX/dt=1;\n");
    // Only failbit is set, not badbit, and nothing has been read yet; this too must count as a
    // failure. The empty stream below is the contrast: it merely ends.
    failed.setstate(std::ios::failbit);
    EXPECT_TRUE(ReadAll(failed).Failed);
    std::istringstream ended("");
    EXPECT_FALSE(ReadAll(ended).Failed);
}

// Only what a line keeps is held: the rest of a long line is passed over as it is read.
TEST(ReadFailure, ALongLineCostsNoMoreThanItsFirst255Characters) {
    std::istringstream stream(std::string(2'000'000, 'x') + "\nnext\n");
    LineSource source(stream);
    std::string line;
    ASSERT_TRUE(source.Next(line));
    EXPECT_EQ(line, std::string(255, 'x'));
    // Gathering the whole line first and cutting it afterwards would need a capacity of 2,000,000.
    // That the next call returns "next" shows the rest was passed over up to its line end.
    EXPECT_LT(line.capacity(), 1024u);
    ASSERT_TRUE(source.Next(line));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(source.Next(line));
    EXPECT_FALSE(source.Failed());
}

TEST(ReadFailure, LineEndsAndTheCutAtTheLimit) {
    const std::string a254(254, 'a');
    const std::string a255(255, 'a');
    const std::string a256(256, 'a');
    // A CR directly before LF belongs to the line end and does not count towards the 255; any
    // other CR is text. So 254 letters with CR CR LF keep one CR and make 255 characters, while
    // after 255 letters a CR followed by "b" is the 256th character and is cut off. A CR at the
    // end of the text, without LF, stays.
    const struct {
        std::string Text;
        std::vector<std::string> Lines;
    } cases[] = {
        {"ab\r\ncd\n", {"ab", "cd"}}, {"ab\r", {"ab\r"}},
        {"\n\n", {"", ""}},           {a254 + "\r\n", {a254}},
        {a255 + "\r\n", {a255}},      {a255 + "\r\nz", {a255, "z"}},
        {a256 + "\r\n", {a255}},      {a254 + "\r\r\n", {a254 + "\r"}},
        {a255 + "\rb\n", {a255}},
    };
    for (const auto& c : cases) {
        std::istringstream stream(c.Text);
        EXPECT_EQ(ReadAll(stream).Lines, c.Lines) << c.Text.size();
    }
}

// The lines start at 0, 9 and 18, and the second formula spans the last two. Position 19 is thus
// inside the third line, after "2".
const std::string FormulaText = "dX/dt=1;\ndY/dt=X+\n2;\n";

TEST(ReadFailure, TheFormulaReaderGivesNoModelAndTheEchoOfTheLinesBefore) {
    // Lines are echoed as they are read, so the log keeps those completed before the failure and
    // adds no message. Failing past the end still gives no model, though all three lines were
    // echoed.
    const struct {
        const char* Name;
        std::size_t FailAt;
        const char* Log;
    } cases[] = {
        {"at the start", 0, ""},
        {"inside the first line", 3, ""},
        {"at a line boundary", 9, "1: dX/dt=1;\n"},
        {"inside a formula's second line", 19, "1: dX/dt=1;\n2: dY/dt=X+\n"},
        {"past the end", FormulaText.size(), "1: dX/dt=1;\n2: dY/dt=X+\n3: 2;\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FailingStream file(FormulaText, c.FailAt);
        std::ostringstream log;
        EXPECT_EQ(ReadFormulaFile(file, log), nullptr);
        EXPECT_TRUE(file.bad());
        EXPECT_EQ(log.str(), c.Log);
    }
    // The same text without a failure gives a model, so the null results above are due to the
    // failure alone.
    FailingStream whole(FormulaText, Never);
    std::ostringstream log;
    EXPECT_NE(ReadFormulaFile(whole, log), nullptr);
    EXPECT_FALSE(whole.bad());
}

// Variables X and Y, constant A; an earlier file gave X and the start step.
struct ValuesFixture {
    // Declared before State and so destroyed after it, which keeps the model alive as long as the
    // state attached to it.
    std::unique_ptr<FormulaSystem> Model = MakeModel({"X", "Y"}, {"", ""}, {"A"});
    InitialState State;
    ValuesFixture() {
        Model->PrepareRunState();
        State.AttachModel(*Model);
        std::istringstream earlier("X = 5\nt = 3\n");
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(ReadInitialValues(State, earlier));
    }
};

// Each line takes 6 characters: position 8 is inside the line for Y, and 12 is just before the one
// for A. In both cases X = 1 has already been read.
const std::string ValuesText = "X = 1\nY = 2\nA = 3\nt = 9\n";

TEST(ReadFailure, AnInitialValuesFileReadInPartChangesNothing) {
    const struct {
        const char* Name;
        std::size_t FailAt;
    } cases[] = {
        {"at the start", 0},
        {"inside a line", 8},
        {"at a line boundary", 12},
        {"past the end", ValuesText.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ValuesFixture f;
        FailingStream file(ValuesText, c.FailAt);
        EXPECT_FALSE(ReadInitialValues(f.State, file));
        EXPECT_TRUE(file.bad());
        // X keeps the 5 of the earlier file although the new file's X = 1 was read, so values may
        // reach the model only after the whole file has been read. Slot 0 belongs to no variable
        // or constant.
        EXPECT_EQ(f.Model->InitialValues, (std::vector<float>{0.0f, 5.0f, 0.0f}));
        EXPECT_EQ(f.Model->ConstValues, (std::vector<float>{0.0f, 0.0f}));
        EXPECT_EQ(f.Model->StartStep, 3);
        EXPECT_EQ(f.State.VarDefined, (std::vector<uint8_t>{0, 1, 0}));
        EXPECT_EQ(f.State.ConstDefined, (std::vector<uint8_t>{0, 0}));
    }
    ValuesFixture f;
    FailingStream whole(ValuesText, Never);
    EXPECT_TRUE(ReadInitialValues(f.State, whole));
    EXPECT_TRUE(f.State.AllDefined());
    EXPECT_EQ(f.Model->StartStep, 9);
}

// Variables X and Y with one bound and a step limit from an earlier file.
struct BoundsFixture {
    std::unique_ptr<FormulaSystem> Model = MakeModel({"X", "Y"}, {"", ""});
    InitialState State;
    BoundsFixture() {
        State.AttachModel(*Model);
        std::istringstream earlier("X < 100\nt <= 7\n");
        // Kept counts bounds on variables only: the step limit in the second line is taken but not
        // counted.
        EXPECT_EQ(ReadBounds(State, earlier).Kept, 1);
    }
};

// The lines start at 0, 6 and 14. At 14 both the bound on Y and the limit of 50 have been read,
// yet the earlier limit of 7 must stand.
const std::string BoundsText = "Y > 0\nt <= 50\n0 < X < 5\n";

TEST(ReadFailure, ABoundsFileReadInPartChangesNothing) {
    const struct {
        const char* Name;
        std::size_t FailAt;
    } cases[] = {
        {"at the start", 0},
        {"inside a line", 9},
        {"at a line boundary, after the step limit", 14},
        {"past the end", BoundsText.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        BoundsFixture f;
        FailingStream file(BoundsText, c.FailAt);
        const BoundsReadResult result = ReadBounds(f.State, file);
        EXPECT_TRUE(result.ReadFailed);
        EXPECT_EQ(result.Kept, 0);
        EXPECT_TRUE(file.bad());
        // ASSERT, because the lines below index entry 1; restrictions are numbered from 1.
        ASSERT_EQ(f.Model->RestrictionCount, 1);
        EXPECT_EQ(f.Model->Restrictions[1].VarIndex, 1);
        EXPECT_EQ(f.Model->Restrictions[1].High, 100.0f);
        EXPECT_TRUE(f.Model->StepLimitSet);
        EXPECT_EQ(f.Model->StepLimit, 7);
    }
    BoundsFixture f;
    FailingStream whole(BoundsText, Never);
    const BoundsReadResult result = ReadBounds(f.State, whole);
    EXPECT_FALSE(result.ReadFailed);
    // Y > 0 and the two-sided 0 < X < 5 count as one each; the step limit again adds nothing.
    EXPECT_EQ(result.Kept, 2);
    EXPECT_EQ(f.Model->StepLimit, 50);
}

} // namespace
} // namespace zorv::test
