#include "files/FormulaFileParser.h"

#include "files/ExpressionCompiler.h"
#include "files/FormulaLint.h"
#include "files/ParseContext.h"
#include "model/EngineSelection.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

namespace {

bool IsD(char c) {
    return c == 'd' || c == 'D';
}

bool IsTimeName(std::string_view name) {
    return name == "t" || name == "T" || name == "n" || name == "N";
}

// Where an identifier of the file ends up in the model.
struct ModelIndex {
    bool IsVariable = false;
    int16_t Index = 0;
};

class FormulaFileReader {
public:
    FormulaFileReader(std::istream& formulas, std::ostream& log, Diagnostics* sink,
                      const EngineOptions& engine)
        : Context(formulas, log, sink), Engine(engine) {
        Context.Real = engine.Real;
    }

    std::unique_ptr<FormulaSystem> Read();

private:
    bool ReadFirstLineOfFormula();
    void ReadFormula();
    // header: "d" name "/" "d" time "="; gives the variable's entry, 0 after an error.
    int16_t ReadHeader();
    int16_t HeaderError(ParseMessage message);
    int16_t EnterVariable(const std::string& name, int namePosition);
    void CompileRightHandSide(int16_t variable);
    void WarnOfTextAfterFormula(int16_t position);
    void SkipRestOfFormula();
    std::unique_ptr<FormulaSystem> BuildModel();

