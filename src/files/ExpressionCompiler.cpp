#include "files/ExpressionCompiler.h"

#include "files/FormulaLexer.h"
#include "files/NumberReader.h"
#include "model/Functions.h"
#include "model/RealText.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace zorv {

namespace {

// Binary operators are joined in three passes, tightest binding first; each pass goes from
// left to right, so every operator is left-associative, "^" included.
constexpr std::string_view ReductionPasses[] = {"^", "*/", "+-"};

// One call: one bracket level, with its own operands and operators.
class LevelCompiler {
public:
    LevelCompiler(ParseContext& context, std::string& line, int16_t& position, char terminator)
        : Context(context), Line(line), Position(position), Terminator(terminator),
          Stacks(context.BeginLevel()), Lists(Stacks.Lists), Operands(Stacks.Operands),
          OperatorStack(Stacks.Operators) {}
    ~LevelCompiler();
    LevelCompiler(const LevelCompiler&) = delete;
    LevelCompiler& operator=(const LevelCompiler&) = delete;

    // On success the level's code is Result().
    bool Compile();
    CodeList& Result() { return Operand(0); }

private:
    bool CharAtPositionIs(char c) const;
    bool TakeToken(const Token& token);
    // operator: "+" | "-" | "*" | "/" | "^"; a sign is "+" or "-" where a term is due
    bool TakeOperator(const Token& token);
    // term: number | name | function "(" expression ")" | "(" expression ")"
    bool TakeTerm(const Token& token);
    bool FailBetweenTerms(const Token& token);
    bool TakeNameOrNumber(const Token& token);
    bool TakeFunctionCall(int16_t function);
    bool TakeBracketed();
    bool ApplyPendingSign();
    bool EndIsSound(char endCharacter);
    bool ReduceOperators();
    // Findings on legal code that is likely not meant; only with a sink.
    bool Linting() const { return Context.Sink != nullptr; }
    void LintPower(std::size_t i);

    std::size_t OperandCount() const { return Operands.size(); }
    CodeList& Operand(std::size_t i) { return Lists[static_cast<std::size_t>(Operands[i])]; }
    CodeList& LastOperand() { return Operand(OperandCount() - 1); }
    CodeList& NewOperand();
    void PushSingleItem(const CodeItem& item) { NewOperand().Push(item); }
    bool Fail(ParseMessage message) { return Fail(message, Position); }
    bool Fail(ParseMessage message, int16_t at) {
        Context.Log.ErrorMarker(at, message);
        return false;
    }

    ParseContext& Context;
    std::string& Line;
    int16_t& Position;
    const char Terminator;

    LevelStacks& Stacks;
    std::vector<CodeList>& Lists;
    std::size_t ListsInUse = 0;
    std::vector<int16_t>& Operands;
    std::vector<char>& OperatorStack;
    // '0' before the first token, 'o' after an operator or sign, 't' after a term.
    char ParserState = '0';
    // The line the last term ended on, and its name as written when it was a lone name: what
    // two terms in a row most often mean.
    int32_t LastTermLine = 0;
    std::string LastName;

