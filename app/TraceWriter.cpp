// The JSON-lines trace output of the runner.
#include "TraceWriter.hpp"

#include "core/Trace.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace app {

TraceWriter::~TraceWriter() {
    close();
}

bool TraceWriter::open(const std::string& path, std::string* error) {
    close();
    if (path == "-") {
        // The trace keeps standard output for itself: it writes to a copy of it, and whatever else
        // writes there (the JVM's System.out, a library) goes to standard error instead, so no
        // other text can split a record.
        std::fflush(stdout);
        const int fd = ::dup(1);
        std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!out || ::dup2(2, 1) < 0) {
            if (error) {
                *error = std::string("cannot keep standard output for the trace: ") + std::strerror(errno);
            }
            if (out) {
                std::fclose(out);
            } else if (fd >= 0) {
                ::close(fd);
            }
            return false;
        }
        m_out = out;
        m_owned = true;
        m_standardOutput = true;
        return true;
    }
    m_out = std::fopen(path.c_str(), "wb");
    if (!m_out) {
        if (error) {
            *error = path + ": cannot write the trace: " + std::strerror(errno);
        }
        return false;
    }
    m_owned = true;
    return true;
}

void TraceWriter::attach(eng::Trace& trace) {
    trace.keep = false;
    trace.clear();
    trace.onRecord = [this](const eng::TraceRecord& r) {
        if (!m_out) {
            return;
        }
        m_line = eng::toJson(r);
        m_line += '\n';
        if (std::fwrite(m_line.data(), 1, m_line.size(), m_out) != m_line.size()) {
            m_failed = true;
        }
        ++m_lines;
    };
}

bool TraceWriter::close() {
    if (!m_out) {
        return !m_failed;
    }
    if (std::fflush(m_out) != 0) {
        m_failed = true;
    }
    if (m_standardOutput) {
        // Standard output is the trace's stream again.
        std::fflush(stdout);
        ::dup2(::fileno(m_out), 1);
        m_standardOutput = false;
    }
    if (m_owned && std::fclose(m_out) != 0) {
        m_failed = true;
    }
    m_out = nullptr;
    m_owned = false;
    return !m_failed;
}

} // namespace app
