/*
 * Feeds single right-hand sides to CompileExpression and compares the postfix items, the log text,
 * the position left behind and the symbol table with hand-written expectations. Most tests go
 * through Compile, which builds a new ParseContext for each call, so variable numbers start from 1
 * unless names are given beforehand. Positions count characters from 1, as do symbol numbers. The
 * last test keeps one context over several formulas and uses Compile as the reference for what
 * each formula should give alone.
 */
#include "files/ExpressionCompiler.h"

#include "ParseTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <vector>

using namespace zorv::test;
using zorv::CodeItem;
using zorv::CompileExpression;
using zorv::ParseContext;

namespace {

// Holds copies of everything a test looks at, since the context and both streams end with Compile.
// Items stays empty when compilation fails, so check Ok before indexing into it.
struct Compiled {
    bool Ok = false;
    std::vector<CodeItem> Items;
    std::string Log;
    // Goes in as 1 and comes back as the place just past the ";" when the compilation succeeds.
    int16_t Position = 0;
    // In order of symbol number, but counted from 0 here: Symbols[0] is entry 1 of the table.
    std::vector<std::string> Symbols;
};

// Compiles the right-hand side that starts the first line, up to ";"; the symbol table first
// holds the given names.
Compiled Compile(std::string line, const std::string& followingLines = "",
                 const std::vector<std::string>& knownNames = {}) {
    std::istringstream file(followingLines);
    std::ostringstream log;
    ParseContext context(file, log);
    // Must run before the compilation: names entered here take the lowest numbers, and names first
    // met in the expression follow them. With "X" known, the first new name becomes variable 2.
    for (const std::string& name : knownNames)
        context.Symbols.Append(name, true);
    Compiled result;
    result.Position = 1;
    const auto code = CompileExpression(context, line, result.Position, ';');
    result.Ok = code.has_value();
    if (code)
        result.Items = ItemsOf(*code);
    result.Log = log.str();
    // The table counts from 1, so the loop includes Count() itself.
    for (int16_t i = 1; i <= context.Symbols.Count(); ++i)
        result.Symbols.push_back(context.Symbols[i].Name);
    return result;
}

} // namespace

TEST(ExpressionCompiler, CompilesToPostfixItems) {
    struct Case {
        std::string Expression;
        std::vector<CodeItem> Items;
    };
    // Operators of equal rank group from the left, "^" included: "2^3^2" means (2^3)^2 = 64, not
    // 2^9 = 512. A leading sign binds tighter than "^", so "-2^2" is (-2)^2 = 4. The sign of a
    // plain constant is folded into it, even through brackets, while "-a" and "-Sqrt(4)" need a
    // separate negation item. Bracket shapes may be mixed, as in "(a+b]".
    const Case cases[] = {
        {"a-b-c;", {V(1), V(2), Op('-'), V(3), Op('-')}},
        {"a/b*c;", {V(1), V(2), Op('/'), V(3), Op('*')}},
        {"2^3^2;", {R(2), R(3), Op('^'), R(2), Op('^')}},
        {"a*b^c;", {V(1), V(2), V(3), Op('^'), Op('*')}},
        {"a-b*c+d;", {V(1), V(2), V(3), Op('*'), Op('-'), V(4), Op('+')}},
        {"-2;", {R(-2)}},
        {"-(2);", {R(-2)}},
        {"-((2));", {R(-2)}},
        {"-0;", {R(-0.0f)}},
        {"2*-3;", {R(2), R(-3), Op('*')}},
        {"-a;", {V(1), Neg()}},
        {"+a;", {V(1)}},
        {"+2;", {R(2)}},
        {"-a^2;", {V(1), Neg(), R(2), Op('^')}},
        {"-2^2;", {R(-2), R(2), Op('^')}},
        {"a^-b;", {V(1), V(2), Neg(), Op('^')}},
        {"a--b;", {V(1), V(2), Neg(), Op('-')}},
        {"-(a+b);", {V(1), V(2), Op('+'), Neg()}},
        {"(a+b];", {V(1), V(2), Op('+')}},
        {"[a+b};", {V(1), V(2), Op('+')}},
        {"sin(x);", {V(1), F(3)}},
        {"SIN[x];", {V(1), F(3)}},
        {"-Sqrt(4);", {R(4), F(11), Neg()}},
        {"abs(sign(cos(tan(arcsin(arccos(arctan(ln(exp(x)))))))));",
         {V(1), F(10), F(9), F(8), F(7), F(6), F(5), F(4), F(2), F(1)}},
        {"t+T+n+N;", {T(), T(), Op('+'), T(), Op('+'), T(), Op('+')}},
        {"Abcdefghijklmn;", {V(1)}},
        {"x\t+1;", {V(1), R(1), Op('+')}},
        {"1.5e-3*x;", {R(1.5e-3f), V(1), Op('*')}},
        {"a1e+5;", {V(1), R(5), Op('+')}},
        {".e5+5.;", {R(0), R(5), Op('+')}},
        {"1e99999;", {R(std::numeric_limits<float>::infinity())}},
        {"a*(b+c)^2;", {V(1), V(2), V(3), Op('+'), R(2), Op('^'), Op('*')}},
        {"a + b ;", {V(1), V(2), Op('+')}},
    };
    for (const Case& c : cases) {
        const Compiled compiled = Compile(c.Expression);
        EXPECT_TRUE(compiled.Ok) << c.Expression << "\n" << compiled.Log;
        EXPECT_EQ(compiled.Items, c.Items) << c.Expression;
        // Success must leave no trace in the log; the line handed in directly is not echoed
        // either.
        EXPECT_EQ(compiled.Log, "") << c.Expression;
        // find counts from 0, so one is added to count from 1 and one more to step past the ";".
        // For "-2;" find gives 2 and the position must be 4.
        EXPECT_EQ(compiled.Position, static_cast<int16_t>(c.Expression.find(';') + 2))
            << c.Expression;
    }
}

