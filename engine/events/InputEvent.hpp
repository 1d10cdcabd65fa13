// One touch or key as a backend reports it, kept until the frame that delivers it.
#pragma once

#include "core/Math.hpp"
#include "events/Event.hpp"

namespace eng {

/// A touch (frame pixels: origin top-left, y down; the backend's id) or a key. The one queued
/// input of the engine: the backends' queues and the director's hold these.
struct InputEvent {
    bool touch = true;
    TouchPhase phase = TouchPhase::Began;
    int id = 0;
    Vec2 pixel;
    KeyCode key = KeyCode::None;
    bool pressed = false;

    [[nodiscard]] static InputEvent ofTouch(TouchPhase phase, int id, Vec2 pixel) {
        InputEvent e;
        e.phase = phase;
        e.id = id;
        e.pixel = pixel;
        return e;
    }
    [[nodiscard]] static InputEvent ofKey(KeyCode key, bool pressed) {
        InputEvent e;
        e.touch = false;
        e.key = key;
        e.pressed = pressed;
        return e;
    }
};

} // namespace eng
