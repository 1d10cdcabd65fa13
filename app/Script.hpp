// The runner's script: one command a line, checked whole before anything runs.
#pragma once

#include "core/Clock.hpp"
#include "core/Math.hpp"

#include <cstddef>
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

/// What a point's x is measured from: the layout, as everywhere, or a window edge (`left+N`,
/// `right-N`), for the controls that keep to that edge under --fit keep.
enum class XFrom { Layout, LeftEdge, RightEdge };

struct Command {
    Op op = Op::Quit;
    int line = 0;
    int frames = 0; ///< wait (round(seconds x 60)) and frames
    eng::Vec2 at;   ///< tap, down, move, up; drag's start
    eng::Vec2 to;   ///< drag's end
    XFrom atFrom = XFrom::Layout;
    XFrom toFrom = XFrom::Layout;
    int id = 0;    ///< touch id of down, move, up
    int steps = 0; ///< drag
    std::string file;
};

/// Longest wait or frame count accepted: one day of frames.
inline constexpr long long kMaxFrames = 24LL * 3600 * eng::kFramesPerSecond;
/// Longest script and longest line accepted (a recorded play of all four levels is about 100 KB).
inline constexpr std::size_t kMaxScriptBytes = 8u << 20;
inline constexpr std::size_t kMaxLineBytes = 4096;

/// Parses a whole script. False with "file:line: message" on the first bad line (a line over
/// kMaxLineBytes included, in `error` when given); `out` then holds nothing useful.
[[nodiscard]] bool parseScript(std::string_view text, const std::string& fileName, std::vector<Command>& out,
                               std::string* error);

/// Reads `path` ("-": standard input) and parses it. A folder, a script over kMaxScriptBytes or a
/// line over kMaxLineBytes is refused ("file:line: ..." for the limits) without reading further.
[[nodiscard]] bool loadScript(const std::string& path, std::vector<Command>& out, std::string* error);

} // namespace app
