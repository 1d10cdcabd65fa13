// What a run cost the process itself, for the benchmarks: measured inside the game's own process,
// so no parent's memory is counted.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct RunStats {
    std::int64_t lastFrame = 0; ///< index of the last frame run (frames are counted from 0)
    bool drawn = false;
    int width = 0;
    int height = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;   ///< every thread of the process
    long peakResidentKb = 0; ///< VmHWM: the most this process's memory ever had resident
};

/// This process's CPU time so far (user and system, every thread).
[[nodiscard]] double processCpuSeconds();
/// VmHWM of /proc/self/status in kB, 0 where it cannot be read. Unlike getrusage's maxrss it
/// leaves out the memory of the process this one was forked from.
[[nodiscard]] long peakResidentKb();

/// One JSON object on one line; false with a message when the file cannot be written.
[[nodiscard]] bool writeRunStats(const std::string& file, const RunStats& stats, std::string* error);

} // namespace app
