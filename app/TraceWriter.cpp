// The JSON-lines trace output of the runner.
#include "TraceWriter.h"

#include "core/Trace.hpp"

#include <cerrno>
#include <cstring>

namespace app {

TraceWriter::~TraceWriter() {
    close();
}

bool TraceWriter::open(const std::string& path, std::string& error) {
    close();
    if (path == "-") {
        m_out = stdout;
        m_owned = false;
        return true;
    }
    m_out = std::fopen(path.c_str(), "wb");
    if (!m_out) {
        error = path + ": cannot write the trace: " + std::strerror(errno);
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
    if (m_owned && std::fclose(m_out) != 0) {
        m_failed = true;
    }
    m_out = nullptr;
    m_owned = false;
    return !m_failed;
}

} // namespace app
