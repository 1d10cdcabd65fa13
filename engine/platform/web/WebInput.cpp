// The browser backend's input: fingers, the mouse and Escape from the html5 callbacks, Back from
// the page, each queued once for the next frame (none while scripted or paused).
#include "platform/web/WebPlatform.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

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

void WebPlatform::onTouch(TouchPhase phase, int id, Vec2 pixel) {
    if (m_options.scripted || paused()) {
        return;
    }
    if (phase == TouchPhase::Began) {
        m_down[id] = pixel;
    } else if (phase == TouchPhase::Moved) {
        auto it = m_down.find(id);
        if (it == m_down.end()) {
            return;
        }
        it->second = pixel;
    } else if (m_down.erase(id) == 0) {
        return;
    }
    m_queue.push_back(InputEvent::ofTouch(phase, id, pixel));
}

void WebPlatform::onFinger(TouchPhase phase, long identifier, Vec2 pixel) {
    // A finger pressed again without a lift keeps its id.
    int id = m_fingers.find(TouchIds::Kind::Finger, identifier);
    if (id < 0 && phase == TouchPhase::Began) {
        id = m_fingers.press(TouchIds::Kind::Finger, identifier);
    }
    if (id < 0) {
        return;
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        m_fingers.lift(TouchIds::Kind::Finger, identifier);
    }
    onTouch(phase, id, pixel);
}

void WebPlatform::onMouse(TouchPhase phase, Vec2 pixel) {
    // The mouse is touch 0 beside the fingers' own ids, as a phone's pointer index 0.
    if (phase == TouchPhase::Began) {
        m_mouseDown = true;
    } else if (!m_mouseDown) {
        return;
    } else if (phase != TouchPhase::Moved) {
        m_mouseDown = false;
    }
    onTouch(phase, 0, pixel);
}

void WebPlatform::onKey(KeyCode key, bool pressed) {
    if (m_options.scripted || paused()) {
        return;
    }
    m_queue.push_back(InputEvent::ofKey(key, pressed));
}

void WebPlatform::onBack() {
    onKey(KeyCode::Back, true);
    onKey(KeyCode::Back, false);
}

} // namespace eng
