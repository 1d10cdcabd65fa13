// The runner's `screenshot FILE`: the current frame through the software renderer into a PNG.
#include "Screenshot.h"
#include "desktop_frame.h"

#include "render/PngWriter.hpp"
#include "render/SoftwareRenderer.hpp"

namespace {

bool saveFrame(const std::string& file, std::string& error) {
    static eng::SoftwareRenderer renderer; // keeps its buffer between screenshots
    if (!app::drawCurrentFrame(renderer)) {
        error = "there is no frame to draw";
        return false;
    }
    return eng::writePng(file, renderer.width(), renderer.height(), renderer.pixels().data(), &error);
}

// Built into the executable, so the hook is in place before main runs a script.
[[maybe_unused]] const bool g_registered = (app::setScreenshotHook(&saveFrame), true);

} // namespace
