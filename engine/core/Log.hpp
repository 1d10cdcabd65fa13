// printf-style debug log: captured by tests and by the trace, quiet on the desktop unless asked for.
#pragma once

#include <string>
#include <vector>

namespace eng::log {

/// Every line reaches captures and the trace alike, whatever its priority. Verbose, Debug and
/// Info reach stderr only with the echo on (desktop `--verbose`); Warn and Error always do, since
/// a player running from a terminal should see what went wrong.
enum class Priority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

/// One formatted line (no trailing newline needed), at Debug priority. Formats into a fixed
/// buffer, so a screen may log every frame without allocating; while nothing listens (no
/// capture, no trace, no echo) the line is not even formatted.
void write(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/// Android-style line with a priority and a tag ("main"), shown on stderr as "[tag] line".
void writeTagged(Priority prio, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

/// Echo every line to stderr (desktop `--verbose`).
void setEcho(bool on);
[[nodiscard]] bool echo();

/// Collects every line written while it lives (tests). Captures nest.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    [[nodiscard]] const std::vector<std::string>& lines() const { return m_lines; }
    [[nodiscard]] bool contains(const std::string& line) const;
    [[nodiscard]] int count(const std::string& line) const;
    /// Lines that contain `part` anywhere.
    [[nodiscard]] int countContaining(const std::string& part) const;
    void clear() { m_lines.clear(); }

private:
    friend void deliver(const char* line, const char* tag);
    std::vector<std::string> m_lines;
    std::vector<std::string> m_tags;
    Capture* m_prev = nullptr;
};

/// Internal: hands a formatted line to captures, the trace and the echo.
void deliver(const char* line, const char* tag);

} // namespace eng::log
