// The runner's script: one command a line, checked whole before anything runs.
#pragma once

#include "core/Clock.hpp"
#include "core/Math.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class Op {
    Wait,
    Frames,
    Tap,
    Down,
    Move,
    Up,
    Drag,
    KeyBack,
    Background,
    Foreground,
    Dump,
    Screenshot,
    Quit
};

struct Command {
    Op op = Op::Quit;
    int line = 0;
    int frames = 0; ///< wait (round(seconds x 60)) and frames
    eng::Vec2 at;   ///< tap, down, move, up; drag's start
    eng::Vec2 to;   ///< drag's end
    int id = 0;     ///< touch id of down, move, up
    int steps = 0;  ///< drag
    std::string file;
};

/// Longest wait or frame count accepted: one day of frames.
inline constexpr long long kMaxFrames = 24LL * 3600 * eng::kFramesPerSecond;

/// Parses a whole script. False with "file:line: message" on the first bad line; `out` then holds
/// nothing useful.
[[nodiscard]] bool parseScript(std::string_view text, const std::string& fileName, std::vector<Command>& out,
                               std::string& error);

/// Reads `path` ("-": standard input) and parses it.
[[nodiscard]] bool loadScript(const std::string& path, std::vector<Command>& out, std::string& error);

} // namespace app
