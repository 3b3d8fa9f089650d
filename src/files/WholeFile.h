#pragma once
// A file replaced whole or not at all: what is written goes to a temporary file in the same
// folder, which is renamed over the file only once every byte has been written and the file
// closed without error. A write that fails (a full disk) removes the temporary file and
// leaves the file as it was, byte for byte, or absent when it was absent.
//
// The new file gets the mode an existing file of that name has (as emptying it would keep
// it), or else the mode of a plain new file. A name that leads through symbolic links to a
// regular file replaces that file, the links staying; a name that is no regular file (a
// device, a pipe) is written in place, as there is nothing there to keep.

#include <fstream>
#include <string>
#include <string_view>

namespace zorv {

class WholeFile {
public:
    WholeFile() = default;
    ~WholeFile() { Discard(); }
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Ready for writing; false, with errno set, when the file could not be written (the
    // folder or the file refuses it).
    bool Open(const std::string& name);
    std::ostream& Stream() { return File; }
    // Puts what was written in place of the file; false, with errno set, when something could
    // not be written, the old file then left as it was.
    bool Commit();
    // Drops what was written; the file stays as it was.
    void Discard();

private:
    std::string Target;    // the file replaced, its links followed
    std::string Temporary; // empty when written in place
    std::ofstream File;
    bool Done = true;
};

// The file made of bytes, whole or not at all; false, with errno set, when it could not be.
bool WriteFileWhole(const std::string& name, std::string_view bytes);

} // namespace zorv
