// Frame size, design resolution policies and the frame <-> world mapping.
#include "scene/GLView.hpp"

#include "core/Assets.hpp"
#include "core/Trace.hpp"

#include <algorithm>
#include <new>

namespace eng {

namespace {
// Fits a design area into the window's frame and converts points between the two. The platform
// values below are shared defaults, copied by a view when it is constructed, so they must be set
// before create(). Each view's update() turns frame size, design size and policy into a scale and
// a viewport, and the conversions and rectangles read those results. Frame y runs down and world y
// runs up, so each conversion flips it.
constexpr Size kDefaultFrame{1024, 768};
GLContextAttrs g_attrs;
Size g_platformFrame = kDefaultFrame;
Insets g_platformSafe;
bool g_keep = false;
} // namespace

// Null when the allocation fails. The view is autoreleased, so a caller that keeps it past the
// next pool drain must retain it.
GLView* GLView::create(const std::string& windowName) {
    auto* v = new (std::nothrow) GLView(windowName);
    if (v) {
        v->autorelease();
    }
    return v;
}

GLView::GLView(std::string name) : m_name(std::move(name)), m_frame(g_platformFrame), m_safe(g_platformSafe) {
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
void GLView::setPlatformSafeArea(Insets frameInsets) {
    g_platformSafe = frameInsets;
}
void GLView::setKeepProportions(bool keep) {
    g_keep = keep;
}
bool GLView::keepProportions() {
    return g_keep;
}
void GLView::resetPlatform() {
    g_attrs = GLContextAttrs{};
    g_platformFrame = kDefaultFrame;
    g_platformSafe = Insets{};
    g_keep = false;
    Assets::setPictureVariant(""); // the keep layout's wide pictures go with it
}

void GLView::setFrameSize(Size pixels) {
    m_frame = pixels;
    // The mapping is recomputed before the handler runs, so the handler can already query the new
    // rectangles. Unlike setSafeArea, an unchanged size still calls it.
    update();
    if (m_changed) {
        m_changed();
    }
}

void GLView::setSafeArea(Insets frameInsets) {
    if (frameInsets == m_safe) {
        return;
    }
    // No update() is needed: scale and viewport do not depend on the insets, which safeRect()
    // reads when asked.
    m_safe = frameInsets;
    if (m_changed) {
        m_changed();
    }
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A side of zero or less is refused and the previous design stays, because update() divides by
    // both.
    if (width <= 0 || height <= 0) {
        return;
    }
    m_design = {width, height};
    m_policy = policy;
    m_hasDesign = true;
    update();
    if (policy == ResolutionPolicy::Keep) {
        trace::design(width, height, "keep");
    }
}

Size GLView::designResolutionSize() const {
    return m_hasDesign ? m_design : m_frame;
}

void GLView::update() {
    // The fallback scale of 1 keeps frameToWorld from dividing by zero and makes world units equal
    // pixels.
    if (!m_hasDesign || m_frame.width <= 0 || m_frame.height <= 0) {
        m_scaleX = m_scaleY = 1;
        m_viewport = {0, 0, m_frame.width, m_frame.height};
        return;
    }
    m_scaleX = m_frame.width / m_design.width;
    m_scaleY = m_frame.height / m_design.height;
    // A 600x400 design in a 1200x600 frame gives scales 2 and 1.5. ShowAll and Keep take 1.5 for
    // both, so the viewport is 900x600 at (150, 0); ExactFit keeps both and fills the frame.
    if (m_policy != ResolutionPolicy::ExactFit) {
        m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
    }
    const float w = m_design.width * m_scaleX;
    const float h = m_design.height * m_scaleY;
    m_viewport = {(m_frame.width - w) / 2, (m_frame.height - h) / 2, w, h};
}

Rect GLView::visibleRect() const {
    // The frame's bottom-left pixel corner is the world rectangle's origin because y flips. In the
    // example in update() the result is (-100, 0) with size 800x400.
    const Vec2 a = frameToWorld({0, m_frame.height});
    const Vec2 b = frameToWorld({m_frame.width, 0});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

Rect GLView::safeRect() const {
    const Vec2 a = frameToWorld({m_safe.left, m_frame.height - m_safe.bottom});
    const Vec2 b = frameToWorld({m_frame.width - m_safe.right, m_safe.top});
    // Insets that together exceed the frame would give a negative size, so each side is held at
    // zero.
    return {a.x, a.y, std::max(0.0f, b.x - a.x), std::max(0.0f, b.y - a.y)};
}

Rect GLView::edgeRect() const {
    // Under Keep the edges may lie outside the design area, with negative coordinates; the other
    // policies ignore the safe area here.
    if (m_policy == ResolutionPolicy::Keep) {
        return safeRect();
    }
    const Size design = designResolutionSize();
    return {0, 0, design.width, design.height};
}

Vec2 GLView::frameToWorld(Vec2 pixel) const {
    const float bottom = m_viewport.origin.y + m_viewport.size.height; // frame y of world y = 0
    return {(pixel.x - m_viewport.origin.x) / m_scaleX, (bottom - pixel.y) / m_scaleY};
}

Vec2 GLView::worldToFrame(Vec2 world) const {
    return worldToFrameTransform().apply(world);
}

AffineTransform GLView::worldToFrameTransform() const {
    // Must stay the exact inverse of frameToWorld, or touches would miss what is drawn. With scale
    // 1.5 and the viewport at (150, 0, 900, 600), world (100, 100) maps to pixel (300, 450).
    return {m_scaleX, 0, 0, -m_scaleY, m_viewport.origin.x, m_viewport.origin.y + m_viewport.size.height};
}

} // namespace eng
