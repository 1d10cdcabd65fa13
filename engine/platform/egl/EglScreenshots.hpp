// Headless screenshots through OpenGL ES 2.0: an off-screen context, the GPU renderer, a target.
#pragma once

#include "platform/headless/HeadlessPlatform.hpp"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class EglContext;
class Gles2Renderer;
class Gles2Target;

/// Plugs into HeadlessPlatform::setScreenshotSurface (`--renderer gles`): frames are drawn by
/// the GPU renderer into an off-screen target and read back for the PNG.
class EglScreenshots final : public ScreenshotSurface {
public:
    /// The context made and current on this thread; null with one line in `why` when EGL or the
    /// renderer cannot be had.
    static std::unique_ptr<EglScreenshots> create(std::string* why);
    ~EglScreenshots() override;
    EglScreenshots(const EglScreenshots&) = delete;
    EglScreenshots& operator=(const EglScreenshots&) = delete;

    [[nodiscard]] Renderer& renderer() override;
    bool read(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string* error) override;

private:
    EglScreenshots() = default;
    // Destroyed target first, then the renderer: both need the context.
    std::unique_ptr<EglContext> m_context;
    std::unique_ptr<Gles2Renderer> m_renderer;
    std::unique_ptr<Gles2Target> m_target;
};

} // namespace eng
