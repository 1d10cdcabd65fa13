// Fade and clockwise radial wipe between two scenes.
#include "scene/Transition.hpp"

#include "render/Renderer.hpp"
#include "scene/Director.hpp"
#include "scene/GLView.hpp"

#include <algorithm>
#include <new>

namespace eng {

namespace {
// Shared body of both create() functions. The result is autoreleased, so a caller that keeps it
// must retain it; a failed allocation or a refused `next` gives null.
template <class T> T* makeTransition(double duration, Scene* next) {
    auto* t = new (std::nothrow) T();
    if (!t) {
        return nullptr;
    }
    if (!t->initWithDuration(duration, next)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

Rect windowInFrame(const AffineTransform& toFrame) {
    // Under Keep the world runs on beyond the design area: the fade covers the whole frame.
    const GLView* view = Director::instance().openGLView();
    if (view && view->resolutionPolicy() == ResolutionPolicy::Keep) {
        return toFrame.applyRect(view->visibleRect());
    }
    const Size w = Director::instance().winSize();
    return toFrame.applyRect({0, 0, w.width, w.height});
}
} // namespace

TransitionScene::TransitionScene() = default;
TransitionScene::~TransitionScene() = default;

bool TransitionScene::initWithDuration(double duration, Scene* next) {
    // The null and nested-transition checks come first, so a refused `next` is never stored or
    // entered.
    if (!next || dynamic_cast<TransitionScene*>(next) || !Scene::init()) {
        return false;
    }
    m_in = next;
    // A negative duration becomes 0, which progress() reports as 1 and the first advance() ends.
    m_duration = std::max(0.0, duration);
    return true;
}

double TransitionScene::progress() const {
    if (m_duration <= 0) {
        return 1;
    }
    return std::min(1.0, m_elapsed / m_duration);
}

// Only records the outgoing scene and rewinds the clock; the incoming one is entered in onEnter().
void TransitionScene::start(Scene* out) {
    m_out = out;
    m_frames = 0;
    m_elapsed = 0;
}

bool TransitionScene::advance(double dt) {
    ++m_frames;
    // Relies on the same dt in every call: 30 frames of 1/60 s give 0.5 s.
    m_elapsed = static_cast<double>(m_frames) * dt; // no drift from summing
    // The tolerance keeps a product rounded just below the duration from costing an extra frame.
    return m_elapsed + 1e-9 >= m_duration;
}

Scene* TransitionScene::finish() {
    // The local reference keeps the scene alive through onExit() and cleanup(), while outScene()
    // is already null.
    RefPtr<Scene> out = m_out;
    m_out = nullptr;
    if (out) {
        if (out->isRunning()) {
            out->onExit();
        }
        out->cleanup();
    }
    // Still owned by m_in: retain it before letting go of the transition.
    return m_in.get();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (m_in && !m_in->isRunning()) {
        m_in->onEnter();
    }
}

// The two scenes are not children of the transition, so its own exit leaves the incoming one
// running.
void TransitionScene::onExit() {
    Scene::onExit();
}
void TransitionScene::cleanup() {
    Scene::cleanup();
}

void TransitionScene::visitScene(Scene* s, Renderer& r, const AffineTransform& parentToFrame, float opacity) {
    if (s) {
        s->visit(r, parentToFrame, opacity);
    }
}

TransitionFade* TransitionFade::create(double duration, Scene* next) {
    return makeTransition<TransitionFade>(duration, next);
}

void TransitionFade::visit(Renderer& r, const AffineTransform& parentToFrame, float parentOpacity) {
    const auto p = static_cast<float>(progress());
    const bool firstHalf = p < 0.5f;
    visitScene(firstHalf ? outScene() : inScene(), r, parentToFrame, parentOpacity);
    // Black peaks at the switch: p = 0.25 gives 0.5, p = 0.5 gives 1, p = 0.75 gives 0.5 again.
    const float black = firstHalf ? p * 2 : (1 - p) * 2;
    r.fillRect(windowInFrame(parentToFrame), Color4{0, 0, 0, black});
}

TransitionProgressRadialCW* TransitionProgressRadialCW::create(double duration, Scene* next) {
    return makeTransition<TransitionProgressRadialCW>(duration, next);
}

void TransitionProgressRadialCW::visit(Renderer& r, const AffineTransform& parentToFrame,
                                       float parentOpacity) {
    // The incoming scene underneath; the outgoing keeps the part the hand has not swept yet.
    visitScene(inScene(), r, parentToFrame, parentOpacity);
    if (Scene* out = outScene()) {
        const auto p = static_cast<float>(progress());
        const Rect w = windowInFrame(parentToFrame);
        const Vec2 centre{w.origin.x + w.size.width / 2, w.origin.y + w.size.height / 2};
        // At p = 0.25 the mask starts at 90 degrees and spans the remaining 270.
        r.beginSectorMask(centre, p * 360.0f, 360.0f - p * 360.0f);
        visitScene(out, r, parentToFrame, parentOpacity);
        r.endMask();
    }
}

} // namespace eng
