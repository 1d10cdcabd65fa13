// Scene-graph node: tree, z-order, transforms, lifecycle, timers, actions and drawing.
#include "scene/Node.hpp"

#include "actions/ActionManager.hpp"
#include "scene/Director.hpp"

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>
#include <new>
#include <numbers>
#include <typeindex>
#include <unordered_map>

namespace eng {

namespace {
// Keeps a tree of reference-counted nodes and walks it for lifecycle, event dispatch and drawing.
// Adding a child retains it and, under a running parent, enters it at once; removing exits it,
// optionally cleans it up, then detaches and releases it. Child order is restored lazily: changes
// set a dirty flag, and walks that depend on order sort first. Actions and timers live in the
// Director's services, keyed by node, so entering resumes them, exiting pauses them, and cleanup
// or destruction removes them. Transforms are computed from the stored fields on demand.
std::uint64_t g_arrivalCounter = 0;

// Strict order for siblings. Arrival numbers are handed out once per add, so two children of one
// parent do not tie.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->localZOrder() != b->localZOrder()) {
        return a->localZOrder() < b->localZOrder();
    }
    return a->orderOfArrival() < b->orderOfArrival();
}

// Keeps the nodes of a list alive while a lifecycle call may change the tree.
class RetainedCopy {
public:
    // The vector is a separate copy, so callbacks may add or remove children without invalidating
    // the loop. A removed node stays in the copy, which is why callers recheck m_parent.
    explicit RetainedCopy(const std::vector<Node*>& nodes) : m_nodes(nodes) {
        for (Node* n : m_nodes) {
            n->retain();
        }
    }
    ~RetainedCopy() {
        for (Node* n : m_nodes) {
            n->release();
        }
    }
    // A copy would release the same nodes a second time.
    RetainedCopy(const RetainedCopy&) = delete;
    RetainedCopy& operator=(const RetainedCopy&) = delete;
    [[nodiscard]] const std::vector<Node*>& nodes() const { return m_nodes; }

private:
    std::vector<Node*> m_nodes;
};
} // namespace

Node* Node::create() {
    auto* n = new (std::nothrow) Node();
    if (!n) {
        return nullptr;
    }
    if (!n->init()) {
        delete n;
        return nullptr;
    }
    // The caller gets no ownership: the node must be retained or added to a parent to outlive the
    // autorelease.
    n->autorelease();
    return n;
}

bool Node::init() {
    return true;
}

bool Node::initFillingWindow() {
    // The qualified call matters: Scene::init() calls this method, so a virtual init() here would
    // recurse without end.
    if (!Node::init()) {
        return false;
    }
    setContentSize(Director::instance().winSize());
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorForPosition(true);
    return true;
}

Node::Node() = default;

Node::~Node() {
    Director& d = Director::instance();
    // Timer callbacks made by bind() hold a raw pointer to this node, so they must be gone before
    // its memory is.
    d.scheduler().unscheduleAll(this);
    d.actionManager().removeAllActionsFromTarget(this);
    d.eventDispatcher().removeListenersForNode(this);
    for (Node* c : m_children) {
        // A child retained elsewhere survives the release, and must not keep a pointer to the dead
        // parent.
        c->m_parent = nullptr;
        c->release();
    }
    m_children.clear();
}

// --- tree

void Node::addChild(Node* child) {
    if (child) {
        addChild(child, child->m_localZ, child->m_tag);
    }
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) {
        addChild(child, localZOrder, child->m_tag);
    }
}

// The shorter overloads end up here. A child that already has a parent is silently ignored, so
// moving a node means removing it first.
void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child->m_parent || child == this) {
        return;
    }
    child->retain();
    child->m_parent = this;
    child->m_localZ = localZOrder;
    child->m_tag = tag;
    // Re-adding a node gives it a fresh number, which puts it after its siblings of equal z.
    child->m_arrival = ++g_arrivalCounter;
    m_children.push_back(child);
    m_childrenDirty = true;
    if (m_running) {
        child->onEnter();
        // The parent's own walk may be long past, so a late child gets both calls here, one after
        // the other.
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->m_parent != this) {
        return;
    }
    if (child->m_running) {
        // Exit comes while the child is still attached, so its onExit can use parent(). Without
        // cleanup its actions and timers stay registered but paused, and a later onEnter resumes
        // them.
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // The search runs after the callbacks because they may have reordered or changed the list.
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (*it == child) {
            m_children.erase(it);
            break;
        }
    }
    child->m_parent = nullptr;
    // This may destroy the child, so it comes last.
    child->release();
}

// If the parent held the last reference, this node is gone on return.
void Node::removeFromParent() {
    if (m_parent) {
        m_parent->removeChild(this, true);
    }
}

void Node::removeAllChildren() {
    while (!m_children.empty()) {
        // Taking the last child spares erase from shifting the others.
        removeChild(m_children.back(), true);
    }
}