TEST(ExpressionCompiler, CompilesTheWorkedExample) {
    // Position 0: the compiler starts right after the "=".
    std::istringstream file("");
    std::ostringstream log;
    ParseContext context(file, log);
    // X is entered first and so is variable 1, although "a" comes earlier in the expression and
    // gets number 2.
    context.Symbols.Append("X", true);
    std::string line = "dX/dt= -a*X + Sin(t);";
    int16_t position = 0;
    const auto code = CompileExpression(context, line, position, ';');
    ASSERT_TRUE(code.has_value()) << log.str();
    EXPECT_EQ(ItemsOf(*code),
              (std::vector<CodeItem>{V(2), Neg(), V(1), Op('*'), T(), F(3), Op('+')}));
    EXPECT_EQ(context.Symbols.Count(), 2);
    EXPECT_EQ(context.Symbols[2].Name, "A");
    // A name met only inside an expression enters the table without a formula of its own.
    EXPECT_FALSE(context.Symbols[2].HasFormula);
    // The ";" is character 21 of the line, so the position ends one past it.
    EXPECT_EQ(position, 22);
}

TEST(ExpressionCompiler, ReadsATermSplitOverLines) {
    const Compiled compiled = Compile("a*", "b;\n");
    EXPECT_TRUE(compiled.Ok);
    EXPECT_EQ(compiled.Items, (std::vector<CodeItem>{V(1), V(2), Op('*')}));
    // Only lines fetched from the file are echoed, with numbers from 1; "a*" was passed in by the
    // caller and does not appear.
    EXPECT_EQ(compiled.Log, "1: b;\n");
}

TEST(ExpressionCompiler, EntersNewNamesInOrderOfAppearance) {
    const Compiled compiled = Compile("b*A+a*c+sin(d)+t+Abcdefghijklmn;", "", {"X"});
    // "A" and "a" share one entry, "t" and the function name get none, and the 14-letter name is
    // cut to its first 11 characters. One-letter names are stored in upper case.
    EXPECT_EQ(compiled.Symbols, (std::vector<std::string>{"X", "B", "A", "C", "D", "Abcdefghijk"}));
    EXPECT_EQ(compiled.Items[0], V(2));
}

TEST(ExpressionCompiler, MarksTheFirstError) {
    struct Case {
        std::string Expression;
        int Position;
        const char* Message;
    };
    // The marker stands under the character where the compiler gives up, which for something
    // lacking is the character found in its place: "(a+b;" is marked at 5, on the ";". One sign
    // may follow an operator, so "a--b" compiles, but "a*--b" fails at the second sign, position
    // 4.
    const Case cases[] = {
        {"--a;", 2, "^^^ОШИБКА в выражении"},
        {"+-a;", 2, "^^^ОШИБКА в выражении"},
        {"a*--b;", 4, "^^^ОШИБКА в выражении"},
        {"*a;", 1, "^^^ОШИБКА в выражении"},
        {"a+^b;", 3, "^^^ОШИБКА в выражении"},
        {"Sin x;", 5, "^^^ОШИБКА: ожидается левая скобка"},
        {"Sin;", 4, "^^^ОШИБКА: ожидается левая скобка"},
        {"a b;", 3, "^^^ОШИБКА: ожидается знак операции"},
        {"(a)(b);", 4, "^^^ОШИБКА: ожидается знак операции"},
        {"2 (b);", 3, "^^^ОШИБКА: ожидается знак операции"},
        {"a);", 2, "^^^ОШИБКА: лишняя скобка"},
        {"(a+b;", 5, "^^^ОШИБКА: недостает закрывающих скобок"},
        {"sin(a;", 6, "^^^ОШИБКА: недостает закрывающих скобок"},
        {"();", 2, "^^^ОШИБКА: пустое (под)выражение"},
        {";", 1, "^^^ОШИБКА: пустое (под)выражение"},
        {"   ;", 4, "^^^ОШИБКА: пустое (под)выражение"},
        {"a+;", 3, "^^^ОШИБКА: ожидается терм"},
        {"(a*);", 4, "^^^ОШИБКА: ожидается терм"},
        {"-;", 2, "^^^ОШИБКА: пустое (под)выражение"}, // a lone sign is no operand,
        {"a+(b*(c-));", 9, "^^^ОШИБКА: ожидается терм"},
    };
    for (const Case& c : cases) {
        const Compiled compiled = Compile(c.Expression);
        EXPECT_FALSE(compiled.Ok) << c.Expression;
        // Comparing the whole log also proves that nothing is reported after the first error.
        EXPECT_EQ(compiled.Log, Marker(c.Position, c.Message)) << c.Expression;
    }
}

