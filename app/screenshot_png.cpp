// The runner's `screenshot FILE`: the current frame through the software renderer, or through
// OpenGL ES 2.0 in an off-screen EGL context (--renderer gles), into a PNG.
#include "Screenshot.h"
#include "desktop_frame.h"

#include "render/PngWriter.hpp"
#include "render/SoftwareRenderer.hpp"

#if TRELVASK_HAVE_EGL
#include "platform/egl/EglContext.hpp"
#include "render/gles2/Gles2Renderer.hpp"
#endif

#include <memory>
#include <vector>

namespace app {

namespace {

bool saveSoftwareFrame(const std::string& file, std::string& error) {
    static eng::SoftwareRenderer renderer; // keeps its buffer between screenshots
    if (!drawCurrentFrame(renderer)) {
        error = "there is no frame to draw";
        return false;
    }
    return eng::writePng(file, renderer.width(), renderer.height(), renderer.pixels().data(), &error);
}

#if TRELVASK_HAVE_EGL
// Destroyed in this order: the renderer and its target need the context.
struct GpuShots {
    std::unique_ptr<eng::EglContext> context;
    std::unique_ptr<eng::Gles2Renderer> renderer;
    std::unique_ptr<eng::Gles2Target> target;
    std::vector<std::uint8_t> pixels;
    ~GpuShots() {
        target.reset();
        renderer.reset();
    }
};
std::unique_ptr<GpuShots> g_gpu;

bool saveGpuFrame(const std::string& file, std::string& error) {
    if (!g_gpu) {
        error = "the OpenGL ES context is gone";
        return false;
    }
    if (!drawCurrentFrame(*g_gpu->renderer)) {
        error = "there is no frame to draw";
        return false;
    }
    if (!g_gpu->target->read(g_gpu->pixels)) {
        error = "the frame cannot be read back from the GPU";
        return false;
    }
    return eng::writePng(file, g_gpu->target->width(), g_gpu->target->height(), g_gpu->pixels.data(), &error);
}
#endif

// Built into the executable, so the hook is in place before main runs a script.
[[maybe_unused]] const bool g_registered = (setScreenshotHook(&saveSoftwareFrame), true);

} // namespace

bool useGpuScreenshots(std::string& error) {
#if TRELVASK_HAVE_EGL
    auto gpu = std::make_unique<GpuShots>();
    gpu->context = eng::EglContext::create(&error);
    if (!gpu->context) {
        return false;
    }
    gpu->renderer = eng::Gles2Renderer::create(&error);
    if (!gpu->renderer) {
        return false;
    }
    gpu->target = std::make_unique<eng::Gles2Target>();
    gpu->renderer->setTarget(gpu->target.get());
    g_gpu = std::move(gpu);
    setScreenshotHook(&saveGpuFrame);
    return true;
#else
    error = "this build has no OpenGL ES renderer";
    return false;
#endif
}

void endGpuScreenshots() {
#if TRELVASK_HAVE_EGL
    if (g_gpu) {
        setScreenshotHook(&saveSoftwareFrame);
        g_gpu.reset();
    }
#endif
}

} // namespace app
