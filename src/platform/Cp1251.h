#pragma once
// Windows-1251, the code page of every text the program reads, writes and stores, and its
// conversion to and from Unicode at the point where Qt shows or takes a text. Texts kept in the
// source as UTF-8 are converted by the core's Utf8ToCp1251, declared here for the platform's
// users.

#include "files/Cp1251.h"

#include <QString>

#include <string>
#include <string_view>

namespace zorv {

QString Cp1251ToUnicode(std::string_view bytes);
// The same into text, whose room is kept from call to call.
void Cp1251ToUnicode(std::string_view bytes, QString& text);

// Characters the code page lacks become '?'.
std::string UnicodeToCp1251(const QString& text);

} // namespace zorv
