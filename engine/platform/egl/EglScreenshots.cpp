// The GPU's frames read back for headless screenshots.
#include "platform/egl/EglScreenshots.hpp"

#include "platform/egl/EglContext.hpp"
#include "render/gles2/Gles2Renderer.hpp"

namespace eng {

// Builds the off-screen drawing chain in order of need: context, renderer, then the target the
// renderer draws into. An early return destroys whatever was made so far. read() then copies the
// target's pixels out.
std::unique_ptr<EglScreenshots> EglScreenshots::create(std::string* why) {
    std::unique_ptr<EglScreenshots> s(new EglScreenshots());
    s->m_context = EglContext::create(why);
    if (!s->m_context) {
        return nullptr;
    }
    s->m_renderer = Gles2Renderer::create(why);
    if (!s->m_renderer) {
        return nullptr;
    }
    s->m_renderer->warmUp(); // shaders compiled now, not in the first frame
    s->m_target = std::make_unique<Gles2Target>();
    s->m_renderer->setTarget(s->m_target.get());
    return s;
}

EglScreenshots::~EglScreenshots() {
    // The context outlives both resets, since members are destroyed only after this body.
    m_target.reset();
    m_renderer.reset();
}

Renderer& EglScreenshots::renderer() {
    return *m_renderer;
}

bool EglScreenshots::read(std::vector<std::uint8_t>& rgba, int& width, int& height, std::string* error) {
    // On failure width and height keep the caller's values.
    if (!m_target->read(rgba)) {
        if (error) {
            *error = "the frame cannot be read back from the GPU";
        }
        return false;
    }
    width = m_target->width();
    height = m_target->height();
    return true;
}

} // namespace eng
