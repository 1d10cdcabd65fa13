// Frame size, design resolution policies and the frame <-> world mapping.
#include "scene/GLView.hpp"

#include <algorithm>
#include <new>

namespace eng {

namespace {
constexpr Size kDefaultFrame{1024, 768};
GLContextAttrs g_attrs;
Size g_platformFrame = kDefaultFrame;
} // namespace

GLView* GLView::create(const std::string& windowName) {
    auto* v = new (std::nothrow) GLView(windowName);
    if (v) {
        v->autorelease();
    }
    return v;
}

// The platform size is copied here, so a later setPlatformFrameSize() does not change this view;
// setFrameSize() does.
GLView::GLView(std::string name) : m_name(std::move(name)), m_frame(g_platformFrame) {
    update();
}

void GLView::setGLContextAttrs(GLContextAttrs attrs) {
    g_attrs = attrs;
}
GLContextAttrs GLView::glContextAttrs() {
    return g_attrs;
}
void GLView::setPlatformFrameSize(Size pixels) {
    g_platformFrame = pixels;
}
Size GLView::platformFrameSize() {
    return g_platformFrame;
}
void GLView::resetPlatform() {
    g_attrs = GLContextAttrs{};
    g_platformFrame = kDefaultFrame;
}

void GLView::setFrameSize(Size pixels) {
    m_frame = pixels;
    update();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Sizes that are not positive leave the previous design in place, since update() divides by
    // them.
    if (width <= 0 || height <= 0) {
        return;
    }
    m_design = {width, height};
    m_policy = policy;
    m_hasDesign = true;
    update();
}

Size GLView::designResolutionSize() const {
    return m_hasDesign ? m_design : m_frame;
}

void GLView::update() {
    // Scale 1 also covers an empty frame, where a computed scale of 0 would make frameToWorld()
    // divide by zero.
    if (!m_hasDesign || m_frame.width <= 0 || m_frame.height <= 0) {
        m_scaleX = m_scaleY = 1;
        m_viewport = {0, 0, m_frame.width, m_frame.height};
        return;
    }
    m_scaleX = m_frame.width / m_design.width;
    m_scaleY = m_frame.height / m_design.height;
    if (m_policy == ResolutionPolicy::ShowAll) {
        // The smaller scale fits both axes. A design of 800x400 in a frame of 1600x1200 gives 2
        // and 3, so 2 is used; the viewport is 1600x800 and starts at y 200, with equal borders
        // above and below.
        m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
    }
    const float w = m_design.width * m_scaleX;
    const float h = m_design.height * m_scaleY;
    m_viewport = {(m_frame.width - w) / 2, (m_frame.height - h) / 2, w, h};
}

// Inverse of worldToFrameTransform(). In an 800x400 design shown at scale 2 with its viewport from
// y 200 to 1000, pixel (100, 900) becomes (50, 50). Pixels in the border are not clamped: y 1100
// gives -50.
Vec2 GLView::frameToWorld(Vec2 pixel) const {
    const float bottom = m_viewport.origin.y + m_viewport.size.height; // frame y of world y = 0
    return {(pixel.x - m_viewport.origin.x) / m_scaleX, (bottom - pixel.y) / m_scaleY};
}

Vec2 GLView::worldToFrame(Vec2 world) const {
    return worldToFrameTransform().apply(world);
}

AffineTransform GLView::worldToFrameTransform() const {
    // The negative y scale turns y down into y up, and the offset puts world y 0 on the viewport's
    // bottom edge.
    return {m_scaleX, 0, 0, -m_scaleY, m_viewport.origin.x, m_viewport.origin.y + m_viewport.size.height};
}

} // namespace eng
