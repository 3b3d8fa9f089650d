#pragma once
// Opening the files a load reads and writes, with the system's reason when it refuses, so that
// every command can tell the user which file failed and why.

#include "files/WholeFile.h"

#include <QString>

#include <fstream>

namespace zorv {

// The parse log, created anew in the current directory for every formula file read.
inline constexpr const char* ParseLogName = "parse.log";

// False with the reason when the file cannot be opened.
bool OpenForReading(std::ifstream& file, const QString& name, QString& reason);
// False with the reason when the file cannot be written; it replaces an existing one whole
// once committed.
bool CreateForWriting(WholeFile& file, const QString& name, QString& reason);

// Both names lead to one file (the same device and inode, whatever the names say).
bool IsSameFile(const QString& first, const QString& second);

// The texts of the message boxes about such failures.
QString CannotOpenText(const QString& name, const QString& reason);
QString CannotCreateText(const QString& name, const QString& reason);
QString CannotReadText(const QString& name);
QString CannotWriteText(const QString& name);

} // namespace zorv
