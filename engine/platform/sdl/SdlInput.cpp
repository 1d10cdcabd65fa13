// SDL event translation: mouse and fingers as touches, Back key, focus and window changes.
#include "platform/sdl/SdlInput.hpp"

namespace eng {

// Turns SDL events into touches and Back key events for an InputSink, and hands window and app
// changes back to the caller as a WindowSignal. Mouse and fingers draw their touch ids from one
// pool, m_used: an id is taken at the press, kept through the moves and given back at the lift or
// by cancelAll. m_mouseId remembers the mouse's id while its button is held, and fingerSlot finds
// a finger's id from the one SDL gave it. m_last holds the latest point of each held touch for
// cancelAll.
SdlInput::SdlInput() {
    m_finger.fill(0);
}

int SdlInput::takeId() {
    // The lowest free id wins, so a touch that starts while no other is held gets id 0. When all
    // are taken the result is -1 and the press is dropped.
    for (int i = 0; i < kMaxTouches; ++i) {
        if (!m_used[static_cast<std::size_t>(i)]) {
            m_used[static_cast<std::size_t>(i)] = true;
            return i;
        }
    }
    return -1;
}

int SdlInput::fingerSlot(SDL_FingerID finger) const {
    for (int i = 0; i < kMaxTouches; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // A lift leaves the old value in m_finger, so the value alone proves nothing; both flags
        // must be set as well.
        if (m_used[k] && m_isFinger[k] && m_finger[k] == finger) {
            return i;
        }
    }
    return -1;
}

void SdlInput::cancelAll(InputSink& sink) {
    for (int i = 0; i < kMaxTouches; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (m_used[k]) {
            // No event supplies a position here, so the touch is cancelled at its last known
            // point.
            sink.touch(TouchPhase::Cancelled, i, m_last[k]);
            m_used[k] = false;
            m_isFinger[k] = false;
        }
    }
    // Makes a later release of the button count for nothing and lets the next press start a new
    // touch.
    m_mouseId = -1;
}

// Signals are only returned: on Background the held touches stay held until cancelAll is called.
WindowSignal SdlInput::handle(const SDL_Event& e, Size windowPixels, InputSink& sink) {
    switch (e.type) {
    case SDL_QUIT:
        return WindowSignal::Quit;
    case SDL_APP_WILLENTERBACKGROUND:
        return WindowSignal::Background;
    case SDL_APP_DIDENTERFOREGROUND:
        return WindowSignal::Foreground;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            return WindowSignal::Quit;
        // One change can raise several of these events in turn, so the caller may get Background
        // more than once in a row.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            return WindowSignal::Background;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            return WindowSignal::Foreground;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            return WindowSignal::Resized;
        default:
            return WindowSignal::None;
        }
    case SDL_MOUSEBUTTONDOWN:
        // Touch screens also send mouse events for their fingers; the finger events count.
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && m_mouseId < 0) {
            // If no id is free this stays -1, so the moves and the release of that press are
            // ignored too.
            m_mouseId = takeId();
            if (m_mouseId >= 0) {
                const Vec2 p{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                m_last[static_cast<std::size_t>(m_mouseId)] = p;
                sink.touch(TouchPhase::Began, m_mouseId, p);
            }
        }
        return WindowSignal::None;
    case SDL_MOUSEMOTION:
        // Motion with the button up is no touch, so hovering is not reported.
        if (m_mouseId >= 0 && e.motion.which != SDL_TOUCH_MOUSEID) {
            const Vec2 p{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            m_last[static_cast<std::size_t>(m_mouseId)] = p;
            sink.touch(TouchPhase::Moved, m_mouseId, p);
        }
        return WindowSignal::None;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && m_mouseId >= 0) {
            const Vec2 p{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            sink.touch(TouchPhase::Ended, m_mouseId, p);
            m_used[static_cast<std::size_t>(m_mouseId)] = false;
            m_mouseId = -1;
        }
        return WindowSignal::None;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // SDL gives finger positions as 0 to 1 across the window, while mouse positions are
        // already in window units. In a window 1280 wide, x 0.5 becomes 640.
        const Vec2 p{e.tfinger.x * windowPixels.width, e.tfinger.y * windowPixels.height};
        int id = fingerSlot(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
            if (id >= 0) {
                return WindowSignal::None; // pressed twice without a lift: keep the first
            }
            id = takeId();
            if (id < 0) {
                return WindowSignal::None;
            }
            const auto k = static_cast<std::size_t>(id);
            m_isFinger[k] = true;
            m_finger[k] = e.tfinger.fingerId;
            m_last[k] = p;
            sink.touch(TouchPhase::Began, id, p);
            return WindowSignal::None;
        }
        // This finger has no held touch: its press found no free id, or cancelAll has ended it
        // since. Its moves and lift are dropped.
        if (id < 0) {
            return WindowSignal::None;
        }
        const auto k = static_cast<std::size_t>(id);
        m_last[k] = p;
        if (e.type == SDL_FINGERMOTION) {
            sink.touch(TouchPhase::Moved, id, p);
        } else {
            sink.touch(TouchPhase::Ended, id, p);
            // The id is given back only after the sink has been told of the end, so it cannot be
            // taken again before that.
            m_used[k] = false;
            m_isFinger[k] = false;
        }
        return WindowSignal::None;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ||
            e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
            // Key repeat is dropped, so holding the key down counts as a single press.
            if (e.type == SDL_KEYDOWN && e.key.repeat) {
                return WindowSignal::None;
            }
            // A release without its press here (the Escape that closed a dialog box, pressed in the
            // box) is no Back: it would open the dialog again.
            if (e.type == SDL_KEYUP && !m_backDown) {
                return WindowSignal::None;
            }
            // Set by the press and cleared by the release, so each release that is passed on has a
            // press before it. Escape and Back share this one flag.
            m_backDown = e.type == SDL_KEYDOWN;
            sink.key(KeyCode::Back, e.type == SDL_KEYDOWN);
        }
        return WindowSignal::None;
    default:
        return WindowSignal::None;
    }
}

} // namespace eng
