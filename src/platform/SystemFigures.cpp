/*
 * Collects system figures from uname, /proc/meminfo and the process's descriptor folder.
 * ReadSystemFigures fills one structure from independent sources, so a failure in one leaves the
 * others' fields intact. Parsing and percentage arithmetic are separate from reading and need only
 * text and numbers.
 */
#include "platform/SystemFigures.h"

#include <QDir>

#include <sys/resource.h>
#include <sys/utsname.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace zorv {

namespace {

// The value in kB of the line "Name:   1234 kB", or nothing.
std::optional<long long> MemInfoField(std::string_view text, std::string_view name) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        // On a last line without a newline, end is text.size(), so at passes it and the loop
        // stops.
        at = end + 1;
        // The colon must follow the name directly, or "Mem" would match "MemTotal:". The length
        // test keeps that index in range.
        if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
            line[name.size()] != ':')
            continue;
        std::string_view rest = line.substr(name.size() + 1);
        // With nothing but blanks left, the search gives npos; min then empties rest and
        // from_chars reports an error.
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        long long kilobytes = 0;
        const auto [ptr, error] =
            std::from_chars(rest.data(), rest.data() + rest.size(), kilobytes);
        if (error != std::errc() || ptr == rest.data())
            return std::nullopt;
        return kilobytes;
    }
    return std::nullopt;
}

std::string ReadWholeFile(const char* name) {
    std::ifstream file(name);
    std::ostringstream text;
    // Copying to the end of the stream needs no file size, which /proc files report as zero.
    text << file.rdbuf();
    return text.str();
}

QString SystemName() {
    utsname names{};
    if (uname(&names) != 0)
        return {};
    return QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(names.sysname),
                                       QString::fromLocal8Bit(names.release));
}

std::optional<int> FreeHandlesPercent() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur == 0)
        return std::nullopt;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    if (!descriptors.exists())
        return std::nullopt;
    // Listing the folder opens one descriptor of its own.
    const auto open = static_cast<long long>(
        descriptors.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
    // With 65 entries and a limit of 1024, 64 count as open: 960 * 100 / 1024 gives 93.
    return FreePercent(std::max(open - 1, 0LL), static_cast<long long>(limit.rlim_cur));
}

} // namespace

std::optional<MemoryInfo> ParseMemInfo(std::string_view text) {
    const std::optional<long long> total = MemInfoField(text, "MemTotal");
    std::optional<long long> available = MemInfoField(text, "MemAvailable");
    if (!available)
        available = MemInfoField(text, "MemFree");
    if (!total || !available)
        return std::nullopt;
    return MemoryInfo{*total * 1024, *available * 1024};
}

int FreePercent(long long used, long long limit) {
    if (limit <= 0)
        return 0;
    // Clamping gives 0 when used exceeds limit, and 100 when used is negative.
    const long long free = std::clamp(limit - used, 0LL, limit);
    return static_cast<int>(free * 100 / limit);
}

SystemFigures ReadSystemFigures() {
    SystemFigures figures;
    figures.SystemName = SystemName();
    // An unreadable file gives empty text, so the parse fails and both memory fields stay unset.
    if (const std::optional<MemoryInfo> memory = ParseMemInfo(ReadWholeFile("/proc/meminfo"))) {
        figures.FreeMemoryBytes = memory->AvailableBytes;
        figures.FreeMemoryPercent =
            FreePercent(memory->TotalBytes - memory->AvailableBytes, memory->TotalBytes);
    }
    figures.FreeHandlesPercent = FreeHandlesPercent();
    return figures;
}

} // namespace zorv
