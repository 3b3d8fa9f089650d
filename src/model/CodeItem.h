#pragma once
// One item of compiled code in postfix order: an operand, an operator or a function call.

#include <cstdint>
#include <cstring>

namespace zorv {

struct CodeItem {
    // Operands taken from the evaluation stack: 0 operands, 1 functions and signs, 2 operators.
    int16_t Arity = 0;
    // 'r' real, 'c' named constant, 'v' state variable, 't' step, 'o' operator, 'f' function.
    char Kind = 'r';
    // Read as a float ('r'), an int16 index ('c', 'v', 'f') or a character ('o').
    unsigned char Payload[4] = {0, 0, 0, 0};

    float Real() const {
        float value;
        std::memcpy(&value, Payload, sizeof value);
        return value;
    }
    int16_t Index() const {
        int16_t value;
        std::memcpy(&value, Payload, sizeof value);
        return value;
    }
    char Operator() const { return static_cast<char>(Payload[0]); }

    void SetReal(float value) {
        std::memset(Payload, 0, sizeof Payload);
        std::memcpy(Payload, &value, sizeof value);
    }
    void SetIndex(int16_t value) {
        std::memset(Payload, 0, sizeof Payload);
        std::memcpy(Payload, &value, sizeof value);
    }
    void SetOperator(char op) {
        std::memset(Payload, 0, sizeof Payload);
        Payload[0] = static_cast<unsigned char>(op);
    }

    static CodeItem MakeReal(float value) {
        CodeItem item{0, 'r'};
        item.SetReal(value);
        return item;
    }
    static CodeItem MakeIndexed(char kind, int16_t index, int16_t arity = 0) {
        CodeItem item{arity, kind};
        item.SetIndex(index);
        return item;
    }
    static CodeItem MakeOperator(char op, int16_t arity) {
        CodeItem item{arity, 'o'};
        item.SetOperator(op);
        return item;
    }
    static CodeItem MakeTime() { return CodeItem{0, 't'}; }
};

inline bool operator==(const CodeItem& a, const CodeItem& b) {
    return a.Arity == b.Arity && a.Kind == b.Kind &&
           std::memcmp(a.Payload, b.Payload, sizeof a.Payload) == 0;
}

static_assert(sizeof(CodeItem) == 8);

} // namespace zorv
