#pragma once
// Opening the files a load reads and writes, with the system's reason when it refuses, so that
// every command can tell the user which file failed and why.

#include "files/WholeFile.h"

#include <QImage>
#include <QString>

#include <fstream>
#include <optional>
#include <string>

namespace zorv {

// The parse log, created anew in the current directory for every formula file read.
inline constexpr const char* ParseLogName = "parse.log";

// False with the reason when the file cannot be opened.
bool OpenForReading(std::ifstream& file, const QString& name, QString& reason);
// False with the reason when the file cannot be written; it replaces an existing one whole
// once committed.
bool CreateForWriting(WholeFile& file, const QString& name, QString& reason);

// The text as the whole file, replacing an existing one only once all of it is written: the
// text of the box that tells why it could not be, or nothing.
std::optional<QString> SaveWholeFile(const QString& name, const std::string& text);

// The picture as a PNG file, replacing an existing one only once all of it is written.
std::optional<QString> SaveWholePng(const QString& name, const QImage& picture);

// Both names lead to one file (the same device and inode, whatever the names say).
bool IsSameFile(const QString& first, const QString& second);

// The texts of the message boxes about such failures.
QString CannotOpenText(const QString& name, const QString& reason);
QString CannotCreateText(const QString& name, const QString& reason);
QString CannotReadText(const QString& name);
QString CannotWriteText(const QString& name);

} // namespace zorv
