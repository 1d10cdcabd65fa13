// What the tests that run the built trelvask binary share: its path, shell quoting, a scratch folder.
#pragma once

#include "support/TempFolder.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

/// The game binary of this build.
inline std::string binary() {
    return std::string(TRELVASK_BINARY_DIR) + "/app/trelvask";
}

/// `s` as one shell word.
inline std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

/// The whole content of a file; empty when it cannot be read.
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace test_support
