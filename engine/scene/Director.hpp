// The frame loop: scenes, the virtual clock, input queue, timers, actions and drawing.
#pragma once

#include "actions/ActionManager.hpp"
#include "core/Clock.hpp"
#include "core/Math.hpp"
#include "core/Ref.hpp"
#include "events/EventDispatcher.hpp"
#include "events/InputEvent.hpp"
#include "scheduler/Scheduler.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class GLView;
class Renderer;
class Scene;
class TransitionScene;

/// An engine facility stepped once a frame after the actions (particles, ...), only while
/// registered. Registering or unregistering during the step is safe.
class FrameUpdatable {
public:
    virtual ~FrameUpdatable() = default;
    virtual void frameUpdate(double dt) = 0;
};

/// One frame (mainLoop), on a fixed 1/60 s virtual clock, frame k at time k/60:
/// 1. apply a pending scene replacement or start / finish a transition;
/// 2. deliver queued input (dropped while the app-wide switch is off or a transition runs);
/// 3. scheduler timers, then actions, then frame updatables;
/// 4. AutoreleasePool::drain().
/// Drawing is the platform's (FrameLoop calls draw() with its renderer after the frame).
/// While the animation is stopped mainLoop does nothing: no frame runs, the clock does not
/// advance and input queued meanwhile is dropped.
class Director {
public:
    static Director& instance();

    [[nodiscard]] GLView* openGLView() const { return m_view.get(); }
    /// Retains the view.
    void setOpenGLView(GLView* view);
    /// The design size once set, the frame size before (the platform frame without a view).
    [[nodiscard]] Size winSize() const;
    /// Frame pixel → world (design units, origin bottom-left).
    [[nodiscard]] Vec2 convertToGL(Vec2 framePixel) const;

    void setDisplayStats(bool on) { m_displayStats = on; }
    [[nodiscard]] bool displayStats() const { return m_displayStats; }
    /// Recorded only: the virtual clock always steps 1/60 s.
    void setAnimationInterval(double seconds) { m_interval = seconds; }
    [[nodiscard]] double animationInterval() const { return m_interval; }

    /// The first scene (replaces if one runs already). Applied at the start of the next frame.
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the start of the next frame; `scene` may be a
    /// transition. The last request of a frame wins.
    void replaceScene(Scene* scene);
    /// The scene shown (a transition while one runs).
    [[nodiscard]] Scene* runningScene() const { return m_running.get(); }
    /// The scene the tree dump and tests look at: a transition's incoming scene.
    [[nodiscard]] Scene* contentScene() const;
    [[nodiscard]] bool isInTransition() const;

    void startAnimation() { m_animating = true; }
    void stopAnimation() { m_animating = false; }
    [[nodiscard]] bool isAnimating() const { return m_animating; }

    [[nodiscard]] Scheduler& scheduler() { return m_scheduler; }
    [[nodiscard]] ActionManager& actionManager() { return m_actions; }
    [[nodiscard]] EventDispatcher& eventDispatcher() { return m_events; }

    /// Input for the next frame (dropped while the animation is stopped).
    void queueInput(const InputEvent& e);
    void queueTouch(TouchPhase phase, int id, Vec2 framePixel);
    void queueKey(KeyCode key, bool pressed);

    void addFrameUpdatable(FrameUpdatable* u);
    void removeFrameUpdatable(FrameUpdatable* u);

    /// What a backend draws over the scene before the frame ends (the desktop's banner).
    using Overlay = std::function<void(Renderer&)>;
    /// The one drawing step, for the window, screenshots and benchmarks alike: the running scene
    /// (a transition with both its scenes) into `r` at the view's frame size, back to front,
    /// borders of a show-all design left as the renderer clears them, then `overlay`, then the
    /// frame ends. False when the frame has no pixels (nothing was drawn).
    bool draw(Renderer& r, const Overlay& overlay = {});

    void mainLoop();
    /// The frame running or last run (0 before the first).
    [[nodiscard]] std::int64_t frameIndex() const { return m_frame; }
    /// frameIndex() / 60.
    [[nodiscard]] double time() const { return static_cast<double>(m_frame) / kFramesPerSecond; }

    /// Tears everything down (scenes, timers, actions, listeners, textures, pool, view).
    void reset();

private:
    Director();
    ~Director();
    void applyPendingScene();
    void finishTransition();
    void endScene(Scene* s);
    void deliverInput();

    RefPtr<GLView> m_view;
    RefPtr<Scene> m_running;
    RefPtr<Scene> m_pending;
    bool m_hasPending = false;
    Scheduler m_scheduler;
    ActionManager m_actions;
    EventDispatcher m_events;
    std::vector<InputEvent> m_input;
    std::vector<InputEvent> m_inputNow;
    std::vector<FrameUpdatable*> m_updatables;
    bool m_updatablesDirty = false;
    bool m_inUpdatables = false;
    std::int64_t m_frame = 0;
    bool m_started = false; // a frame has run
    bool m_animating = true;
    bool m_displayStats = false;
    double m_interval = kFrameTime;
};

} // namespace eng
