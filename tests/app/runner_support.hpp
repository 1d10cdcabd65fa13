// Runs the built trelvask binary and reads its JSON lines (the runner tests' helpers).
#pragma once

#include "support/RunBinary.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace runner_test {

using test_support::binary;
using test_support::quoted;
using test_support::slurp;

inline std::string scripts() {
    return std::string(TRELVASK_SOURCE_DIR) + "/tests/app/scripts";
}

class Folder : public test_support::TempFolder {
public:
    Folder() : TempFolder("trelvask-runner") {}
};

struct Run {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines; ///< trace lines (standard output unless --trace names a file)
};

/// Runs the binary with `args` (standard input from /dev/null) in `folder`.
inline Run run(const Folder& folder, const std::vector<std::string>& args) {
    std::string cmd = quoted(binary());
    for (const std::string& a : args) {
        // Two appends, not " " + quoted(a): g++ 12 warns falsely (-Wrestrict) on that when optimising.
        cmd += ' ';
        cmd += quoted(a);
    }
    cmd += " </dev/null >" + quoted(folder / "stdout.txt") + " 2>" + quoted(folder / "stderr.txt");
    Run r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(folder / "stdout.txt");
    r.err = slurp(folder / "stderr.txt");
    std::istringstream ss(r.out);
    for (std::string line; std::getline(ss, line);) {
        if (!line.empty()) {
            r.lines.push_back(line);
        }
    }
    return r;
}

/// The raw text of a field of a one-line JSON object: a string without its quotes, a number,
/// true/false, or an array/object as written. Empty when absent. Enough for the runner's lines,
/// whose strings hold no escaped quotes in the fields read here.
inline std::string field(const std::string& line, const std::string& key) {
    const std::string k = "\"" + key + "\":";
    const std::size_t at = line.find(k);
    if (at == std::string::npos) {
        return {};
    }
    std::size_t i = at + k.size();
    if (line[i] == '"') {
        const std::size_t end = line.find('"', i + 1);
        return line.substr(i + 1, end - i - 1);
    }
    if (line[i] == '[' || line[i] == '{') {
        int depth = 0;
        std::size_t j = i;
        for (; j < line.size(); ++j) {
            if (line[j] == '[' || line[j] == '{') {
                ++depth;
            } else if (line[j] == ']' || line[j] == '}') {
                if (--depth == 0) {
                    break;
                }
            }
        }
        return line.substr(i, j - i + 1);
    }
    std::size_t j = i;
    while (j < line.size() && line[j] != ',' && line[j] != '}') {
        ++j;
    }
    return line.substr(i, j - i);
}

inline double number(const std::string& line, const std::string& key) {
    return std::strtod(field(line, key).c_str(), nullptr);
}

/// Lines whose "ev" is `ev`.
inline std::vector<std::string> events(const Run& r, const std::string& ev) {
    std::vector<std::string> out;
    for (const std::string& l : r.lines) {
        if (field(l, "ev") == ev) {
            out.push_back(l);
        }
    }
    return out;
}

/// The objects of a tree record's "nodes" array, one string each.
inline std::vector<std::string> nodes(const std::string& treeLine) {
    const std::string arr = field(treeLine, "nodes");
    std::vector<std::string> out;
    int depth = 0;
    std::size_t start = 0;
    bool inString = false;
    for (std::size_t i = 0; i < arr.size(); ++i) {
        const char c = arr[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{') {
            if (depth++ == 0) {
                start = i;
            }
        } else if (c == '}') {
            if (--depth == 0) {
                out.push_back(arr.substr(start, i - start + 1));
            }
        }
    }
    return out;
}

} // namespace runner_test
