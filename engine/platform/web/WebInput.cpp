// The browser backend's input: fingers, the mouse and Escape from the html5 callbacks, Back from
// the page, each handed to the frame loop as it comes (none while scripted or paused), which
// queues it once for the next engine frame.
#include "platform/web/WebPlatform.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

// clang-format off
EM_JS(void, web_touched, (int source, int phase, int id), {
    trelvaskPlatform.touched(source, phase, id);
});
// clang-format on

extern "C" {

EMSCRIPTEN_KEEPALIVE void trelvask_web_back(eng::WebPlatform* platform) {
    platform->onBack();
}

} // extern "C"

namespace eng {

namespace {

EM_BOOL onTouchEvent(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* p = static_cast<WebPlatform*>(user);
    TouchPhase phase = TouchPhase::Began;
    switch (type) {
    case EMSCRIPTEN_EVENT_TOUCHSTART:
        phase = TouchPhase::Began;
        break;
    case EMSCRIPTEN_EVENT_TOUCHMOVE:
        phase = TouchPhase::Moved;
        break;
    case EMSCRIPTEN_EVENT_TOUCHEND:
        phase = TouchPhase::Ended;
        break;
    default:
        phase = TouchPhase::Cancelled;
        break;
    }
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) {
            continue;
        }
        p->onFinger(phase, t.identifier, p->cssToFrame(t.clientX, t.clientY));
    }
    // Taken: no scrolling, no zoom, no mouse events made up after the touch.
    return EM_TRUE;
}

EM_BOOL onMouseEvent(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* p = static_cast<WebPlatform*>(user);
    const Vec2 at = p->cssToFrame(e->clientX, e->clientY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e->button == 0) {
        p->onMouse(TouchPhase::Began, at);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        p->onMouse(TouchPhase::Moved, at);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) {
        p->onMouse(TouchPhase::Ended, at);
    }
    return EM_FALSE;
}

EM_BOOL onKeyEvent(int type, const EmscriptenKeyboardEvent* e, void* user) {
    if (std::strcmp(e->key, "Escape") != 0) {
        return EM_FALSE;
    }
    static_cast<WebPlatform*>(user)->onKey(KeyCode::Back, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;
}

} // namespace

void WebPlatform::listenInput() {
    listenCanvas();
    // Move and release on the whole page, so a drag that leaves the canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouseEvent);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouseEvent);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyEvent);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyEvent);
}

void WebPlatform::listenCanvas() {
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouchEvent);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouchEvent);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouchEvent);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouchEvent);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouseEvent);
}

void WebPlatform::onPointer(TouchPhase phase, TouchIds::Kind kind, long pointer, Vec2 pixel) {
    if (m_options.scripted || paused() || !m_sink) {
        return;
    }
    // A pointer pressed again without a lift keeps its id; one the game never saw pressed is not
    // moved or lifted either.
    int id = m_pointers.find(kind, pointer);
    if (id < 0 && phase == TouchPhase::Began) {
        id = m_pointers.press(kind, pointer);
    }
    if (id < 0) {
        return;
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        m_pointers.lift(kind, pointer);
    }
    m_last[static_cast<std::size_t>(id)] = pixel;
    const InputSource source = kind == TouchIds::Kind::Mouse ? InputSource::Mouse : InputSource::Touch;
    // Straight to the frame loop, which queues it for the next engine frame.
    m_sink->touch(phase, id, pixel, source);
    web_touched(static_cast<int>(source), static_cast<int>(phase), id);
}

void WebPlatform::onFinger(TouchPhase phase, long identifier, Vec2 pixel) {
    onPointer(phase, TouchIds::Kind::Finger, identifier, pixel);
}

void WebPlatform::onMouse(TouchPhase phase, Vec2 pixel) {
    // The mouse takes the lowest free id beside the fingers, as on the desktop.
    onPointer(phase, TouchIds::Kind::Mouse, 0, pixel);
}

void WebPlatform::cancelPointers() {
    for (int id = 0; id < m_pointers.maxIds(); ++id) {
        if (m_pointers.held(id)) {
            const InputSource source =
                m_pointers.kindOf(id) == TouchIds::Kind::Mouse ? InputSource::Mouse : InputSource::Touch;
            m_sink->touch(TouchPhase::Cancelled, id, m_last[static_cast<std::size_t>(id)], source);
        }
    }
    m_pointers.clear();
}

void WebPlatform::onKey(KeyCode key, bool pressed) {
    if (m_options.scripted || paused() || !m_sink) {
        return;
    }
    m_sink->key(key, pressed);
}

void WebPlatform::onBack() {
    onKey(KeyCode::Back, true);
    onKey(KeyCode::Back, false);
}

} // namespace eng
