#pragma once
// Figures of the system the program runs on, read when asked (for the about box): the
// operating system, the free memory and two free-resource percentages. Every figure is read
// from the running system; one that cannot be read is missing rather than made up.

#include <QString>

#include <optional>
#include <string_view>

namespace zorv {

struct MemoryInfo {
    long long TotalBytes = 0;
    long long AvailableBytes = 0; // MemAvailable, or MemFree on kernels without it
};

struct SystemFigures {
    QString SystemName; // kernel name and release, "Linux 6.1.0-18-amd64"
    std::optional<long long> FreeMemoryBytes;
    std::optional<int> FreeMemoryPercent;
    // The file descriptors this process may still open, in percent of its limit: the nearest
    // thing to the free handles of a resource heap.
    std::optional<int> FreeHandlesPercent;
};

SystemFigures ReadSystemFigures();

// The contents of /proc/meminfo; nothing when it names no total or no free memory.
std::optional<MemoryInfo> ParseMemInfo(std::string_view text);

// The part of limit that used leaves free, in whole percent rounded down, 0..100.
int FreePercent(long long used, long long limit);

} // namespace zorv
