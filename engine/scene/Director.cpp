// The frame loop and scene switching.
#include "scene/Director.hpp"

#include "actions/Action.hpp"
#include "core/Trace.hpp"
#include "render/Renderer.hpp"
#include "render/Texture.hpp"
#include "scene/GLView.hpp"
#include "scene/Layer.hpp"
#include "scene/Scene.hpp"
#include "scene/Transition.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// What the trace calls a scene: the class of its first layer.
std::string sceneLabel(Scene* s) {
    // A transition is labelled by its incoming scene, so the trace names where the game is going.
    // That scene may be null, which gives an empty label below.
    if (auto* t = dynamic_cast<TransitionScene*>(s)) {
        s = t->inScene();
    }
    if (!s) {
        return {};
    }
    const auto& kids = s->children();
    for (Node* c : kids) {
        if (dynamic_cast<Layer*>(c)) {
            return c->className();
        }
    }
    // With no layer among the children, the first child's class stands in, and a scene without
    // children gives its own class.
    return kids.empty() ? s->className() : kids.front()->className();
}
} // namespace

Director& Director::instance() {
    // Never destroyed: nodes released at exit still reach their scheduler and dispatcher.
    static auto* d = new Director();
    return *d;
}

Director::Director() {
    // The swap in deliverInput trades these two buffers back and forth, so both are reserved to
    // the same size and neither has to grow for up to 32 events a frame.
    m_input.reserve(32);
    m_inputNow.reserve(32);
    m_updatables.reserve(16);
}

Director::~Director() {
    reset();
}

void Director::setOpenGLView(GLView* view) {
    m_view = view;
}

Size Director::winSize() const {
    return m_view ? m_view->designResolutionSize() : GLView::platformFrameSize();
}

Vec2 Director::convertToGL(Vec2 framePixel) const {
    if (m_view) {
        return m_view->frameToWorld(framePixel);
    }
    // Without a view only the y axis is flipped: in a 1024x768 platform frame, pixel (10, 8)
    // becomes (10, 760).
    return {framePixel.x, GLView::platformFrameSize().height - framePixel.y};
}

Scene* Director::contentScene() const {
    if (auto* t = dynamic_cast<TransitionScene*>(m_running.get())) {
        return t->inScene();
    }
    return m_running.get();
}

bool Director::isInTransition() const {
    return dynamic_cast<TransitionScene*>(m_running.get()) != nullptr;
}

void Director::runWithScene(Scene* scene) {
    replaceScene(scene);
}

// Null is ignored and leaves an earlier request standing. The trace record is written at the
// request, so one that a later call supersedes is still recorded.
void Director::replaceScene(Scene* scene) {
    if (!scene) {
        return;
    }
    auto* t = dynamic_cast<TransitionScene*>(scene);
    trace::scene(sceneLabel(scene), t ? t->kindName() : "none", t ? t->duration() : 0.0);
    m_pending = scene; // an earlier request of this frame is released
    m_hasPending = true;
}

// Exit comes before cleanup, and a scene that is not running only gets the cleanup. Null is
// accepted because there is no outgoing scene before the first one.
void Director::endScene(Scene* s) {
    if (!s) {
        return;
    }
    if (s->isRunning()) {
        s->onExit();
    }
    s->cleanup();
}

// Callers must have checked isInTransition(), since the cast below is unchecked. The local
// reference keeps the transition alive once m_running moves on, and the incoming scene is already
// the running one when the transition's onExit asks the director. The incoming scene hears that
// the transition finished last, after the cleanup.
void Director::finishTransition() {
    RefPtr<Scene> transition = m_running;
    auto* t = static_cast<TransitionScene*>(transition.get());
    RefPtr<Scene> in(t->finish());
    m_running = in;
    if (t->isRunning()) {
        t->onExit();
    }
    t->cleanup();
    transition = nullptr;
    if (in) {
        in->onEnterTransitionDidFinish();
    }
}

