// Input values handed to listeners: key codes, touch phases, touches and the event itself.
#pragma once

#include "core/Math.hpp"
#include "core/Ref.hpp"

namespace eng {

class EventTarget;

/// Key codes. 6 is the Back key (Android Back; Escape on the desktop).
enum class KeyCode : int {
    None = 0,
    Pause = 1,
    Back = 6,
    Backspace = 7,
    Tab = 8,
    Menu = 15,
    Enter = 35,
    Space = 59,
    LeftArrow = 26,
    RightArrow = 27,
    UpArrow = 28,
    DownArrow = 29,
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// One finger. World locations are in design units (origin bottom-left), view locations in
/// frame pixels (origin top-left, y down).
class Touch : public Ref {
public:
    /// A new touch at `world` / `pixel` (the dispatcher makes these).
    static Touch* create(int id, Vec2 world, Vec2 pixel);

    [[nodiscard]] int id() const { return m_id; }
    [[nodiscard]] Vec2 location() const { return m_location; }
    [[nodiscard]] Vec2 locationInView() const { return m_view; }
    [[nodiscard]] Vec2 previousLocation() const { return m_previous; }
    [[nodiscard]] Vec2 previousLocationInView() const { return m_previousView; }
    [[nodiscard]] Vec2 startLocation() const { return m_start; }
    [[nodiscard]] Vec2 startLocationInView() const { return m_startView; }
    /// location() - previousLocation().
    [[nodiscard]] Vec2 delta() const { return m_location - m_previous; }

    /// The finger moved: the current location becomes the previous one.
    void moveTo(Vec2 world, Vec2 pixel);

private:
    Touch() = default;
    int m_id = 0;
    Vec2 m_location, m_view, m_previous, m_previousView, m_start, m_startView;
};

enum class EventType { Touch, Keyboard };

/// What a handler gets along with the touch or key. `stopPropagation()` keeps the event
/// from the listeners after the current one.
class Event {
public:
    Event(TouchPhase phase) : m_type(EventType::Touch), m_phase(phase) {} // NOLINT: converts
    Event(KeyCode key, bool pressed) : m_type(EventType::Keyboard), m_key(key), m_pressed(pressed) {}

    [[nodiscard]] EventType type() const { return m_type; }
    [[nodiscard]] TouchPhase touchPhase() const { return m_phase; }
    [[nodiscard]] KeyCode keyCode() const { return m_key; }
    [[nodiscard]] bool isPressed() const { return m_pressed; }
    /// The node of the listener being called.
    [[nodiscard]] EventTarget* currentTarget() const { return m_target; }
    void setCurrentTarget(EventTarget* n) { m_target = n; }
    void stopPropagation() { m_stopped = true; }
    [[nodiscard]] bool isStopped() const { return m_stopped; }

private:
    EventType m_type;
    TouchPhase m_phase = TouchPhase::Began;
    KeyCode m_key = KeyCode::None;
    bool m_pressed = false;
    bool m_stopped = false;
    EventTarget* m_target = nullptr;
};

} // namespace eng
