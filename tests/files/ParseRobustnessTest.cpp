// Whatever bytes a formula file holds, reading it ends, echoes every line once in order, and
// gives a sound model exactly when the log reports no error.

#include "files/FormulaFileParser.h"
#include "files/Identifier.h"

#include "ParseFixture.h"
#include "ParseTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

using zorv::FormulaSystem;
using zorv::test::Cp;

namespace {

// Lines as the reader counts them: ended by LF, and a last line without its end.
int32_t PhysicalLines(const std::string& text) {
    // A tail without LF adds one: "a\nb" gives 1 + 1 = 2, "a\n" gives 1 and empty text 0. The test
    // for empty text comes first because back() must not be called on an empty string.
    int32_t count = 0;
    for (char c : text)
        count += c == '\n';
    return count + (!text.empty() && text.back() != '\n');
}

// Compiled code in postfix order takes no operand that is not there and leaves one value.
bool IsSoundPostfix(const zorv::CodeList& code) {
    // depth is the height of the value stack while the code runs: each item takes Arity values and
    // leaves one. For 1 2 + the arities 0, 0, 2 give heights 1, 2, 1. An empty list ends at 0 and
    // is not sound.
    int depth = 0;
    for (const zorv::CodeItem& item : code) {
        // Needed besides the final test: arities 0, 2, 0 would also end at height 1, though the
        // operator lacked an operand.
        if (depth < item.Arity)
            return false;
        depth += 1 - item.Arity;
    }
    return depth == 1;
}

// Checks the tables' sizes before indexing them, with ASSERT, so that a wrong count ends this
// function instead of reading past a vector. Names and formulas are numbered from 1; slot 0 of
// VarNames holds "T".
void ExpectSoundModel(const FormulaSystem& model) {
    ASSERT_GE(model.VarCount, 1);
    ASSERT_EQ(model.VarNames.size(), static_cast<std::size_t>(model.VarCount) + 1);
    ASSERT_EQ(model.Formulas.size(), static_cast<std::size_t>(model.VarCount) + 1);
    // Without constants the table is empty; otherwise it has the extra slot 0, so 2 constants need
    // 3 entries.
    ASSERT_EQ(model.ConstNames.size(),
              model.ConstCount == 0 ? 0u : static_cast<std::size_t>(model.ConstCount) + 1);
    EXPECT_EQ(model.VarNames[0], "T");
    // One set for variables and constants together, so a name used as both is caught as well as
    // one listed twice in the same table.
    std::set<std::string> names;
    auto expectIdentifier = [&names](const std::string& name) {
        // NormalizeIdentifier works on a copy, and the result must equal the stored name: the
        // model has to hold names in their normal form already.
        std::string normal = name;
        EXPECT_TRUE(zorv::NormalizeIdentifier(normal) && normal == name) << name;
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
    };
    for (int i = 1; i <= model.VarCount; ++i)
        expectIdentifier(model.VarNames[i]);
    for (int i = 1; i <= model.ConstCount; ++i)
        expectIdentifier(model.ConstNames[i]);
    for (int i = 1; i <= model.VarCount; ++i) {
        const zorv::CodeList& code = model.Formulas[i];
        EXPECT_TRUE(IsSoundPostfix(code)) << model.VarNames[i];
        for (const zorv::CodeItem& item : code) {
            // The highest number an item of this kind may carry. Other kinds get -1 and are never
            // asked for an index. In a model without constants the limit for 'c' is 0, so the
            // check below rejects such an item whatever its index.
            const int limit = item.Kind == 'v'   ? model.VarCount
                              : item.Kind == 'c' ? model.ConstCount
                              : item.Kind == 'f' ? 11
                                                 : -1;
            if (limit >= 0) {
                EXPECT_TRUE(item.Index() >= 1 && item.Index() <= limit) << item.Kind;
            }
        }
    }
}

// Loads the text and checks the log against the text, then the model against the log. modelsBuilt,
// if given, is raised by one when a model came back, so a caller can total it over many texts.
void ExpectConsistentReading(const std::string& text, int* modelsBuilt = nullptr) {
    const auto [model, log] = zorv::test::Load(text);
    // Holds for empty text too, which the random tests can produce: there the log has no echo but
    // still says something.
    ASSERT_FALSE(log.empty());

    // The echo lines are the only log lines that begin with a digit.
    std::istringstream logLines(log);
    std::string logLine;
    int32_t echoed = 0;
    while (std::getline(logLines, logLine)) {
        if (logLine.empty() || logLine[0] < '0' || logLine[0] > '9')
            continue;
        ++echoed;
        // rfind with start 0 can match only at the very beginning, so this is a prefix test. Since
        // echoed rises by one each time, a skipped, repeated or swapped line number fails here.
        ASSERT_EQ(logLine.rfind(std::to_string(echoed) + ": ", 0), 0u) << logLine;
    }
    EXPECT_EQ(echoed, PhysicalLines(text));

    const bool reportsError = log.find(Cp("ОШИБКА")) != std::string::npos;
    // Checked both ways: a missing model without a reported error fails, and so does a model
    // delivered along with one.
    EXPECT_EQ(model == nullptr, reportsError);
    if (model) {
        ExpectSoundModel(*model);
        if (modelsBuilt)
            ++*modelsBuilt;
    }
}

// Makes test texts from one seeded engine, so a run can be repeated. The engine's sequence is
// fixed by the C++ standard, but the distribution's mapping and the order in which operands of +
// are evaluated are not, so another toolchain may get other texts from the same seed.
class Generator {
public:
    explicit Generator(uint32_t seed) : Random(seed) {}

