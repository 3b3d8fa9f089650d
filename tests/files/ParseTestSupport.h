#pragma once
// Helpers shared by the tests of the formula file readers.

#include "files/Cp1251.h"
#include "model/CodeItem.h"
#include "model/CodeList.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::test {

// Expected log text is written in UTF-8 and compared as the Windows-1251 bytes of the log.
inline std::string Cp(std::string_view utf8) {
    return Utf8ToCp1251(utf8);
}

// A marker line: position + 3 blanks, then the message.
inline std::string Marker(int position, std::string_view utf8) {
    return std::string(static_cast<std::size_t>(position + 3), ' ') + Cp(utf8) + "\n";
}

inline CodeItem R(float value) {
    return CodeItem::MakeReal(value);
}
inline CodeItem V(int16_t index) {
    return CodeItem::MakeIndexed('v', index);
}
inline CodeItem C(int16_t index) {
    return CodeItem::MakeIndexed('c', index);
}
inline CodeItem T() {
    return CodeItem::MakeTime();
}
inline CodeItem F(int16_t function) {
    return CodeItem::MakeIndexed('f', function, 1);
}
inline CodeItem Op(char op) {
    return CodeItem::MakeOperator(op, 2);
}
inline CodeItem Neg() {
    return CodeItem::MakeOperator('-', 1);
}

inline std::vector<CodeItem> ItemsOf(const CodeList& list) {
    return std::vector<CodeItem>(list.begin(), list.end());
}

} // namespace zorv::test

namespace zorv {

// Readable items in failure messages: (arity,kind,payload).
inline void PrintTo(const CodeItem& item, std::ostream* out) {
    *out << "(" << item.Arity << ",'" << item.Kind << "',";
    switch (item.Kind) {
    case 'r':
        *out << item.Real();
        break;
    case 'o':
        *out << "'" << item.Operator() << "'";
        break;
    case 't':
        break;
    default:
        *out << item.Index();
    }
    *out << ")";
}

} // namespace zorv
