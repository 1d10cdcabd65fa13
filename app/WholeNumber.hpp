// A whole number read strictly, for the command-line flags and the script commands alike.
#pragma once

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace app {

/// `text` as a decimal whole number from `lo` to `hi`: no '+', no whitespace of any kind before it
/// (strtoll would skip tabs and newlines), nothing after it.
[[nodiscard]] inline bool parseWhole(const std::string& text, long long lo, long long hi, long long& out) {
    if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || v < lo || v > hi) {
        return false;
    }
    out = v;
    return true;
}

} // namespace app
