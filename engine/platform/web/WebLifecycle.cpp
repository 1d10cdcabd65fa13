// The browser backend's lifecycle: a hidden page, a page left or come back, and a phone held
// upright (the portrait pause) are the game's background, told to the frame loop at once.
#include "platform/web/WebPlatform.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

// clang-format off
EM_JS(void, web_show_portrait, (int on), {
    trelvaskPlatform.showPortrait(on);
});
// clang-format on

extern "C" {

EMSCRIPTEN_KEEPALIVE void trelvask_web_page_left(eng::WebPlatform* platform, int persisted) {
    platform->onPageLeft(persisted != 0);
}

EMSCRIPTEN_KEEPALIVE void trelvask_web_page_back(eng::WebPlatform* platform) {
    platform->onPageBack();
}

} // extern "C"

namespace eng {

namespace {

EM_BOOL onResizeEvent(int, const EmscriptenUiEvent*, void* user) {
    static_cast<WebPlatform*>(user)->onResize();
    return EM_FALSE;
}

EM_BOOL onVisibilityEvent(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    static_cast<WebPlatform*>(user)->onVisibility(e->hidden != 0);
    return EM_FALSE;
}

} // namespace

void WebPlatform::listenPage() {
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onResizeEvent);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibilityEvent);
    EmscriptenVisibilityChangeEvent v{};
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) {
        m_hidden = v.hidden != 0;
    }
}

void WebPlatform::updatePortrait() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const bool portrait = cssH > cssW;
    if (portrait != m_portrait) {
        m_portrait = portrait;
        web_show_portrait(portrait ? 1 : 0);
        deliverLifecycle();
    }
}

void WebPlatform::onVisibility(bool hidden) {
    m_hidden = hidden;
    deliverLifecycle();
}

void WebPlatform::onPageLeft(bool mayComeBack) {
    m_hidden = true;
    if (!mayComeBack) {
        m_quit = true;
    }
    deliverLifecycle();
}

void WebPlatform::onPageBack() {
    m_hidden = false;
    deliverLifecycle();
}

void WebPlatform::deliverLifecycle() {
    if (!m_sink) {
        return;
    }
    const bool nowPaused = paused();
    if (!m_options.scripted && nowPaused != m_sinkPaused) {
        m_sinkPaused = nowPaused;
        if (nowPaused) {
            // Fingers down when the page goes are lifted for the game.
            cancelPointers();
            m_sink->background();
        } else {
            m_sink->foreground();
        }
    }
    if (m_quit && !m_quitDelivered) {
        m_quitDelivered = true;
        // No animation frame may come to end the loop: the frame loop writes what the player
        // earned now.
        m_sink->quitNow();
    }
}

} // namespace eng
