// SDL event translation: mouse and fingers as touches, Back key, focus and window changes.
#include "platform/sdl/detail/SdlInput.hpp"

namespace eng {

namespace {
// The mouse is one pointer of its own beside the fingers.
constexpr std::int64_t kMouse = 0;
// The kind goes with each lookup in m_ids, because SDL may number a finger 0 as well, the value of
// kMouse.
constexpr auto kFinger = TouchIds::Kind::Finger;
constexpr auto kMousePointer = TouchIds::Kind::Mouse;
constexpr InputSource sourceOf(TouchIds::Kind kind) {
    return kind == kMousePointer ? InputSource::Mouse : InputSource::Touch;
}
} // namespace

SdlInput::SdlInput() = default;

// Ends the touches still held when the game loses the window. A cancel has no event to take a
// position from, so each one is sent at the last position kept in m_last. m_backDown stays as it
// was, so a Back release that comes later is still passed on.
void SdlInput::cancelAll(InputSink& sink) {
    for (int i = 0; i < kMaxTouches; ++i) {
        if (m_ids.held(i)) {
            sink.touch(TouchPhase::Cancelled, i, m_last[static_cast<std::size_t>(i)],
                       sourceOf(m_ids.kindOf(i)));
        }
    }
    // Cleared after the loop, which still asks for held ids and their kinds. A pointer that is
    // physically down from before then has no id, and its later moves and release are dropped.
    m_ids.clear();
}

// Pointer and Back events go straight to the sink; what concerns the window or the app is returned
// for the caller to act on.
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
        // One user action can send several of these. Each gives Background, and
        // SdlPlatform::pumpEvents acts on the first only.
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
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            const int id = m_ids.press(kMousePointer, kMouse);
            // A negative id means no touch was started. It must not reach m_last, where it would
            // index outside the array.
            if (id >= 0) {
                const Vec2 p{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                m_last[static_cast<std::size_t>(id)] = p;
                sink.touch(TouchPhase::Began, id, p, InputSource::Mouse);
            }
        }
        return WindowSignal::None;
    case SDL_MOUSEMOTION:
        // The mouse has an id only while its left button is held, so plain hovering sends nothing.
        if (const int id = m_ids.find(kMousePointer, kMouse);
            id >= 0 && e.motion.which != SDL_TOUCH_MOUSEID) {
            const Vec2 p{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            m_last[static_cast<std::size_t>(id)] = p;
            sink.touch(TouchPhase::Moved, id, p, InputSource::Mouse);
        }
        return WindowSignal::None;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            // lift() gives the id back as it ends the touch, so m_last needs no update here.
            if (const int id = m_ids.lift(kMousePointer, kMouse); id >= 0) {
                const Vec2 p{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                sink.touch(TouchPhase::Ended, id, p, InputSource::Mouse);
            }
        }
        return WindowSignal::None;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // SDL gives finger positions as 0..1 of the window, the mouse in window units. Scaling
        // puts both in one space: x 0.25 in a window 1024 wide is 256.
        const Vec2 p{e.tfinger.x * windowPixels.width, e.tfinger.y * windowPixels.height};
        if (e.type == SDL_FINGERDOWN) {
            // Pressed twice without a lift: the first press holds.
            const int id = m_ids.press(kFinger, e.tfinger.fingerId);
            if (id < 0) {
                return WindowSignal::None;
            }
            m_last[static_cast<std::size_t>(id)] = p;
            sink.touch(TouchPhase::Began, id, p);
            return WindowSignal::None;
        }
        // A move keeps the id, a release gives it up. A finger without a press here, or one
        // already cancelled, has none and is ignored.
        const int id = e.type == SDL_FINGERMOTION ? m_ids.find(kFinger, e.tfinger.fingerId)
                                                  : m_ids.lift(kFinger, e.tfinger.fingerId);
        if (id < 0) {
            return WindowSignal::None;
        }
        m_last[static_cast<std::size_t>(id)] = p;
        sink.touch(e.type == SDL_FINGERMOTION ? TouchPhase::Moved : TouchPhase::Ended, id, p);
        return WindowSignal::None;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ||
            e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
            // A held key repeats its press; only the first one counts.
            if (e.type == SDL_KEYDOWN && e.key.repeat) {
                return WindowSignal::None;
            }
            // A release without its press here (the Escape that closed a dialog box, pressed in the
            // box) is no Back: it would open the dialog again.
            if (e.type == SDL_KEYUP && !m_backDown) {
                return WindowSignal::None;
            }
            // Escape and the Back key share this flag. Down, up, up sends a press and one release,
            // since the second up finds it false.
            m_backDown = e.type == SDL_KEYDOWN;
            sink.key(KeyCode::Back, e.type == SDL_KEYDOWN);
        }
        return WindowSignal::None;
    default:
        return WindowSignal::None;
    }
}

} // namespace eng
