// The harness: scripted input and scene inspection over the headless frame loop.
#include "platform/headless/HeadlessRuntime.hpp"

#include "scene/GLView.hpp"
#include "scene/Node.hpp"
#include "scene/Scene.hpp"

#include <cmath>
#include <cstdio>

namespace eng {

namespace {
// Drives the frame loop from scripted calls and reads the scene back. Touches given in world units
// are turned into frame pixels and go through queueTouchAndRun, which posts the event and then
// steps one frame so that it is delivered. The finders, screenClass and dumpTree look at the
// Director's content scene afresh on each call and keep nothing between calls. Around all this the
// shared active trace is swapped: the runtime's own is attached once the loop is built, and the
// former one is put back after the loop has closed.
void walk(Node* n, const std::function<void(Node*)>& fn) {
    // The node comes before its children, so a search that takes the first match prefers an
    // ancestor to its descendants. n must not be null.
    fn(n);
    for (Node* c : n->children()) {
        walk(c, fn);
    }
}

std::string num(double v) {
    // JSON has no NaN or infinity, so both are written as null. Nine significant digits are enough
    // to read a float back exactly.
    if (!std::isfinite(v)) {
        return "null";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}
} // namespace

HeadlessRuntime::HeadlessRuntime(Size framePixels)
    : m_prevTrace(Trace::active()), m_platform(framePixels), m_loop(m_platform) {
    Trace::attach(&m_trace);
}

HeadlessRuntime::~HeadlessRuntime() {
    // What leaving screens record still goes to this trace.
    m_loop.close();
    // Restores the former trace only while ours is still the active one; a trace attached later by
    // someone else stays in place.
    if (Trace::active() == &m_trace) {
        Trace::attach(m_prevTrace);
    }
}

void HeadlessRuntime::runSeconds(double seconds) {
    // Rounding saves the frame that truncation would lose when the product lands a hair under a
    // whole number.
    runFrames(static_cast<int>(std::lround(seconds * kFramesPerSecond)));
}

Vec2 HeadlessRuntime::worldToPixels(Vec2 world) const {
    if (GLView* v = Director::instance().openGLView()) {
        return v->worldToFrame(world);
    }
    // With no view there is no scaling and only y flips: in a frame 768 high, world y 100 becomes
    // pixel y 668.
    return {world.x, GLView::platformFrameSize().height - world.y};
}

Vec2 HeadlessRuntime::pixelsToWorld(Vec2 pixel) const {
    return Director::instance().convertToGL(pixel);
}

void HeadlessRuntime::queueTouchAndRun(TouchPhase phase, Vec2 pixel, int id) {
    // The event must be queued before the step, or this frame would run without it.
    m_platform.postTouch(phase, id, pixel);
    runFrames(1);
}

void HeadlessRuntime::touchDown(Vec2 world, int id) {
    touchDownPixels(worldToPixels(world), id);
}
void HeadlessRuntime::touchMove(Vec2 world, int id) {
    touchMovePixels(worldToPixels(world), id);
}
void HeadlessRuntime::touchUp(Vec2 world, int id) {
    touchUpPixels(worldToPixels(world), id);
}
void HeadlessRuntime::touchCancel(Vec2 world, int id) {
    queueTouchAndRun(TouchPhase::Cancelled, worldToPixels(world), id);
}

void HeadlessRuntime::tap(Vec2 world, int id) {
    tapPixels(worldToPixels(world), id);
}

void HeadlessRuntime::drag(Vec2 from, Vec2 to, int steps, int id) {
    // Both ends are converted before the first frame runs, so a view that changes during the drag
    // does not bend the path.
    dragPixels(worldToPixels(from), worldToPixels(to), steps, id);
}

void HeadlessRuntime::touchDownPixels(Vec2 pixel, int id) {
    queueTouchAndRun(TouchPhase::Began, pixel, id);
}
void HeadlessRuntime::touchMovePixels(Vec2 pixel, int id) {
    queueTouchAndRun(TouchPhase::Moved, pixel, id);
}
void HeadlessRuntime::touchUpPixels(Vec2 pixel, int id) {
    queueTouchAndRun(TouchPhase::Ended, pixel, id);
}

void HeadlessRuntime::tapPixels(Vec2 pixel, int id) {
    touchDownPixels(pixel, id);
    touchUpPixels(pixel, id);
}

void HeadlessRuntime::dragPixels(Vec2 from, Vec2 to, int steps, int id) {
    touchDownPixels(from, id);
    // Starts at 1 because the press already sits at `from`, and ends with f = 1, so the lift does
    // not jump. Four steps over 100 pixels move to 25, 50, 75 and 100. With steps at 0 or below
    // there are no moves and no division.
    for (int i = 1; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        touchMovePixels(from + (to - from) * f, id);
    }
    touchUpPixels(to, id);
}

void HeadlessRuntime::key(KeyCode code) {
    m_platform.postKey(code, true);
    m_platform.postKey(code, false);
    runFrames(1);
}

void HeadlessRuntime::keyDown(KeyCode code) {
    m_platform.postKey(code, true);
    runFrames(1);
}

void HeadlessRuntime::keyUp(KeyCode code) {
    m_platform.postKey(code, false);
    runFrames(1);
}

std::vector<Node*> HeadlessRuntime::findAll(const std::function<bool(Node*)>& pred) {
    std::vector<Node*> out;
    if (Scene* s = Director::instance().contentScene()) {
        walk(s, [&](Node* n) {
            if (pred(n)) {
                out.push_back(n);
            }
        });
    }
    return out;
}

Node* HeadlessRuntime::find(const std::function<bool(Node*)>& pred) const {
    // All matches are gathered before the first is taken, so pred runs on every node even after a
    // hit.
    auto all = findAll(pred);
    return all.empty() ? nullptr : all.front();
}

Node* HeadlessRuntime::findByPicture(const std::string& file) const {
    return find([&](Node* n) { return n->pictureName() == file; });
}

Node* HeadlessRuntime::findByTag(int tag) const {
    return find([&](Node* n) { return n->tag() == tag; });
}

Node* HeadlessRuntime::findByClass(const std::string& name) const {
    return find([&](Node* n) { return n->className() == name; });
}

std::string HeadlessRuntime::screenClass() const {
    Scene* scene = Director::instance().contentScene();
    // Only the first child counts here, while screen() searches all the direct children for its
    // type.
    if (!scene || scene->children().empty()) {
        return {};
    }
    return scene->children().front()->className();
}

bool HeadlessRuntime::advanceTo(const std::string& layerClass, double maxSeconds) {
    const int limit = static_cast<int>(maxSeconds * kFramesPerSecond);
    // The check comes before the frame, so a screen that is already up returns true without
    // running one. A limit of 0 still gets one check.
    for (int i = 0; i <= limit; ++i) {
        // During a transition the content scene is already the incoming one, so its class can
        // match too early; the transition has to be over as well.
        if (!Director::instance().isInTransition() && screenClass() == layerClass) {
            return true;
        }
        runFrames(1);
    }
    return false;
}

Rect HeadlessRuntime::worldBox(const Node* n) {
    const Size s = n->contentSize();
    // The box covers the node's own content size only; children that stick out of it are not
    // included.
    return n->nodeToWorldTransform().applyRect({0, 0, s.width, s.height});
}

Vec2 HeadlessRuntime::centreOf(const Node* n) {
    const Rect b = worldBox(n);
    return {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2};
}

std::string HeadlessRuntime::dumpTree() {
    std::string out = "[";
    bool first = true;
    // The array is flat: order alone reflects the tree, and no entry names its parent.
    for (Node* n : findAll([](Node*) { return true; })) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += "{\"kind\":";
        out += jsonString(n->kind());
        const std::string cls = n->className();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (cls.rfind("eng::", 0) != 0) {
            out += ",\"class\":" + jsonString(cls);
        }
        const std::string pic = n->pictureName();
        if (!pic.empty()) {
            out += ",\"picture\":" + jsonString(pic);
        }
        const Rect box = worldBox(n);
        out += ",\"x\":" + num(n->positionX()) + ",\"y\":" + num(n->positionY());
        out += ",\"scale_x\":" + num(n->scaleX()) + ",\"scale_y\":" + num(n->scaleY());
        out += ",\"rotation\":" + num(n->rotation());
        out += ",\"opacity\":" + std::to_string(n->opacity());
        out += std::string(",\"visible\":") + (n->isVisible() ? "true" : "false");
        out += ",\"z\":" + std::to_string(n->localZOrder()) + ",\"tag\":" + std::to_string(n->tag());
        out += ",\"box\":[" + num(box.origin.x) + "," + num(box.origin.y) + "," + num(box.size.width) + "," +
               num(box.size.height) + "]}";
    }
    out += "]";
    return out;
}

void HeadlessRuntime::recordTree() {
    trace::tree(dumpTree());
}

} // namespace eng
