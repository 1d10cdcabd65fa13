// Running the built game as a separate process from the desktop tests.
#pragma once

#include "support/RunBinary.hpp"

#include <cstdio>
#include <string>
#include <sys/wait.h>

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

} // namespace desktop_test