TEST(ExpressionCompiler, MarksAnIncorrectIdentifierOnTwoLines) {
    const std::string rule =
        Cp(" идентификатор начинается с лат.буквы и содержит до 11 символов (лат.букв и цифр)");
    struct Case {
        std::string Expression;
        int Position;
    };
    // The marker goes to the first character of the offending token, not to the bad character in
    // it: "a+x_1" is marked at 3, where "x_1" starts. "2 e5" is a single token with a blank
    // inside, hence neither a number nor a name.
    const Case cases[] = {{"2x;", 1}, {"a+x_1;", 3}, {"2 e5;", 1}, {"2\t*x;", 1}, {"a.b;", 1}};
    for (const Case& c : cases) {
        const Compiled compiled = Compile(c.Expression);
        EXPECT_FALSE(compiled.Ok) << c.Expression;
        // The second line is indented to follow the marker: position 3 gives 6 blanks, and the
        // rule text brings one more of its own.
        const std::string blanks(static_cast<std::size_t>(c.Position + 3), ' ');
        EXPECT_EQ(compiled.Log, Marker(c.Position, "^^^ОШИБКА: некорректный идентификатор") +
                                    blanks + rule + "\n")
            << c.Expression;
    }
}

TEST(ExpressionCompiler, FailsAtTheEndOfTheFile) {
    // The empty line is read and echoed before the file ends. Two messages follow: the end-of-file
    // one, then the expression error marked at position 1.
    const Compiled compiled = Compile("a*(b+", "\n");
    EXPECT_FALSE(compiled.Ok);
    EXPECT_EQ(compiled.Log, "1: \n" + Cp("ОШИБКА: конец файла встречен раньше конца формулы\n") +
                                Marker(1, "^^^ОШИБКА в выражении"));
}

// The lists and stacks of every bracket level serve formula after formula, in one context:
// what a formula compiles to, or how it fails, does not depend on the formulas before it.
TEST(ExpressionCompiler, CompilesEachFormulaAloneInASharedContext) {
    // Failing formulas stand between valid ones, so that operands or operators left over from an
    // abandoned bracket level would show up in the next result.
    const std::vector<std::string> sequence = {
        "Sin((a+(b*[c-d])) + e;", // ";" inside brackets, three levels down
        "(a+b)*Sin(c-(d));",
        "((a b));", // a term right after a term, two levels down
        "-(2)*((3)+a)^2;",
        "a+(b*c;",
        "Ln(a*(b+c)) - (d);",
        "((1+2)*(3+4));",
        "((a+b)^2 + (c-d)^2) / e;",
    };
    std::istringstream file("");
    std::ostringstream sharedLog;
    ParseContext context(file, sharedLog);
    for (const std::string& expression : sequence) {
        // CompileExpression works on a modifiable line, so it gets a copy and the expression stays
        // intact for the second run.
        std::string line = expression;
        int16_t position = 1;
        const auto code = CompileExpression(context, line, position, ';');
        const std::string log = sharedLog.str();
        // Empties the shared log, so that each formula's messages are compared on their own.
        sharedLog.str("");
        std::vector<std::string> names;
        // Collected after the shared run, so the list includes names this formula has just added.
        // Entered in the same order in the other context, they get the same numbers and the items
        // can be compared directly.
        for (int16_t i = 1; i <= context.Symbols.Count(); ++i)
            names.push_back(context.Symbols[i].Name);
        // The same formula in a context of its own that knows the same names.
        const Compiled alone = Compile(expression, "", names);
        EXPECT_EQ(code.has_value(), alone.Ok) << expression;
        EXPECT_EQ(log, alone.Log) << expression;
        if (code) {
            EXPECT_EQ(ItemsOf(*code), alone.Items) << expression;
            // The full room of 1000 items, the limit for one formula, is there however short the
            // formula is and whatever was compiled before it.
            EXPECT_EQ(code->Capacity(), 1000) << expression;
        }
    }
}