    ParseContext Context;
    const EngineOptions& Engine;
    std::string Line;
    int16_t FormulaCount = 0;
    bool MayBuild = true;
};

std::unique_ptr<FormulaSystem> FormulaFileReader::Read() {
    while (!Context.AtEnd() && ReadFirstLineOfFormula())
        ReadFormula();
    if (FormulaCount == 0) {
        ++Context.ErrorCount;
        Context.Log.Line(ParseMessage::NoFormulaRead);
    }
    Context.Log.Flush();
    // A model from part of a file is not the model its author wrote.
    if (Context.ReadFailed())
        return nullptr;
    if (Context.Sink != nullptr)
        WarnOfLikelyTypos(Context.Symbols, Context.FirstUse, *Context.Sink);
    return BuildModel();
}

// Blank lines before a formula are echoed and passed over; false when the file ends first.
bool FormulaFileReader::ReadFirstLineOfFormula() {
    while (Context.ReadLine(Line))
        if (!Line.empty())
            return true;
    return false;
}

void FormulaFileReader::ReadFormula() {
    const int16_t errorsBefore = Context.ErrorCount;
    if (const int16_t variable = ReadHeader())
        CompileRightHandSide(variable);
    if (Context.ErrorCount != errorsBefore)
        SkipRestOfFormula();
}

int16_t FormulaFileReader::ReadHeader() {
    const std::string_view line = Line;
    const std::size_t slash = line.find('/');
    std::string_view afterSlash;
    std::size_t equals = std::string_view::npos;
    if (slash != std::string_view::npos) {
        afterSlash = TrimControls(line.substr(slash + 1));
        equals = afterSlash.find('=');
    }
    if (slash == std::string_view::npos || equals == std::string_view::npos || !IsD(line[0]) ||
        !IsD(afterSlash[0]))
        return HeaderError(ParseMessage::BadHeader);

    // Untrimmed: no blank may stand between the time variable and the "=".
    if (!IsTimeName(afterSlash.substr(1, equals - 1))) {
        const int firstEquals = static_cast<int>(line.find('=')) + 1;
        Context.Log.IndentedLine(std::max(firstEquals - 2, 1), ParseMessage::BadTimeVariable);
        ++Context.ErrorCount;
        return 0;
    }

    std::string name(TrimControls(line.substr(1, slash - 1)));
    if (!NormalizeIdentifier(name)) {
        Context.Log.VariableNameLines();
        ++Context.ErrorCount;
        return 0;
    }
    const std::size_t nameStart = line.find_first_not_of(" \t", 1);
    return EnterVariable(name, static_cast<int>(nameStart) + 1);
}

int16_t FormulaFileReader::HeaderError(ParseMessage message) {
    Context.Log.Line(message);
    ++Context.ErrorCount;
    return 0;
}

// A name already used in an earlier right-hand side now gets its formula; a second formula
// for a name is an error.
int16_t FormulaFileReader::EnterVariable(const std::string& name, int namePosition) {
    SymbolTable& symbols = Context.Symbols;
    if (const int16_t known = symbols.Find(name)) {
        if (symbols[known].HasFormula) {
            Context.Log.Line(ParseMessage::RepeatedFormula, name);
            ++Context.ErrorCount;
            return 0;
        }
        symbols[known].HasFormula = true;
        return known;
    }
    if (const int16_t added = Context.AppendSymbol(name, true, Context.Here(namePosition)))
        return added;
    return HeaderError(ParseMessage::TooManyVariables);
}

// The compiler writes its own message; the formula counts as one error whatever it wrote.
void FormulaFileReader::CompileRightHandSide(int16_t variable) {
    int16_t position = 0;
    Context.NestingDepth = 0;
    Context.Numerals.clear();
    auto code = CompileExpression(Context, Line, position, ';');
    if (!code) {
        ++Context.ErrorCount;
        return;
    }
    // The stored formula is full, so that further pushes are refused; the compiler's list goes
    // back for the operands of the next formula.
    Context.Symbols[variable].Code = code->FittedCopy();
    Context.Symbols[variable].Numerals = Context.Numerals;
    Context.DiscardList(*code);
    ++FormulaCount;
    WarnOfTextAfterFormula(position);
}

// The position stands right after the ";"; the rest of its line is never read.
void FormulaFileReader::WarnOfTextAfterFormula(int16_t position) {
    if (Context.Sink == nullptr || position < 1 || static_cast<std::size_t>(position) > Line.size())
        return;
    const std::string_view rest = TrimControls(std::string_view(Line).substr(position - 1));
    if (rest.empty())
        return;
    const int column = static_cast<int>(rest.data() - Line.data()) + 1;
    Context.Warn(Context.Here(column), "the text after the \";\" is not read: \"" +
                                           std::string(rest) +
                                           "\" (every formula begins on a line of its own)");
}

// Reading goes on after the line that holds the ";", which may be the line of the error.
void FormulaFileReader::SkipRestOfFormula() {
    MayBuild = false;
    Context.Log.Line(ParseMessage::RestNotAnalysed);
    while (!Context.AtEnd() && Line.find(';') == std::string::npos) {
        if (!Context.ReadLine(Line))
            break;
        Context.Log.Line(ParseMessage::LineNotAnalysed);
    }
}

// Identifiers with a compiled formula are the state variables, all others the named constants,
// each numbered in the order of first appearance; the 'v' items are rewritten to match.
std::unique_ptr<FormulaSystem> FormulaFileReader::BuildModel() {
    SymbolTable& symbols = Context.Symbols;
    std::vector<ModelIndex> indexOf(static_cast<std::size_t>(symbols.Count()) + 1);
    int16_t varCount = 0;
    int16_t constCount = 0;
    for (int16_t i = 1; i <= symbols.Count(); ++i) {
        const bool isVariable = symbols[i].HasFormula && symbols[i].Code.has_value();
        indexOf[i] = {isVariable, isVariable ? ++varCount : ++constCount};
    }
    if (varCount == 0 || !MayBuild)
        return nullptr;

    auto model = std::make_unique<FormulaSystem>();
    model->Real = Engine.Real;
    if (model->IsDouble()) {
        model->Numerals.reserve(static_cast<std::size_t>(varCount) + 1);
        model->Numerals.emplace_back();
    }
    model->VarCount = varCount;
    model->ConstCount = constCount;
    model->VarNames.reserve(static_cast<std::size_t>(varCount) + 1);
    model->VarNames.emplace_back("T");
    model->Formulas.reserve(static_cast<std::size_t>(varCount) + 1);
    model->Formulas.emplace_back(0);
    if (constCount > 0) {
        model->ConstNames.reserve(static_cast<std::size_t>(constCount) + 1);
        model->ConstNames.emplace_back();
    }
    for (int16_t i = 1; i <= symbols.Count(); ++i) {
        SymbolEntry& entry = symbols[i];
        if (!indexOf[i].IsVariable) {
            model->ConstNames.push_back(std::move(entry.Name));
            continue;
        }
        CodeList& code = *entry.Code;
        int16_t k = 0;
        for (const CodeItem& item : code) {
            ++k;
            if (item.Kind != 'v')
                continue;
            const ModelIndex target = indexOf[item.Index()];
            code.SetItemAt(k, CodeItem::MakeIndexed(target.IsVariable ? 'v' : 'c', target.Index));
        }
        model->VarNames.push_back(std::move(entry.Name));
        model->Formulas.push_back(std::move(code));
        if (model->IsDouble())
            model->Numerals.push_back(std::move(entry.Numerals));
    }
    // The formulas are complete: the engine's program is made from them now.
    model->SelectEngine(EngineAskedFor(Engine), Engine.Native);
    return model;
}

} // namespace

std::unique_ptr<FormulaSystem> ReadFormulaFile(std::istream& formulas, std::ostream& log,
                                               Diagnostics* sink, const EngineOptions& engine) {
    return FormulaFileReader(formulas, log, sink, engine).Read();
}

} // namespace zorv