void Director::applyPendingScene() {
    if (isInTransition()) {
        auto* t = static_cast<TransitionScene*>(m_running.get());
        // A new request cuts the transition short: it ends properly first.
        if (m_hasPending || t->advance(kFrameTime)) {
            finishTransition();
        }
    }
    if (!m_hasPending) {
        return;
    }
    // The request is taken out before any scene callback runs, so a replaceScene made from onExit
    // or onEnter is kept as a new request for the next frame.
    RefPtr<Scene> next = m_pending;
    m_pending = nullptr;
    m_hasPending = false;
    // This also catches a request for the incoming scene of the transition just finished above: it
    // is already running and must not be exited and entered again.
    if (next == m_running) {
        return;
    }
    if (auto* t = dynamic_cast<TransitionScene*>(next.get())) {
        // The outgoing scene stays entered and keeps running until the end.
        t->start(m_running.get());
        // start() needs the outgoing scene, so it runs before m_running is overwritten. The
        // transition's first advance comes in the next frame.
        m_running = next;
        t->onEnter();
        return;
    }
    // The old scene is exited, cleaned up and let go before the next one enters, so the two are
    // never both entered here. runningScene() is null during that teardown.
    RefPtr<Scene> old = m_running;
    m_running = nullptr;
    endScene(old.get());
    old = nullptr;
    m_running = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::queueInput(const InputEvent& e) {
    if (!m_animating) {
        return;
    }
    m_input.push_back(e);
}

void Director::queueTouch(TouchPhase phase, int id, Vec2 framePixel) {
    queueInput(InputEvent::ofTouch(phase, id, framePixel));
}

void Director::queueKey(KeyCode key, bool pressed) {
    queueInput(InputEvent::ofKey(key, pressed));
}

void Director::deliverInput() {
    m_inputNow.clear();
    // Events queued by a handler land in the other vector: they wait for the next frame and cannot
    // disturb the loop below. A scene change requested by a handler is only pending, so the later
    // events still go to the same scene.
    m_inputNow.swap(m_input);
    if (isInTransition() || !m_events.isEnabled()) {
        m_inputNow.clear();
        return;
    }
    for (const InputEvent& in : m_inputNow) {
        if (in.isTouch()) {
            m_events.dispatchTouch(m_running.get(), in.phase, in.id, convertToGL(in.pixel), in.pixel);
        } else {
            m_events.dispatchKey(m_running.get(), in.key, in.pressed);
        }
    }
    m_inputNow.clear();
}

void Director::addFrameUpdatable(FrameUpdatable* u) {
    // Null and duplicates are ignored, so an updatable is stepped at most once a frame.
    if (u && std::find(m_updatables.begin(), m_updatables.end(), u) == m_updatables.end()) {
        m_updatables.push_back(u);
    }
}

void Director::removeFrameUpdatable(FrameUpdatable* u) {
    auto it = std::find(m_updatables.begin(), m_updatables.end(), u);
    if (it == m_updatables.end() || !u) {
        return;
    }
    // Erasing during the step would shift the later entries: if A in [A, B, C] removed itself at
    // index 0, B would move there and index 1 would step C, skipping B. The slot is emptied
    // instead and compacted after the loop.
    if (m_inUpdatables) {
        *it = nullptr;
        m_updatablesDirty = true;
    } else {
        m_updatables.erase(it);
    }
}

void Director::mainLoop() {
    if (!m_animating) {
        m_input.clear();
        return;
    }
    // The first frame keeps index 0 and later ones count up from it. Time is computed from the
    // index, not summed, so rounding errors do not build up: frame 90 is at 1.5 s.
    if (m_started) {
        ++m_frame;
    }
    m_started = true;
    const double now = time();
    Trace::setClock(m_frame, now);
    m_scheduler.setClock(m_frame, now);

    // The clocks are set before this, so scene callbacks see the new frame's time. Input follows,
    // so a scene entered now already receives this frame's events.
    applyPendingScene();
    deliverInput();

    m_scheduler.update(m_frame, now);
    m_actions.update(kFrameTime);
    m_inUpdatables = true;
    const std::size_t n = m_updatables.size(); // ones added now start next frame
    // Indexing stays valid if an addition reallocates the vector; a null entry was unregistered
    // earlier in this same step.
    for (std::size_t i = 0; i < n; ++i) {
        if (FrameUpdatable* u = m_updatables[i]) {
            u->frameUpdate(kFrameTime);
        }
    }
    m_inUpdatables = false;
    if (m_updatablesDirty) {
        m_updatables.erase(std::remove(m_updatables.begin(), m_updatables.end(), nullptr),
                           m_updatables.end());
        m_updatablesDirty = false;
    }

    AutoreleasePool::drain();
}

bool Director::draw(Renderer& r, const Overlay& overlay) {
    const Size frame = m_view ? m_view->frameSize() : GLView::platformFrameSize();
    r.beginFrame(frame);
    if (m_running) {
        // Without a view the world is in pixels and only y is flipped: world y = 0 maps to the
        // bottom edge, frame.height.
        const AffineTransform toFrame =
            m_view ? m_view->worldToFrameTransform() : AffineTransform{1, 0, 0, -1, 0, frame.height};
        m_running->visit(r, toFrame, 1.0f);
    }
    if (overlay) {
        overlay(r);
    }
    r.endFrame();
    // Sizes are rounded to whole pixels, so a side of 0.4 counts as none. The renderer's begin and
    // end are called either way.
    return std::lround(frame.width) > 0 && std::lround(frame.height) > 0;
}

void Director::reset() {
    m_input.clear();
    m_pending = nullptr;
    m_hasPending = false;
    // A running transition is finished first, so its incoming scene becomes the running one and is
    // ended below like any other. Timers, actions and listeners are cleared after that, once the
    // scene's exit code has run.
    if (isInTransition()) {
        finishTransition();
    }
    RefPtr<Scene> old = m_running;
    m_running = nullptr;
    endScene(old.get());
    old = nullptr;
    m_scheduler.clear();
    m_actions.clear();
    m_events.clear();
    m_updatables.clear();
    m_updatablesDirty = false;
    m_view = nullptr;
    TextureCache::instance().clear();
    // Releasing may autorelease more; a few rounds settle it.
    for (int i = 0; i < 8 && AutoreleasePool::size() > 0; ++i) {
        AutoreleasePool::drain();
    }
    // Repeated because the drains above may run destructors after the first clear. The cap of 8
    // rounds ends the loop even if objects keep autoreleasing more.
    TextureCache::instance().clear();
    m_frame = 0;
    m_started = false;
    m_animating = true;
    m_displayStats = false;
    m_interval = kFrameTime;
    Trace::setClock(0, 0);
    m_scheduler.setClock(0, 0);
}

} // namespace eng
