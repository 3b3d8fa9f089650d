/*
 * Formats version numbers and holds one text for the whole process, empty until SetVersionString
 * is called; both cut at MaxVersionLength.
 */
#include "views/VersionString.h"

#include <algorithm>
#include <cstdio>

namespace zorv {

namespace {

std::string& CurrentVersion() {
    static std::string version;
    return version;
}

} // namespace

std::string MakeVersionString(int major, int minor) {
    char text[64];
    std::snprintf(text, sizeof text, "%d.%02d", major, minor);
    return std::string(text).substr(0, MaxVersionLength);
}

const std::string& VersionString() {
    return CurrentVersion();
}

void SetVersionString(std::string version) {
    // The smaller size keeps resize from padding a short text with null characters.
    version.resize(std::min(version.size(), MaxVersionLength));
    CurrentVersion() = std::move(version);
}

} // namespace zorv
