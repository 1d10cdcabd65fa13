// One touch or key as a backend reports it, kept until the frame that delivers it.
#pragma once

#include "core/Math.hpp"
#include "events/Event.hpp"

namespace eng {

/// Where an event came from: the game treats a mouse press as a touch, tests and traces tell
/// them apart.
enum class InputSource { Touch, Mouse, Key };

/// A touch (frame pixels: origin top-left, y down; the backend's id) or a key. The one queued
/// input of the engine: the director's queue holds these (and the headless harness's posts).
struct InputEvent {
    InputSource source = InputSource::Touch;
    TouchPhase phase = TouchPhase::Began;
    int id = 0;
    Vec2 pixel;
    KeyCode key = KeyCode::None;
    bool pressed = false;

    /// A finger's or the mouse's press, move or release (a pointer with a touch id).
    [[nodiscard]] bool isTouch() const { return source != InputSource::Key; }

    [[nodiscard]] static InputEvent ofTouch(TouchPhase phase, int id, Vec2 pixel,
                                            InputSource source = InputSource::Touch) {
        InputEvent e;
        e.source = source;
        e.phase = phase;
        e.id = id;
        e.pixel = pixel;
        return e;
    }
    [[nodiscard]] static InputEvent ofKey(KeyCode key, bool pressed) {
        InputEvent e;
        e.source = InputSource::Key;
        e.key = key;
        e.pressed = pressed;
        return e;
    }
};

} // namespace eng