    // Beside the stacks while linting: where each operand and operator stands, and whether
    // a "-" sign was applied to the operand.
    struct OperandNote {
        SourcePoint Start;
        bool Negated = false;
        // The index in Context.Numerals of the first numeral the operand holds, if any.
        std::size_t FirstNumeral = 0;
    };
    std::vector<OperandNote> OperandNotes;
    std::vector<SourcePoint> OperatorPoints;
};

// The shortest text that reads back as the same float.
std::string FloatNumeralText(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// The lists stay with the level for its next use; the stacks are left empty.
LevelCompiler::~LevelCompiler() {
    Operands.clear();
    OperatorStack.clear();
    Context.EndLevel();
}

bool LevelCompiler::Compile() {
    if (Position == 0) {
        const std::size_t equals = Line.find('=');
        Position = equals == std::string::npos ? 1 : static_cast<int16_t>(equals + 2);
    }
    char endCharacter = 0;
    for (;;) {
        if (CharAtPositionIs(Terminator) || CharAtPositionIs(';')) {
            endCharacter = Line[Position - 1];
            break;
        }
        const Token token = NextToken(Context, Line, Position);
        if (token.Empty())
            return Fail(ParseMessage::ExpressionError);
        if (token.Kind == ';' || (token.Kind == ')' && Terminator == ')')) {
            endCharacter = token.Kind;
            break;
        }
        if (!TakeToken(token))
            return false;
    }
    const bool compiled = EndIsSound(endCharacter) && ReduceOperators();
    ++Position;
    return compiled;
}

bool LevelCompiler::CharAtPositionIs(char c) const {
    return Position >= 1 && static_cast<std::size_t>(Position) <= Line.size() &&
           Line[Position - 1] == c;
}

bool LevelCompiler::TakeToken(const Token& token) {
    switch (token.Kind) {
    case 'o':
        return TakeOperator(token);
    case ')':
        return Fail(ParseMessage::SuperfluousBracket);
    default:
        return TakeTerm(token);
    }
}

bool LevelCompiler::TakeOperator(const Token& token) {
    const char op = token.Text.front();
    const bool isSign = op == '+' || op == '-';
    // Where a term is due only one sign may stand: a second one would outnumber the operands.
    if (ParserState != 't' && !(isSign && OperatorStack.size() <= OperandCount()))
        return Fail(ParseMessage::ExpressionError);
    if (OperatorStack.size() >= MaxLevelOperators)
        return Fail(ParseMessage::TooManyOperators);
    OperatorStack.push_back(op);
    if (Linting())
        OperatorPoints.push_back(Context.Here(Position));
    ++Position;
    ParserState = 'o';
    return true;
}

// Every function's name, as "Abs, Sign, ..., Sqrt".
std::string FunctionNames() {
    std::string names;
    for (int16_t number = 1; number <= FunctionCount; ++number) {
        if (number > 1)
            names += ", ";
        names += Functions[number].Name;
    }
    return names;
}

bool LevelCompiler::TakeTerm(const Token& token) {
    if (ParserState == 't')
        return FailBetweenTerms(token);
    if (OperandCount() >= MaxLevelOperands)
        return Fail(ParseMessage::TooManyOperands);
    LastName.clear();
    const SourcePoint start = Context.Here(Position);
    const std::size_t firstNumeral = Context.Numerals.size();
    if (token.Kind == '(') {
        if (!TakeBracketed())
            return false;
    } else if (!TakeNameOrNumber(token)) {
        return false;
    }
    if (Linting())
        OperandNotes.push_back({start, false, firstNumeral});
    if (!ApplyPendingSign())
        return false;
    ParserState = 't';
    LastTermLine = Context.LineNumber;
    return true;
}

// The log says an operator is expected; the finding says what most likely happened: the
// formula before ran on into this line for want of its ';', or a name was taken for a
// function.
bool LevelCompiler::FailBetweenTerms(const Token& token) {
    std::string reading;
    if (Linting()) {
        if (LastTermLine > 0 && Context.LineNumber > LastTermLine)
            reading = "a ';' may be missing at the end of line " + std::to_string(LastTermLine);
        else if (token.Kind == '(' && !LastName.empty())
            reading = LastName + " is not a function of the formula language: the functions are " +
                      FunctionNames();
    }
    if (reading.empty())
        return Fail(ParseMessage::OperatorExpected);
    Context.Log.ErrorMarker(Position, ParseMessage::OperatorExpected, std::move(reading));
    return false;
}

bool LevelCompiler::TakeNameOrNumber(const Token& token) {
    const int16_t tokenPosition = Position;
    if (const auto value = ReadNumber(token.Text)) {
        PushSingleItem(CodeItem::MakeReal(*value));
        Context.Numerals.push_back(ReadDoubleNumber(token.Text).value_or(*value));
        Position = static_cast<int16_t>(Position + token.Text.size());
        return true;
    }
    std::string name = token.Text;
    if (!NormalizeIdentifier(name)) {
        Context.Log.IdentifierMarker(Position);
        return false;
    }
    // The whole token is passed, even when the identifier was cut to its first 11 characters.
    Position = static_cast<int16_t>(Position + token.Text.size());
    if (const int16_t function = FunctionNumber(name))
        return TakeFunctionCall(function);
    if (Linting())
        LastName = token.Text;
    if (name == "T" || name == "N") {
        PushSingleItem(CodeItem::MakeTime());
        return true;
    }
    int16_t number = Context.Symbols.Find(name);
    if (number == 0)
        number = Context.AppendSymbol(name, false, Context.Here(tokenPosition));
    if (number == 0)
        return Fail(ParseMessage::TooManyIdentifiers, tokenPosition);
    PushSingleItem(CodeItem::MakeIndexed('v', number));
    return true;
}

bool LevelCompiler::TakeFunctionCall(int16_t function) {
    const Token bracket = NextToken(Context, Line, Position);
    if (bracket.Empty() || bracket.Kind != '(')
        return Fail(ParseMessage::LeftBracketExpected);
    if (!TakeBracketed())
        return false;
    // The closing bracket of the argument stands right before the position.
    if (!LastOperand().Push(CodeItem::MakeIndexed('f', function, 1)))
        return Fail(ParseMessage::FormulaTooLong, static_cast<int16_t>(Position - 1));
    return true;
}

// The position is on the opening bracket; every bracket level is one nested compiler, and the
// bound on their depth keeps a hostile file from exhausting the stack. The group's code
// becomes an operand of this level.
bool LevelCompiler::TakeBracketed() {
    if (Context.NestingDepth >= MaxNestingDepth)
        return Fail(ParseMessage::NestingTooDeep);
    ++Position;
    ++Context.NestingDepth;
    LevelCompiler group(Context, Line, Position, ')');
    const bool compiled = group.Compile();
    --Context.NestingDepth;
    if (compiled)
        std::swap(NewOperand(), group.Result());
    return compiled;
}

// A sign belongs to the term just pushed: a "-" is folded into a lone number, or becomes a
// one-operand item; a "+" is dropped.
bool LevelCompiler::ApplyPendingSign() {
    if (ParserState != 'o' || OperatorStack.size() < OperandCount())
        return true;
    const char sign = OperatorStack.back();
    OperatorStack.pop_back();
    if (Linting()) {
        if (sign == '-') {
            OperandNotes.back().Start = OperatorPoints.back();
            OperandNotes.back().Negated = true;
        }
        OperatorPoints.pop_back();
    }
    if (sign == '+')
        return true;
    CodeList& operand = LastOperand();
    if (operand.Count() == 1 && operand.ItemAt(1)->Kind == 'r') {
        operand.SetItemAt(1, CodeItem::MakeReal(-operand.ItemAt(1)->Real()));
        // The lone number is the one read last.
        if (!Context.Numerals.empty())
            Context.Numerals.back() = -Context.Numerals.back();
        return true;
    }
    if (!operand.Push(CodeItem::MakeOperator('-', 1)))
        return Fail(ParseMessage::FormulaTooLong, static_cast<int16_t>(Position - 1));
    return true;
}

bool LevelCompiler::EndIsSound(char endCharacter) {
    if (endCharacter != Terminator)
        return Fail(ParseMessage::ClosingBracketsMissing);
    if (OperandCount() == 0)
        return Fail(ParseMessage::EmptyExpression);
    if (OperatorStack.size() >= OperandCount())
        return Fail(ParseMessage::TermExpected);
    return true;
}

// Operator i joins operand i and operand i + 1; a formula that outgrows its code list is
// refused, never cut.
bool LevelCompiler::ReduceOperators() {
    for (const std::string_view pass : ReductionPasses) {
        std::size_t i = 0;
        while (i < OperatorStack.size()) {
            const char op = OperatorStack[i];
            if (pass.find(op) == std::string_view::npos) {
                ++i;
                continue;
            }
            if (op == '^' && Linting())
                LintPower(i);
            CodeList& left = Operand(i);
            if (!left.Append(Operand(i + 1)) || !left.Push(CodeItem::MakeOperator(op, 2)))
                return Fail(ParseMessage::FormulaTooLong);
            // The right operand's list stays with the level, for its next use.
            Operands.erase(Operands.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            OperatorStack.erase(OperatorStack.begin() + static_cast<std::ptrdiff_t>(i));
            if (Linting()) {
                OperandNotes.erase(OperandNotes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                OperatorPoints.erase(OperatorPoints.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    return true;
}

// Operator i is a "^": the evaluator rounds its exponent to a whole number, and a sign
// before its base belongs to the base, so "-a^2" is (-a)^2. The exponent is named as the
// model computes it: a float, or in double precision the numeral read to the nearest double.
void LevelCompiler::LintPower(std::size_t i) {
    const CodeList& exponent = Operand(i + 1);
    if (exponent.Count() != 1 || exponent.ItemAt(1)->Kind != 'r')
        return;
    const std::size_t numeral = OperandNotes[i + 1].FirstNumeral;
    const bool inDouble = Context.Real == Precision::Double && numeral < Context.Numerals.size();
    const double value = inDouble ? Context.Numerals[numeral] : exponent.ItemAt(1)->Real();
    if (!std::isfinite(value))
        return;
    const double rounded = std::nearbyint(value) + 0.0; // no "-0"
    const auto text = [inDouble](double real) {
        return inDouble ? DoubleRealText(real) : FloatNumeralText(static_cast<float>(real));
    };
    if (rounded != value)
        Context.Warn(OperandNotes[i + 1].Start, "the exponent " + text(value) +
                                                    " is not whole and is rounded to " +
                                                    text(rounded) + " (4^0.5 is 4^0 = 1)");
    OperandNote& base = OperandNotes[i];
    if (base.Negated && std::fmod(rounded, 2.0) == 0.0)
        Context.Warn(base.Start, "the sign belongs to the term: -a^2 is (-a)^2, not -(a^2); "
                                 "write -(a^2) if that is meant");
    base.Negated = false;
}

// Every operand of a level is a list of its own: the level's lists are taken in turn, and one
// that was handed on is replaced by a spare.
CodeList& LevelCompiler::NewOperand() {
    const std::size_t index = ListsInUse++;
    if (index == Lists.size())
        Lists.push_back(Context.NewList());
    CodeList& list = Lists[index];
    if (list.Capacity() == CodeList::DefaultCapacity)
        list.Clear();
    else
        list = Context.NewList();
    Operands.push_back(static_cast<int16_t>(index));
    return list;
}

} // namespace

std::optional<CodeList> CompileExpression(ParseContext& context, std::string& line,
                                          int16_t& position, char terminator) {
    LevelCompiler level(context, line, position, terminator);
    if (!level.Compile())
        return std::nullopt;
    return std::move(level.Result());
}

} // namespace zorv