    // Gives 0 to bound - 1. The bound must be at least 1, since the distribution needs a lower end
    // that is not above its upper end.
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(Random); }

    std::string RandomBytes(int length) {
        std::string text;
        // About one byte in eight is drawn from seven characters the language uses, so lines and
        // bits of formulas do form; the others take any value, zero included. Below(7) stops short
        // of the literal's closing zero.
        for (int i = 0; i < length; ++i)
            text.push_back(Below(8) == 0 ? "\n;=()/d"[Below(7)] : static_cast<char>(Below(256)));
        return text;
    }

    // Mostly well-formed pieces of the language, put together at random.
    std::string TokenSoup(int count) {
        // The pieces are joined without separators, so neighbours can fuse: "1" followed by "e5"
        // becomes "1e5", and "x" followed by "x1" becomes "xx1".
        static const char* const pieces[] = {"dX/dt=",
                                             "dY/dn= ",
                                             "\ndZ/dt=",
                                             "\nd x1/DT=",
                                             "dX/dt =",
                                             "d/dt=",
                                             "+",
                                             "-",
                                             "*",
                                             "/",
                                             "^",
                                             "(",
                                             ")",
                                             "[",
                                             "]",
                                             "{",
                                             "}",
                                             ";",
                                             ";\n",
                                             " ",
                                             "\n",
                                             "\r\n",
                                             "\t",
                                             "x",
                                             "Y",
                                             "z",
                                             "x1",
                                             "Velocity",
                                             "Abcdefghijklmnop",
                                             "x_1",
                                             "\xE9",
                                             "sin",
                                             "Exp(",
                                             "t",
                                             "n",
                                             "N",
                                             "1",
                                             "2.5",
                                             ".",
                                             "5.",
                                             "1.5e-3",
                                             "2 e5",
                                             "e5",
                                             "1e",
                                             "1e99999",
                                             "-1e-99999",
                                             "0.000000000000000000000000000000000000000000001"};
        std::string text;
        for (int i = 0; i < count; ++i)
            text += pieces[Below(static_cast<int>(std::size(pieces)))];
        return text;
    }

    // A changed character need not break the formula: + replaced by - still fits the grammar, and
    // the drawn character may equal the old one.
    static constexpr std::string_view Spoilers = "+-*/^()[]{}; \n\tx1.e";

    // Formulas by the grammar, each one spoilt now and then by one changed character.
    std::string FormulaFile(int formulas) {
        std::string text;
        for (int i = 0; i < formulas; ++i) {
            // Gives for example "dx/dt=1+k;" and a line end. Names are drawn anew each time, so
            // one file can hold two formulas for the same name. The 3 limits how deep brackets
            // nest.
            std::string formula = "d" + Name() + (Below(2) ? "/dt=" : " / Dn= ") + Expression(3) +
                                  ";" + (Below(4) == 0 ? "\n\n" : "\n");
            // One formula in three is changed, at any position, its semicolon and line end
            // included. A file of one formula stays untouched with a chance of 2/3, one of six
            // with (2/3)^6, about 0.09.
            if (Below(3) == 0)
                formula[static_cast<std::size_t>(Below(static_cast<int>(formula.size())))] =
                    Spoilers[static_cast<std::size_t>(Below(static_cast<int>(Spoilers.size())))];
            text += formula;
        }
        return text;
    }

private:
    std::string Name() {
        // Besides plain names, "t", "N" and "sin" are drawn too, both on the left of a formula and
        // as operands.
        static const char* const names[] = {"x", "Y", "z2", "Rate", "k", "t", "N", "sin"};
        return names[Below(static_cast<int>(std::size(names)))];
    }

    // expression: term { operator term }
    std::string Expression(int depth) {
        std::string text = Term(depth);
        // The count is drawn once, giving one to four terms. Depth is passed on unchanged; only a
        // bracket inside Term lowers it.
        for (int terms = Below(4); terms > 0; --terms)
            text += std::string(Below(2) ? " " : "") + "+-*/^"[Below(5)] + Term(depth);
        return text;
    }

