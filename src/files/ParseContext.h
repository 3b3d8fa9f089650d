#pragma once
// The one context of a formula file reading, shared by the lexer, the expression compiler and
// the formula file parser.

#include "files/Identifier.h"
#include "files/LineSource.h"
#include "files/ParseLog.h"
#include "files/SymbolTable.h"
#include "model/CodeList.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace zorv {

// Bracket levels one formula may nest: every level is one call of the compiler.
inline constexpr int MaxNestingDepth = 100;

class ParseContext {
public:
    ParseContext(std::istream& formulas, std::ostream& log) : Lines(formulas), Log(log) {}

    // Reads the next line into line, trimmed and echoed; false, and line unchanged, at the end
    // of the file and when the read failed, which ends the log.
    bool ReadLine(std::string& line) {
        if (!Lines.Next(RawLine)) {
            if (Lines.Failed())
                Log.End();
            return false;
        }
        // A file of more than 2^31 lines wraps the count around instead of overflowing it.
        LineNumber = static_cast<int32_t>(static_cast<uint32_t>(LineNumber) + 1u);
        line.assign(TrimControls(RawLine));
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

    LineSource Lines;
    ParseLog Log;
    int32_t LineNumber = 0;
    SymbolTable Symbols;
    int16_t ErrorCount = 0;
    // Bracket levels the compiler is in now.
    int NestingDepth = 0;
    // The end of the file inside a formula is reported once per file.
    bool EndOfFileReported = false;
    // Operand lists the compiler is done with, kept for the next operands: a new list is a
    // block of 1000 items, too dear to make for every number and name.
    std::vector<CodeList> SpareLists;

private:
    std::string RawLine; // kept, so that reading a line seldom allocates
};

} // namespace zorv
