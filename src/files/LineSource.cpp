#include "files/LineSource.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>

namespace zorv {

namespace {

using Traits = std::char_traits<char>;

} // namespace

std::string_view LineAsRead(std::string_view line) {
    return line.substr(0, MaxLineLength);
}

bool LineIsCut(std::string_view line) {
    return line.size() > MaxLineLength;
}

void LineSource::Fail() {
    Stream.setstate(std::ios::badbit);
}

bool LineSource::AtEnd() {
    if (Stream.rdstate() != std::ios::goodbit)
        return true;
    std::streambuf* buffer = Stream.rdbuf();
    if (buffer == nullptr) {
        Fail();
        return true;
    }
    try {
        if (Traits::eq_int_type(buffer->sgetc(), Traits::eof())) {
            Stream.setstate(std::ios::eofbit);
            return true;
        }
    } catch (...) {
        Fail();
        return true;
    }
    return false;
}

bool LineSource::Next(std::string& line) {
    if (AtEnd())
        return false;
    try {
        return ReadLine(line);
    } catch (const std::bad_alloc&) {
        // errno tells the caller why, as the failed read(2) of a file buffer does.
        errno = ENOMEM;
        Fail();
        return false;
    } catch (...) {
        Fail();
        return false;
    }
}

// One character beyond the limit is kept, so that a CR right before the LF of a line of 256
// characters can still be told from the 256th character of a longer line; the rest of a long
// line is passed over unstored.
bool LineSource::ReadLine(std::string& line) {
    std::streambuf& buffer = *Stream.rdbuf();
    std::array<char, MaxLineLength + 1> kept;
    std::size_t stored = 0;
    bool cut = false;
    for (;;) {
        const Traits::int_type c = buffer.sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            Stream.setstate(std::ios::eofbit);
            break;
        }
        if (c == '\n') {
            if (stored > 0 && kept[stored - 1] == '\r')
                --stored;
            break;
        }
        if (stored == kept.size()) {
            cut = true;
            if (!PassOverRest(stored + 1))
                return false;
            break;
        }
        kept[stored++] = Traits::to_char_type(c);
    }
    const std::string_view read(kept.data(), stored);
    LastCut = cut || LineIsCut(read);
    line.assign(LineAsRead(read));
    return true;
}

// In bulk, up to and with the line's LF: a line of any length is passed over as fast as the
// buffer can search it. A line that runs past the limit fails the read.
bool LineSource::PassOverRest(std::uintmax_t read) {
    const auto room = static_cast<std::streamsize>(MaxLinePassedOver - read);
    Stream.ignore(room, Traits::to_int_type('\n'));
    if (Stream.bad())
        return false;
    if (Stream.eof() || Stream.gcount() < room)
        return true;
    errno = EFBIG;
    Fail();
    return false;
}

} // namespace zorv
