// Running the built game as a separate process from the desktop tests.
#pragma once

#include "support/RunBinary.hpp"

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace desktop_test {

using test_support::binary;
using test_support::quoted;

struct Run {
    int status = -1; // exit code, -1 when it did not exit normally
    std::string out; // standard output and error
};

/// Runs `command` through the shell, collecting what it prints.
inline Run run(const std::string& command) {
    Run r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        return r;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
        r.out.append(buf, n);
    }
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

/// A fresh folder, removed at the end.
class Folder : public test_support::TempFolder {
public:
    Folder() : TempFolder("trelvask-desktop") {}
};

/// An X server of the test's own, so that no other test's window stands under the pointer or takes
/// the focus (a window out of focus is a game in the background).
class OwnDisplay {
public:
    OwnDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char buf[32] = {};
        std::size_t n = 0;
        while (n < sizeof buf - 1 && ::read(fds[0], buf + n, 1) == 1 && buf[n] != '\n') {
            ++n;
        }
        ::close(fds[0]);
        if (n > 0) {
            m_name.assign(1, ':'); // appended, not ":" + string: GCC 12 warns falsely on that (-Wrestrict)
            m_name.append(buf, n);
        }
    }
    ~OwnDisplay() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;
    /// ":N", or empty when no server could start.
    [[nodiscard]] const std::string& name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

} // namespace desktop_test