const std::vector<Node*>& Node::children() const {
    sortChildren();
    return m_children;
}

// Searches the list as it currently stands, without sorting, so with duplicate tags the winner can
// depend on whether a sort has happened. The default tag is -1, so asking for -1 finds an untagged
// child.
Node* Node::childByTag(int tag) const {
    for (Node* c : m_children) {
        if (c->m_tag == tag) {
            return c;
        }
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (z == m_localZ) {
        return;
    }
    // The arrival number is kept, so a node set to z 5 and back to 0 returns to its old place
    // among its siblings.
    m_localZ = z;
    if (m_parent) {
        m_parent->m_childrenDirty = true;
    }
}

void Node::sortChildren() const {
    if (!m_childrenDirty) {
        return;
    }
    // Insertion sort: stable, allocation-free, and the lists are short and nearly sorted.
    for (std::size_t i = 1; i < m_children.size(); ++i) {
        Node* n = m_children[i];
        std::size_t j = i;
        // Children with z 0, 0, -1 in arrival order become -1, 0, 0: the last slides past both,
        // and the equal pair keeps its order.
        while (j > 0 && drawsBefore(n, m_children[j - 1])) {
            m_children[j] = m_children[j - 1];
            --j;
        }
        m_children[j] = n;
    }
    m_childrenDirty = false;
}

// --- geometry

void Node::setPosition(Vec2 p) {
    m_position = p;
}
void Node::setAnchorPoint(Vec2 a) {
    m_anchor = a;
}
Vec2 Node::anchorPointInPoints() const {
    return {m_anchor.x * m_contentSize.width, m_anchor.y * m_contentSize.height};
}
void Node::setScale(float s) {
    m_scaleX = s;
    m_scaleY = s;
}
void Node::setScale(float sx, float sy) {
    m_scaleX = sx;
    m_scaleY = sy;
}
void Node::setScaleX(float sx) {
    m_scaleX = sx;
}
void Node::setScaleY(float sy) {
    m_scaleY = sy;
}
void Node::setRotation(float degrees) {
    m_rotation = degrees;
}
void Node::setContentSize(Size s) {
    m_contentSize = s;
}
void Node::setIgnoreAnchorForPosition(bool ignore) {
    m_ignoreAnchor = ignore;
}

AffineTransform Node::nodeToParentTransform() const {
    // T(position) · [T(anchor) if ignoring it for position] · R(clockwise) · S · T(-anchor)
    const Vec2 ap = anchorPointInPoints();
    float cs = 1;
    float sn = 0;
    if (m_rotation != 0) {
        const double rad = static_cast<double>(m_rotation) * std::numbers::pi / 180.0;
        cs = static_cast<float>(std::cos(rad));
        sn = static_cast<float>(std::sin(rad));
    }
    AffineTransform t;
    // At 90 degrees and scale 1 this gives about a = 0, b = -1, c = 1, d = 0, so the point (1, 0)
    // goes to (0, -1): clockwise with y pointing up.
    t.a = cs * m_scaleX;
    t.b = -sn * m_scaleX;
    t.c = sn * m_scaleY;
    t.d = cs * m_scaleY;
    Vec2 origin = m_position;
    if (m_ignoreAnchor) {
        // Cancels the anchor shift below when unrotated and unscaled, leaving the bottom-left
        // corner at the position.
        origin += ap;
    }
    // Makes the anchor land on origin. For a 100 x 50 node with a central anchor, turned 90
    // degrees at (200, 100), tx = 200 - 25 = 175 and ty = 100 + 50 = 150.
    t.tx = origin.x - (t.a * ap.x + t.c * ap.y);
    t.ty = origin.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) {
        // Each ancestor is applied after what has been gathered so far, from the innermost
        // outwards, and the root's own transform is included.
        t = p->nodeToParentTransform().after(t);
    }
    return t;
}

AffineTransform Node::worldToNodeTransform() const {
    return nodeToWorldTransform().inverted();
}
Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return worldToNodeTransform().apply(world);
}
Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().apply(local);
}

// Covers this node's own content only; children reaching outside it are not counted.
Rect Node::boundingBox() const {
    return nodeToParentTransform().applyRect({0, 0, m_contentSize.width, m_contentSize.height});
}

// --- actions

Action* Node::runAction(Action* action) {
    if (!action) {
        return nullptr;
    }
    // An action given to a node that is not running starts paused and waits for resumeTarget in
    // onEnter.
    Director::instance().actionManager().addAction(action, this, !isRunning());
    return action;
}

void Node::stopAction(Action* action) {
    if (action) {
        Director::instance().actionManager().removeAction(action);
    }
}

void Node::stopAllActions() {
    Director::instance().actionManager().removeAllActionsFromTarget(this);
}

int Node::numberOfRunningActions() const {
    return Director::instance().actionManager().numberOfRunningActions(this);
}

// --- timers

