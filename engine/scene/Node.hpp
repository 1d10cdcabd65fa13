// The scene-graph node: geometry, children, lifecycle, actions and timers.
#pragma once

#include "actions/ActionTarget.hpp"
#include "core/Math.hpp"
#include "core/Ref.hpp"
#include "events/EventTarget.hpp"
#include "scheduler/Scheduler.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Action;
class Renderer;

/// A node owns its children (retains them). Position is in the parent's space; rotation is
/// in degrees, clockwise positive, kept exactly as set; the anchor point is a fraction of the
/// content size about which the node scales and rotates and which sits at its position.
/// Children draw in local z-order, ties broken by order of arrival; negative z draws
/// before the parent. It is what actions change (ActionTarget) and what listeners hang on
/// (EventTarget).
///
///     auto* s = Sprite::create("Cloud-1.png");
///     s->setPosition({100, 200});
///     layer->addChild(s, 10);
///     s->runAction(MoveBy::create(2.0f, {50, 0}));
///     layer->scheduleOnce(&MyLayer::later, 0.5);
class Node : public Ref, public ActionTarget, public EventTarget {
public:
    static Node* create();
    virtual bool init();

    // --- tree
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    /// Detaches `child`; with `cleanup` its actions and timers (and its subtree's) stop.
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent();
    void removeAllChildren();
    [[nodiscard]] Node* parent() const { return m_parent; }
    /// Children in drawing order (z-order, then order of arrival).
    [[nodiscard]] const std::vector<Node*>& children() const;
    [[nodiscard]] Node* childByTag(int tag) const;

    void setLocalZOrder(int z);
    [[nodiscard]] int localZOrder() const { return m_localZ; }
    [[nodiscard]] std::uint64_t orderOfArrival() const { return m_arrival; }

    // --- geometry
    void setPosition(Vec2 p) override;
    void setPosition(float x, float y) { setPosition({x, y}); }
    void setPositionX(float x) { setPosition({x, m_position.y}); }
    void setPositionY(float y) { setPosition({m_position.x, y}); }
    [[nodiscard]] Vec2 position() const override { return m_position; }
    [[nodiscard]] float positionX() const { return m_position.x; }
    [[nodiscard]] float positionY() const { return m_position.y; }

    virtual void setAnchorPoint(Vec2 a);
    [[nodiscard]] Vec2 anchorPoint() const { return m_anchor; }
    [[nodiscard]] Vec2 anchorPointInPoints() const;

    void setScale(float s);
    void setScale(float sx, float sy) override;
    void setScaleX(float sx);
    void setScaleY(float sy);
    [[nodiscard]] float scaleX() const override { return m_scaleX; }
    [[nodiscard]] float scaleY() const override { return m_scaleY; }
    /// The x scale (for nodes scaled uniformly).
    [[nodiscard]] float scale() const { return m_scaleX; }

    void setRotation(float degrees) override;
    [[nodiscard]] float rotation() const override { return m_rotation; }

    void setVisible(bool v) override { m_visible = v; }
    [[nodiscard]] bool isVisible() const { return m_visible; }

    virtual void setContentSize(Size s);
    [[nodiscard]] Size contentSize() const { return m_contentSize; }

    virtual void setOpacity(std::uint8_t o) { m_opacity = o; }
    [[nodiscard]] std::uint8_t opacity() const { return m_opacity; }

    void setTag(int tag) { m_tag = tag; }
    [[nodiscard]] int tag() const { return m_tag; }
    void setName(std::string n) { m_name = std::move(n); }
    [[nodiscard]] const std::string& name() const { return m_name; }

    /// Layers and scenes are placed by their bottom-left corner whatever their anchor.
    void setIgnoreAnchorForPosition(bool ignore);
    [[nodiscard]] bool ignoresAnchorForPosition() const { return m_ignoreAnchor; }

