#pragma once
// The one context of a formula file reading, shared by the lexer, the expression compiler and
// the formula file parser.

#include "files/Diagnostics.h"
#include "files/Identifier.h"
#include "files/LineSource.h"
#include "files/ParseLog.h"
#include "files/SymbolTable.h"
#include "files/TextEncoding.h"
#include "model/CodeList.h"
#include "model/Precision.h"

#include <cstdint>
#include <deque>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace zorv {

// Bracket levels one formula may nest: every level is one call of the compiler.
inline constexpr int MaxNestingDepth = 100;

// The working storage of one bracket level of the compiler: the lists its operands are made
// in, the operands in order (as indices into the lists) and the operators.
struct LevelStacks {
    std::vector<CodeList> Lists;
    std::vector<int16_t> Operands;
    std::vector<char> Operators;
};

class ParseContext {
public:
    // With a sink, findings about the file go there besides the log.
    ParseContext(std::istream& formulas, std::ostream& log, Diagnostics* sink = nullptr)
        : Lines(formulas), Log(log, sink), Sink(sink) {}

    // Reads the next line into line, trimmed and echoed; false, and line unchanged, at the end
    // of the file and when the read failed, which ends the log. A byte order mark that starts
    // the file is no part of its first line.
    bool ReadLine(std::string& line) {
        if (!Lines.Next(RawLine)) {
            if (Lines.Failed())
                Log.End();
            return false;
        }
        // A file of more than 2^31 lines wraps the count around instead of overflowing it.
        LineNumber = static_cast<int32_t>(static_cast<uint32_t>(LineNumber) + 1u);
        if (LineNumber == 1 && StripByteOrderMark(RawLine) && Sink != nullptr)
            ReportByteOrderMark(*Sink);
        if (Sink != nullptr)
            ReportLineText(RawLine, LineNumber, Lines.LastLineCut(), *Sink);
        const std::string_view trimmed = TrimControls(RawLine);
        LineIndent = static_cast<int>(trimmed.data() - RawLine.data());
        line.assign(trimmed);
        Log.SetLineIndent(LineIndent);
        Log.EchoLine(LineNumber, line);
        return true;
    }
    bool AtEnd() {
        const bool atEnd = Lines.AtEnd();
        if (Lines.Failed())
            Log.End();
        return atEnd;
    }
    bool ReadFailed() const { return Lines.Failed(); }

    // The place of a position (1-based) in the current line, as the file holds the line.
    SourcePoint Here(int position) const { return {LineNumber, position + LineIndent}; }
    void Warn(SourcePoint where, std::string text) {
        if (Sink != nullptr)
            Sink->Add(FindingKind::Warning, where, std::move(text));
    }
    // Appends to the symbol table and, for the findings, remembers where the name first
    // stood; 0 when the table is full.
    int16_t AppendSymbol(std::string_view name, bool hasFormula, SourcePoint where) {
        const int16_t number = Symbols.Append(name, hasFormula);
        if (number != 0 && Sink != nullptr)
            FirstUse.push_back(where);
        return number;
    }

    LineSource Lines;
    ParseLog Log;
    int32_t LineNumber = 0;
    SymbolTable Symbols;
    int16_t ErrorCount = 0;
    // Bracket levels the compiler is in now.
    int NestingDepth = 0;
    // The end of the file inside a formula is reported once per file.
    bool EndOfFileReported = false;
    // The numerals of the formula being compiled, in double, in the order of their real
    // items (the compiler keeps operands in their order): a double-precision model's table.
    std::vector<double> Numerals;
    // The precision of the model read: the findings name a numeral's value in it.
    Precision Real = Precision::Single;
    // A list of the full capacity, empty: a spare one when there is one, since a new list is a
    // block of 1000 items, too dear to make for every number and name.
    CodeList NewList() {
        if (SpareLists.empty())
            return CodeList();
        CodeList list = std::move(SpareLists.back());
        SpareLists.pop_back();
        list.Clear();
        return list;
    }
    // The empty stacks for a bracket level that begins now, until EndLevel; each level keeps
    // its stacks from formula to formula, so that compiling seldom allocates.
    LevelStacks& BeginLevel() {
        if (OpenLevels == Levels.size())
            Levels.emplace_back();
        return Levels[OpenLevels++];
    }
    // Ends the level that began last; its stacks must have been emptied.
    void EndLevel() { --OpenLevels; }
    // Keeps a list the compiler or the parser is done with for the next NewList; only lists of
    // the full capacity are kept, and a list handed on has no slots left.
    void DiscardList(CodeList& list) {
        if (list.HasSlots() && list.Capacity() == CodeList::DefaultCapacity)
            SpareLists.push_back(std::move(list));
    }
    Diagnostics* Sink;
    // Where each symbol first stood, by its number - 1; kept only with a sink.
    std::vector<SourcePoint> FirstUse;

private:
    std::vector<CodeList> SpareLists;
    std::deque<LevelStacks> Levels; // a deque, so that open levels stay where they are
    std::size_t OpenLevels = 0;
    std::string RawLine; // kept, so that reading a line seldom allocates
    int LineIndent = 0;  // characters trimmed off the start of the current line
};

} // namespace zorv