void Node::scheduleMember(CallbackKey key, Scheduler::Callback fn, double interval, bool repeat,
                          double delay) {
    // As with actions, a timer set before the node enters is held until onEnter.
    Director::instance().scheduler().schedule(this, key, std::move(fn), interval, repeat, delay,
                                              !isRunning());
}
void Node::unscheduleKey(CallbackKey key) {
    Director::instance().scheduler().unschedule(this, key);
}
bool Node::isKeyScheduled(CallbackKey key) const {
    return Director::instance().scheduler().isScheduled(this, key);
}
void Node::unscheduleAllCallbacks() {
    Director::instance().scheduler().unscheduleAll(this);
}

// --- lifecycle

void Node::onEnter() {
    // Set before the children are walked, so a child added from a callback is entered by addChild
    // itself.
    m_running = true;
    Director& d = Director::instance();
    d.scheduler().resumeTarget(this);
    d.actionManager().resumeTarget(this);
    RetainedCopy kids(children());
    for (Node* c : kids.nodes()) {
        // An earlier sibling's onEnter may have removed this child, or removed and re-added it so
        // that it is already running.
        if (c->m_parent == this && !c->m_running) {
            c->onEnter();
        }
    }
}

void Node::onEnterTransitionDidFinish() {
    RetainedCopy kids(children());
    for (Node* c : kids.nodes()) {
        if (c->m_parent == this) {
            c->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExit() {
    {
        // The inner scope drops the extra references before this node is paused. The node still
        // counts as running while its children exit.
        RetainedCopy kids(children());
        for (Node* c : kids.nodes()) {
            if (c->m_parent == this && c->m_running) {
                c->onExit();
            }
        }
    }
    Director& d = Director::instance();
    d.scheduler().pauseTarget(this);
    d.actionManager().pauseTarget(this);
    m_running = false;
}

void Node::cleanup() {
    Director& d = Director::instance();
    d.actionManager().removeAllActionsFromTarget(this);
    d.scheduler().unscheduleAll(this);
    d.eventDispatcher().removeListenersForNode(this);
    // Order is irrelevant here, so the list is copied unsorted. Children stay attached.
    RetainedCopy kids(m_children);
    for (Node* c : kids.nodes()) {
        if (c->m_parent == this) {
            c->cleanup();
        }
    }
}

// --- the event dispatcher's walk

void Node::visitFrontToBack(bool visibleOnly, EventTarget::Visitor& visitor) {
    // A hidden node hides its whole subtree from the walk.
    if (visibleOnly && !m_visible) {
        return;
    }
    // Reverse drawing order: front children (z >= 0, last first), the node, back children.
    const auto& kids = children();
    // Index of the first child with z >= 0. For z values -1, 0, 5 it is 1, and the visits go 5, 0,
    // this node, -1.
    std::size_t split = 0;
    while (split < kids.size() && kids[split]->localZOrder() < 0) {
        ++split;
    }
    for (std::size_t i = kids.size(); i-- > split;) {
        kids[i]->visitFrontToBack(visibleOnly, visitor);
    }
    visitor.visit(*this);
    for (std::size_t i = split; i-- > 0;) {
        kids[i]->visitFrontToBack(visibleOnly, visitor);
    }
}

// --- description

std::string Node::className() const {
    static std::unordered_map<std::type_index, std::string> cache;
    // Node is polymorphic, so this yields the derived type, not Node.
    const std::type_info& ti = typeid(*this);
    auto it = cache.find(std::type_index(ti));
    if (it != cache.end()) {
        return it->second;
    }
    int status = 0;
    char* name = abi::__cxa_demangle(ti.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && name) ? std::string(name) : std::string(ti.name());
    // The demangled name is allocated with malloc and belongs to the caller; freeing null after a
    // failure is harmless.
    std::free(name);
    cache.emplace(std::type_index(ti), result);
    return result;
}

// --- drawing

void Node::visit(Renderer& r, const AffineTransform& parentToFrame, float parentOpacity) {
    if (!m_visible) {
        return;
    }
    const AffineTransform toFrame = parentToFrame.after(nodeToParentTransform());
    // Opacity cascades: a child's effective opacity is its own times its parent's.
    const float opacity = parentOpacity * (static_cast<float>(m_opacity) / 255.0f);
    sortChildren();
    std::size_t i = 0;
    // Both loops share the index, so the second resumes at the first child with z >= 0, after the
    // node itself is drawn.
    for (; i < m_children.size() && m_children[i]->m_localZ < 0; ++i) {
        m_children[i]->visit(r, toFrame, opacity);
    }
    draw(r, toFrame, opacity);
    for (; i < m_children.size(); ++i) {
        m_children[i]->visit(r, toFrame, opacity);
    }
}

// A plain node draws nothing and serves only to group and place its children.
void Node::draw(Renderer& /*r*/, const AffineTransform& /*toFrame*/, float /*opacity*/) {}

} // namespace eng
