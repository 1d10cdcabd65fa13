// The debug log and its listeners.
#include "core/Log.hpp"

#include "core/Trace.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace eng::log {

namespace {
// Formats log lines and hands each one to the live captures, the active trace and, with the echo
// on, stderr. write and writeTagged first ask whether anyone is listening, then format into a
// per-thread buffer and call deliver. The captures form a linked stack whose top is g_capture.
bool g_echo = false;
Capture* g_capture = nullptr;
// Longer lines are cut to 2047 characters plus the terminator.
thread_local char g_buffer[2048];
} // namespace

void setEcho(bool on) {
    g_echo = on;
}
bool echo() {
    return g_echo;
}

// Pushes itself on the stack; the destructor restores m_prev, so captures must be destroyed in
// reverse order of creation.
Capture::Capture() : m_prev(g_capture) {
    g_capture = this;
}
Capture::~Capture() {
    g_capture = m_prev;
}

bool Capture::contains(const std::string& line) const {
    return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
}
int Capture::count(const std::string& line) const {
    return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
}
int Capture::countContaining(const std::string& part) const {
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(), [&](const std::string& l) {
        return l.find(part) != std::string::npos;
    }));
}

namespace {
void toStderr(const char* line, const char* tag) {
    if (tag) {
        std::fprintf(stderr, "[%s] %s\n", tag, line);
    } else {
        std::fprintf(stderr, "%s\n", line);
    }
}
} // namespace

void deliver(const char* line, const char* tag) {
    // Walks the whole stack, so an outer capture also gets the lines written while an inner one
    // lives.
    for (Capture* c = g_capture; c; c = c->m_prev) {
        c->m_lines.emplace_back(line);
        c->m_tags.emplace_back(tag ? tag : "");
    }
    trace::logLine(line);
    if (g_echo) {
        toStderr(line, tag);
    }
}

namespace {
// Screens log every frame: with no one to read the line it is not even formatted.
bool heard() {
    return g_capture || g_echo || Trace::active();
}
} // namespace

void write(const char* fmt, ...) {
    if (!heard()) {
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(g_buffer, sizeof g_buffer, fmt, ap);
    va_end(ap);
    deliver(g_buffer, nullptr);
}

void writeTagged(Priority prio, const char* tag, const char* fmt, ...) {
    // Warn and Error are formatted even when nobody listens, because they must still reach stderr.
    const bool loud = prio >= Priority::Warn;
    if (!heard() && !loud) {
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(g_buffer, sizeof g_buffer, fmt, ap);
    va_end(ap);
    deliver(g_buffer, tag);
    if (loud && !g_echo) { // the echo printed it already
        toStderr(g_buffer, tag);
    }
}

} // namespace eng::log
