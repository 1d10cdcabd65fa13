// Delivers touches and keys to listeners in scene-graph order; holds the app-wide input switch.
#pragma once

#include "core/Ref.hpp"
#include "events/EventListener.hpp"

#include <vector>

namespace eng {

/// The director hands it the running scene with each event (an EventTarget: the dispatcher
/// knows nothing else of the scene graph). Rules:
/// - Touch listeners are tried front-most node first: reverse drawing order over the whole
///   running scene (z-order, then order of arrival; a node's children with z >= 0 are in
///   front of it). Listeners of one node keep their order of registration.
/// - Skipped: disabled listeners, listeners of layers whose touch is off (the target says so:
///   EventTarget::takesTouches), of nodes not in
///   the running scene, and of nodes that are invisible or have an invisible ancestor.
///   Keys have no place on screen: keyboard listeners need a running node, not a visible one.
/// - A swallowing listener that claims a touch stops it there. Moved / ended / cancelled go
///   only to the listeners that claimed the touch (if still registered and enabled).
/// - Touches are told apart by id. A began on an id still held (its end was lost) drops the
///   old claims and starts a new touch.
/// - While the app-wide switch is off nothing is delivered and what arrives is dropped,
///   ends included (the claims of a touch whose end was dropped stay until that id begins
///   again).
/// - Delivery works on a snapshot: handlers may add or remove listeners and nodes, or
///   replace the scene.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    /// Retains `listener` and orders it by `node`'s place in the scene graph.
    void addListenerWithSceneGraphPriority(EventListener* listener, EventTarget* node);
    void removeListener(EventListener* listener);
    void removeListenersForNode(const EventTarget* node);
    /// Enables or disables every listener of `type` registered for `node`.
    void setListenersEnabledForNode(const EventTarget* node, EventListener::Type type, bool enabled);
    [[nodiscard]] int listenerCount(const EventTarget* node) const;
    [[nodiscard]] std::size_t listenerCount() const { return m_listeners.size(); }

    /// The app-wide switch. Records trace::input(enabled) when the value changes.
    void setEnabled(bool on);
    [[nodiscard]] bool isEnabled() const { return m_enabled; }

    /// Delivery entry points (the director calls these at the start of a frame, with the
    /// running scene; null: nothing runs, so nothing is delivered).
    void dispatchTouch(EventTarget* scene, TouchPhase phase, int id, Vec2 world, Vec2 pixel);
    void dispatchKey(EventTarget* scene, KeyCode key, bool pressed);
    /// Ids of touches currently down and tracked.
    [[nodiscard]] std::size_t activeTouchCount() const { return m_touches.size(); }

    /// Drops every listener and touch; the switch goes back on (no trace record).
    void clear();

private:
    struct Claim {
        RefPtr<Touch> touch;
        std::vector<RefPtr<TouchListener>> listeners;
    };
    void collect(EventTarget* scene, EventListener::Type type);
    [[nodiscard]] bool deliverable(const EventListener* l) const;
    void deliverToClaimants(TouchPhase phase, Touch* touch,
                            const std::vector<RefPtr<TouchListener>>& listeners);

    std::vector<RefPtr<EventListener>> m_listeners;
    std::vector<Claim> m_touches;
    std::vector<RefPtr<EventListener>> m_snapshot;
    std::vector<RefPtr<TouchListener>> m_claimants; // reused by moves and ends, so a drag allocates nothing
    bool m_enabled = true;
};

} // namespace eng
