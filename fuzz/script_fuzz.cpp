// Fuzzes the runner's script reader: any text is a list of sane commands (no line over the limit)
// or one "file:line: message".
#include "Script.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<app::Command> commands;
    std::string error;
    if (!app::parseScript(text, "fuzz.txt", commands, &error)) {
        if (error.rfind("fuzz.txt:", 0) != 0) {
            std::abort();
        }
        return 0;
    }
    // Accepted: no line is over the limit.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) {
            nl = text.size();
        }
        if (nl - at > app::kMaxLineBytes) {
            std::abort();
        }
        at = nl + 1;
    }
    for (const app::Command& c : commands) {
        // The runner hands these straight to the frame loop and the touch queue.
        if (c.frames < 0 || c.frames > app::kMaxFrames || c.steps < 0 || !std::isfinite(c.at.x) ||
            !std::isfinite(c.at.y) || !std::isfinite(c.to.x) || !std::isfinite(c.to.y)) {
            std::abort();
        }
    }
    return 0;
}