    // term: [sign] (number | name | function "(" expression ")" | "(" expression ")")
    std::string Term(int depth) {
        std::string sign = Below(4) == 0 ? std::string(1, "+-"[Below(2)]) : "";
        // At depth 0 only numbers and names are left to choose from, which ends the mutual
        // recursion with Expression. Starting at 3, brackets nest at most three deep.
        switch (depth > 0 ? Below(4) : Below(2)) {
        case 0:
            // The suffix goes straight onto the digits: 42 becomes "42.5e-1".
            return sign + std::to_string(Below(100)) + (Below(3) == 0 ? ".5e-1" : "");
        case 1:
            return sign + Name();
        case 2:
            // Openers and closers balance in number but not in kind: "sqrt[" is closed by ")", and
            // "{" below by "]".
            return sign + (Below(2) ? "Exp(" : "sqrt[") + Expression(depth - 1) + ")";
        default:
            return sign + "{" + Expression(depth - 1) + "]";
        }
    }

    // Each draw advances this state, so one more call of Below anywhere changes all texts made
    // after it, and with them the count SpoiltFormulas checks.
    std::mt19937 Random;
};

std::string Repeat(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// Brackets spread over lines, so that the cut at 255 characters does not stop them.
std::string Lines(const std::string& piece, int count, int perLine) {
    std::string result;
    // Callers choose perLine so that a line holds 200 characters, such as 50 times "sin(". When
    // perLine divides count, as in 10000 by 200, the added line end leaves an empty line.
    for (int i = 0; i < count; ++i)
        result += piece + ((i + 1) % perLine == 0 ? "\n" : "");
    return result + "\n";
}

} // namespace

TEST(ParseRobustness, RandomBytes) {
    Generator generator(20240611u);
    for (int i = 0; i < 300; ++i) {
        const std::string text = generator.RandomBytes(generator.Below(1500));
        ExpectConsistentReading(text);
        // A failed ASSERT returns only from the helper it stands in, so the loop has to ask for
        // it; otherwise it would go on with the remaining texts.
        if (HasFatalFailure())
            return;
    }
}

TEST(ParseRobustness, TokenSoup) {
    Generator generator(7u);
    for (int i = 0; i < 600; ++i) {
        const std::string text = generator.TokenSoup(generator.Below(300));
        ExpectConsistentReading(text);
        if (HasFatalFailure())
            return;
    }
}

TEST(ParseRobustness, SpoiltFormulas) {
    Generator generator(99u);
    // Without this count the test could pass with every file rejected, and ExpectSoundModel would
    // never have run. The limits below ask that, of 600 files, at least 51 give a model and at
    // least 51 do not.
    int modelsBuilt = 0;
    for (int i = 0; i < 600; ++i) {
        const std::string text = generator.FormulaFile(1 + generator.Below(6));
        ExpectConsistentReading(text, &modelsBuilt);
        if (HasFatalFailure())
            return;
    }
    // Both ways out are taken.
    EXPECT_GT(modelsBuilt, 50);
    EXPECT_LT(modelsBuilt, 550);
}

TEST(ParseRobustness, HostileShapes) {
    const std::string digits400(400, '7');
    // Very deep nesting, very long sums, lines far over the limit and numbers beyond the range of
    // float. Where all stands on one line, the cut at 255 leaves "dX/dt=" and 249 brackets, with
    // no closing one. The forty short formulas make 320 characters, cut after 31 whole ones and
    // "dX/dt=1". The last string needs its length of 17, 8 + 1 + 8, because a plain literal would
    // end at the zero byte.
    const std::string cases[] = {
        "dX/dt=" + Lines("(", 10000, 200) + "1" + Lines(")", 10000, 200) + ";",
        "dX/dt=" + Lines("sin(", 10000, 50) + "1" + Lines(")", 10000, 200) + ";",
        "dX/dt=" + Repeat("(", 10000) + "1" + Repeat(")", 10000) + ";",
        "dX/dt=" + Lines("-(", 10000, 100) + "1" + Lines(")", 10000, 100) + ";",
        "dX/dt=" + Lines("1+", 50000, 100) + "1;",
        "dX/dt=" + Repeat("1+", 50000) + "1;\ndY/dt=X;\n",
        Repeat("x", 100000) + "\ndX/dt=1;",
        "dX/dt=" + Repeat(" ", 100000) + "1;",
        "dX/dt= 1e99999 - 1e99999;",
        "dX/dt= " + digits400 + ";",
        "dX/dt= 0." + digits400 + "e-99999;",
        "dX/dt=\n" + digits400 + "e5;",
        Repeat("dX/dt=1;", 40),
        Repeat(";", 300) + "\n" + Repeat("=", 300),
        std::string("dX/dt=1;\0dY/dt=2;", 17),
    };
    for (const std::string& text : cases) {
        ExpectConsistentReading(text);
        if (HasFatalFailure())
            return;
    }
}

// A stream that cannot be read is no empty file: no model, and no message about its content.
TEST(ParseRobustness, AFailedStreamGivesNoModelAndNoMessage) {
    // The text is a complete formula, so the missing model must come from the stream's state. The
    // empty log sets this case apart from an empty file, which does get a message.
    std::istringstream file("dX/dt=1;\n");
    file.setstate(std::ios::badbit);
    std::ostringstream log;
    EXPECT_EQ(zorv::ReadFormulaFile(file, log), nullptr);
    EXPECT_EQ(log.str(), "");
}
