// The test harness on the headless backend: runs frames, feeds input, inspects the scene.
#pragma once

#include "core/Trace.hpp"
#include "events/Event.hpp"
#include "platform/FrameLoop.hpp"
#include "platform/headless/HeadlessPlatform.hpp"
#include "scene/Director.hpp"
#include "scene/Scene.hpp"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Application;
class Node;

/// The game on a HeadlessPlatform through a FrameLoop, with what tests and the runner need on
/// top: frames by count or by seconds, input in world or frame coordinates, the lifecycle,
/// finders and the tree dump. Every input call posts its event and runs one frame, so
/// consecutive calls land on consecutive frames (the event is delivered at the start of that
/// frame). While the director's animation is stopped frames do not run and input is dropped.
///
///     HeadlessRuntime rt({1280, 720});
///     MyApp app;
///     rt.launch(app);
///     rt.runSeconds(1.0);
///     rt.tap({512, 384});
class HeadlessRuntime {
public:
    /// Resets the director and fixes the frame size GLView::create reports (the frame loop's
    /// start). Attaches its own trace (see trace()).
    explicit HeadlessRuntime(Size framePixels = {1024, 768});
    /// Director reset, textures cleared, pool drained: nothing is left behind.
    ~HeadlessRuntime();
    HeadlessRuntime(const HeadlessRuntime&) = delete;
    HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

    /// app.initGLContextAttrs(), then app.applicationDidFinishLaunching().
    bool launch(Application& app) { return m_loop.launch(app); }
    /// n steps of the frame loop.
    void runFrames(int n) { m_platform.runFrames(m_loop, n); }
    /// round(seconds * 60) frames.
    void runSeconds(double seconds);

    // Touches in world coordinates (design units, origin bottom-left).
    void touchDown(Vec2 world, int id = 0);
    void touchMove(Vec2 world, int id = 0);
    void touchUp(Vec2 world, int id = 0);
    void touchCancel(Vec2 world, int id = 0);
    /// Down, one frame, up, one frame.
    void tap(Vec2 world, int id = 0);
    /// Down (one frame), `steps` moves one per frame, up (one frame).
    void drag(Vec2 from, Vec2 to, int steps, int id = 0);
    // The same in frame pixels (origin top-left, y down).
    void touchDownPixels(Vec2 pixel, int id = 0);
    void touchMovePixels(Vec2 pixel, int id = 0);
    void touchUpPixels(Vec2 pixel, int id = 0);
    void tapPixels(Vec2 pixel, int id = 0);
    void dragPixels(Vec2 from, Vec2 to, int steps, int id = 0);
    /// Pressed and released, delivered in one frame.
    void key(KeyCode code);
    void keyDown(KeyCode code);
    void keyUp(KeyCode code);

    /// The application's callbacks at once (they stop / start the director's animation).
    void enterBackground() { m_loop.background(); }
    void enterForeground() { m_loop.foreground(); }

    /// The current frame as a PNG (HeadlessPlatform::screenshot).
    bool screenshot(const std::string& file, std::string* error) {
        return m_platform.screenshot(file, error);
    }

    [[nodiscard]] HeadlessPlatform& platform() { return m_platform; }
    [[nodiscard]] FrameLoop& loop() { return m_loop; }
    [[nodiscard]] Director& director() { return Director::instance(); }
    [[nodiscard]] Application* application() const { return m_loop.application(); }
    [[nodiscard]] Trace& trace() { return m_trace; }
    [[nodiscard]] Vec2 worldToPixels(Vec2 world) const;
    [[nodiscard]] Vec2 pixelsToWorld(Vec2 pixel) const;

    /// Nodes of the running scene (a transition's incoming scene), parents first.
    [[nodiscard]] static std::vector<Node*> findAll(const std::function<bool(Node*)>& pred);
    [[nodiscard]] Node* find(const std::function<bool(Node*)>& pred) const;
    [[nodiscard]] Node* findByPicture(const std::string& file) const;
    [[nodiscard]] Node* findByTag(int tag) const;
    /// The first node whose className() is `name`.
    [[nodiscard]] Node* findByClass(const std::string& name) const;
    /// World bounding box of a node (what the tree dump calls "box").
    [[nodiscard]] static Rect worldBox(const Node* n);
    /// World point at the centre of a node's box.
    [[nodiscard]] static Vec2 centreOf(const Node* n);

    /// The running scene's first child of type `C` (a transition's incoming scene), or null.
    template <class C> [[nodiscard]] C* screen() const {
        Scene* scene = Director::instance().contentScene();
        if (!scene) {
            return nullptr;
        }
        for (Node* child : scene->children()) {
            if (C* c = dynamic_cast<C*>(child)) {
                return c;
            }
        }
        return nullptr;
    }
    /// className() of the running scene's first child ("" when there is none).
    [[nodiscard]] std::string screenClass() const;
    /// Runs frames until a `layerClass` screen runs with no transition; false after `maxSeconds`.
    bool advanceTo(const std::string& layerClass, double maxSeconds = 30.0);

    /// JSON array of every node of the running scene, parents first: "kind", "class" (the
    /// game's own types only), "picture", "x", "y", "scale_x", "scale_y", "rotation",
    /// "opacity", "visible", "z", "tag", "box" [x, y, w, h] in world coordinates.
    /// (Of the director's scene alone: any backend may ask, the browser's script player does.)
    [[nodiscard]] static std::string dumpTree();
    /// Emits dumpTree() as trace::tree.
    static void recordTree();

private:
    void queueTouchAndRun(TouchPhase phase, Vec2 pixel, int id);

    // In this order: the trace that was active is remembered before the loop resets the director.
    Trace m_trace;
    Trace* m_prevTrace = nullptr;
    HeadlessPlatform m_platform;
    FrameLoop m_loop;
};

} // namespace eng
