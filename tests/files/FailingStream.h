#pragma once
// A stream over a text whose reading fails after its first FailAt characters, the way a file
// buffer fails on an input/output error: its underflow throws. The text is handed out a few
// characters at a time, so a failure can fall inside a line as well as between lines.

#include <algorithm>
#include <cstddef>
#include <ios>
#include <istream>
#include <new>
#include <streambuf>
#include <string>

namespace zorv::test {

enum class ReadFault { InputOutput, Memory };

class FailingBuffer : public std::streambuf {
public:
    FailingBuffer(std::string text, std::size_t failAt, ReadFault fault)
        : Text(std::move(text)), FailAt(failAt), Fault(fault) {}

protected:
    int_type underflow() override {
        if (gptr() != egptr())
            return traits_type::to_int_type(*gptr());
        if (Next >= FailAt) {
            if (Fault == ReadFault::Memory)
                throw std::bad_alloc();
            throw std::ios_base::failure("error reading the file");
        }
        if (Next >= Text.size())
            return traits_type::eof();
        const std::size_t end = std::min({Next + Chunk, FailAt, Text.size()});
        char* begin = Text.data() + Next;
        setg(begin, begin, Text.data() + end);
        Next = end;
        return traits_type::to_int_type(*gptr());
    }

private:
    static constexpr std::size_t Chunk = 5;
    std::string Text;
    std::size_t FailAt;
    ReadFault Fault;
    std::size_t Next = 0;
};

class FailingStream : public std::istream {
public:
    FailingStream(std::string text, std::size_t failAt, ReadFault fault = ReadFault::InputOutput)
        : std::istream(nullptr), Buffer(std::move(text), failAt, fault) {
        rdbuf(&Buffer);
    }

private:
    FailingBuffer Buffer;
};

} // namespace zorv::test