    // --- transforms
    [[nodiscard]] AffineTransform nodeToParentTransform() const;
    [[nodiscard]] AffineTransform nodeToWorldTransform() const;
    [[nodiscard]] AffineTransform worldToNodeTransform() const;
    [[nodiscard]] Vec2 convertToNodeSpace(Vec2 world) const;
    [[nodiscard]] Vec2 convertToWorldSpace(Vec2 local) const;
    /// Content rectangle through nodeToParentTransform: the box in the parent's space.
    [[nodiscard]] Rect boundingBox() const;

    // --- actions
    /// Starts `action` on this node (retained by the action manager); returns it.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    [[nodiscard]] int numberOfRunningActions() const;

    // --- timers: callbacks identified by (this node, member function)
    template <class T> void scheduleOnce(void (T::*fn)(float), double delay) {
        scheduleMember(CallbackKey::of(fn), bind(fn), 0, false, delay);
    }
    template <class T> void schedule(void (T::*fn)(float), double interval = 0, double delay = 0) {
        scheduleMember(CallbackKey::of(fn), bind(fn), interval, true, delay);
    }
    template <class T> void unschedule(void (T::*fn)(float)) { unscheduleKey(CallbackKey::of(fn)); }
    template <class T> [[nodiscard]] bool isScheduled(void (T::*fn)(float)) const {
        return isKeyScheduled(CallbackKey::of(fn));
    }
    void scheduleMember(CallbackKey key, Scheduler::Callback fn, double interval, bool repeat, double delay);
    void unscheduleKey(CallbackKey key);
    [[nodiscard]] bool isKeyScheduled(CallbackKey key) const;
    void unscheduleAllCallbacks();

    // --- lifecycle: enter parent first, exit children first
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    /// Stops this subtree's actions and timers (called when it leaves the running scene for good).
    virtual void cleanup();
    [[nodiscard]] bool isRunning() const override { return m_running; }

    // --- what the actions and the event dispatcher ask of a node
    [[nodiscard]] Ref& asRef() override { return *this; }
    void visitFrontToBack(bool visibleOnly, EventTarget::Visitor& visitor) override;

    // --- description, for the trace's tree dump
    /// "node", "layer", "scene", "sprite", "menu", "menu item", "particles", ...
    [[nodiscard]] virtual const char* kind() const { return "node"; }
    /// The dynamic type's name, demangled ("Main_Screen", "eng::Sprite").
    [[nodiscard]] std::string className() const;
    /// The file of the picture shown (sprites, menu items), else empty.
    [[nodiscard]] virtual std::string pictureName() const { return {}; }

    // --- drawing
    /// Draws this node and its children; `parentToFrame` maps the parent's space to frame pixels.
    virtual void visit(Renderer& r, const AffineTransform& parentToFrame, float parentOpacity);
    /// Draws this node alone (sprites, particles); `toFrame` maps its content to frame pixels.
    virtual void draw(Renderer& r, const AffineTransform& toFrame, float opacity);

protected:
    Node();
    ~Node() override;
    /// Node::init(), then the setup of a screen's roots (scenes, layers): content size = window
    /// size, anchor (0.5, 0.5), placed by its bottom-left corner.
    bool initFillingWindow();

private:
    template <class T> Scheduler::Callback bind(void (T::*fn)(float)) {
        T* self = static_cast<T*>(this);
        return [self, fn](float dt) { (self->*fn)(dt); };
    }
    void sortChildren() const;

    Node* m_parent = nullptr;
    mutable std::vector<Node*> m_children;
    mutable bool m_childrenDirty = false;
    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;
    float m_scaleX = 1;
    float m_scaleY = 1;
    float m_rotation = 0;
    int m_localZ = 0;
    std::uint64_t m_arrival = 0;
    int m_tag = -1;
    std::uint8_t m_opacity = 255;
    bool m_visible = true;
    bool m_running = false;
    bool m_ignoreAnchor = false;
    std::string m_name;
};

} // namespace eng
