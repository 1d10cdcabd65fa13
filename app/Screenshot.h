// Where a renderer plugs into the runner's `screenshot FILE` command.
#pragma once

#include <string>

namespace app {

/// Draws the current frame and writes it as a PNG; false with a message when it cannot.
using ScreenshotFn = bool (*)(const std::string& file, std::string& error);

/// A build with a software renderer sets this before the script runs; null: no renderer.
void setScreenshotHook(ScreenshotFn fn);
[[nodiscard]] ScreenshotFn screenshotHook();

/// Screenshots through OpenGL ES 2.0 in an off-screen EGL context from now on; false with one
/// line in `error` when no context can be had (the software renderer stays).
bool useGpuScreenshots(std::string& error);
/// Back to the software renderer; the context goes (call before the process ends).
void endGpuScreenshots();

} // namespace app
