// The run's own figures from the kernel: CPU time by clock_gettime, peak memory from /proc.
#include "RunStats.hpp"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace app {

double processCpuSeconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) {
        return 0;
    }
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The prefix is 6 characters long, hence the `+ 6`. `strtol` skips the blanks after it and
        // stops at the unit, so "VmHWM:   5120 kB" gives 5120.
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    // Reached when the line is absent and also when the file did not open, since `getline` then
    // fails at once.
    return 0;
}

bool writeRunStats(const std::string& file, const RunStats& s, std::string* error) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) {
        if (error) {
            *error = "cannot write " + file + ": " + std::strerror(errno);
        }
        return false;
    }
    std::fprintf(f,
                 "{\"last_frame\":%lld,\"drawn\":%s,\"frame\":\"%dx%d\",\"wall_s\":%.6f,\"cpu_s\":%.6f,"
                 "\"peak_rss_kb\":%ld}\n",
                 static_cast<long long>(s.lastFrame), s.drawn ? "true" : "false", s.width, s.height,
                 s.wallSeconds, s.cpuSeconds, s.peakResidentKb);
    // Output is buffered, so a full disk may show only when closing flushes it; the result
    // therefore decides whether the write succeeded.
    if (std::fclose(f) != 0) {
        if (error) {
            *error = "cannot write " + file;
        }
        return false;
    }
    return true;
}

} // namespace app
