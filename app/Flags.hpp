// The runner's command-line flags: one table from which parsing and --help both come.
#pragma once

#include "core/Math.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace app {

/// What draws the frames: the default is the GPU in the window, software headless.
enum class RendererChoice { Default, Software, Gles };

struct Options {
    bool headless = false;
    RendererChoice renderer = RendererChoice::Default;
    eng::Size frame{1024, 768};
    /// --fit keep: the 1024 x 768 layout at one uniform scale, centred, backgrounds to the edges.
    bool keepProportions = false;
    std::string dataDir;
    std::string language;
    bool hasSeed = false;
    std::uint32_t seed = 0;
    std::string scriptFile;
    std::string traceFile = "-";
    /// --trace was given (the monkey writes no trace unless asked).
    bool traceGiven = false;
    /// --monkey: random events to play instead of a script (0: none).
    long long monkeyEvents = 0;
    std::string javaClassPath;
    std::string assets;
    bool verbose = false;
    /// --draw: every frame drawn as the window draws it (by the renderer --renderer names).
    bool draw = false;
    /// --stats: where the run's own figures go at its end (empty: nowhere).
    std::string statsFile;
    bool help = false;
    /// --catalogue: print the game's levels, languages and screens as JSON, then leave.
    bool catalogue = false;
    /// The first flag given that only a --headless run takes (null: none).
    const char* headlessOnlyFlag = nullptr;
};

/// One flag: its name, the name of its value (null for a switch), one line of help, and how it
/// fills the options (false with `error` set when the value is unusable).
struct Flag {
    const char* name;
    const char* value;
    const char* help;
    bool (*apply)(Options& options, const std::string& value, std::string* error);
    /// Only a --headless run takes it: the window refuses it rather than ignore it.
    bool headlessOnly = false;
};

[[nodiscard]] std::span<const Flag> flagTable();

/// `--name value` or `--name=value`. False with a one-line message on an unknown flag, a missing
/// or bad value (in `error`, when given); a separate value may not start with '-' (it would be the next
/// flag),
/// `--name=-x` may.
[[nodiscard]] bool parseFlags(int argc, const char* const* argv, Options& options, std::string* error);

/// Usage and one line per flag of the table.
[[nodiscard]] std::string helpText(const std::string& program);

/// "1136x640" -> 1136 x 640; whole numbers from 1 to 16384.
[[nodiscard]] bool parseFrame(const std::string& text, eng::Size& out);

} // namespace app
