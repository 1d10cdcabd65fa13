// The desktop game: the window, its input, sound and frame pacing around the engine's frame loop.
#pragma once

#include "Flags.h"

namespace app {

/// True in a build with the SDL backend.
[[nodiscard]] bool desktopAvailable();

/// Plays the game in a window until it is closed or the player confirms the exit dialog.
/// Returns the process exit code; without a display prints one line naming the headless command.
int runDesktop(const Options& options);

/// Real seconds a frame may take before the pacing gives up catching up (a stall: a dialog,
/// a debugger, a suspended machine); the game's clock itself always steps 1/60 s per frame.
inline constexpr double kStallSeconds = 0.25;

/// When the next frame is due: one 1/60 s step after `due`, or `now` after a stall.
[[nodiscard]] double nextFrameDue(double due, double now);

} // namespace app
