// Listeners for touches (one by one) and keys, registered with the event dispatcher.
#pragma once

#include "events/Event.hpp"
#include "events/EventTarget.hpp"

#include <functional>

namespace eng {

class EventListener : public Ref {
public:
    enum class Type { Touch, Keyboard };

    [[nodiscard]] Type type() const { return m_type; }
    /// A disabled listener is skipped (Layer::setTouchEnabled switches these).
    void setEnabled(bool on) { m_enabled = on; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    /// The node whose scene-graph place orders this listener (null until registered).
    [[nodiscard]] EventTarget* node() const { return m_node; }
    [[nodiscard]] bool isRegistered() const { return m_registered; }

protected:
    explicit EventListener(Type t) : m_type(t) {}

private:
    friend class EventDispatcher;
    Type m_type;
    bool m_enabled = true;
    bool m_registered = false;
    EventTarget* m_node = nullptr;
};

/// One-by-one touches: `onTouchBegan` returns whether the listener claims the touch;
/// only a claiming listener gets that touch's moved / ended / cancelled.
class TouchListener : public EventListener {
public:
    static TouchListener* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    /// A swallowing listener that claims a touch keeps it from the listeners behind it.
    void setSwallowTouches(bool on) { m_swallow = on; }
    [[nodiscard]] bool isSwallowTouches() const { return m_swallow; }

private:
    TouchListener() : EventListener(Type::Touch) {}
    bool m_swallow = false;
};

class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    KeyboardListener() : EventListener(Type::Keyboard) {}
};

} // namespace eng
