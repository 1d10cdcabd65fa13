// The desktop game: the SDL backend, the desktop Java side and the frame loop put together.
#pragma once

#include "Flags.hpp"

namespace app {

/// True in a build with the SDL backend.
[[nodiscard]] bool desktopAvailable();

/// Plays the game in a window until it is closed or the player confirms the exit dialog.
/// Returns the process exit code; without a display prints one line naming the headless command.
int runDesktop(const Options& options);

} // namespace app
