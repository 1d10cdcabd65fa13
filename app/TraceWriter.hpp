// Streams the trace as JSON lines to a file or standard output.
#pragma once

#include <cstdio>
#include <string>

namespace eng {
class Trace;
}

namespace app {

class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    /// "-" is standard output, kept for the trace alone: until close() whatever else the process
    /// writes there goes to standard error. False with a message when the file cannot be created.
    [[nodiscard]] bool open(const std::string& path, std::string* error);
    /// Every record of `trace` from now on becomes one line; the trace keeps nothing in memory.
    void attach(eng::Trace& trace);
    /// Flushes; closes a file. False when a write failed on the way.
    bool close();
    [[nodiscard]] long long lines() const { return m_lines; }

private:
    std::FILE* m_out = nullptr;
    bool m_owned = false;
    bool m_standardOutput = false;
    bool m_failed = false;
    long long m_lines = 0;
    std::string m_line;
};

} // namespace app
