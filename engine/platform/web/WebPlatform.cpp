// The browser backend's loop: animation frames in, the engine's steps and one draw out; the
// platform contract's plain answers. Its other jobs have a file each: WebCanvas.cpp (the frame and
// its drawing buffer), WebInput.cpp, WebLifecycle.cpp (and the portrait pause), WebGpuContext.cpp,
// WebStorageBridge.cpp.
#include "platform/web/WebPlatform.hpp"

#include "core/Log.hpp"
#include "render/SoftwareRenderer.hpp"
#include "render/gles2/Gles2Renderer.hpp"
#include "scene/Director.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>

namespace {

/// A paused page (hidden, or behind "Turn the device") draws at most once in this long.
constexpr double kPausedDrawGap = 1.0;

} // namespace

// The page's side is web/site/platform.js; these only carry values across.
// clang-format off
EM_JS(void, web_page_init, (void* platform), {
    trelvaskPlatform.init(Module, platform);
});

EM_JS(void, web_page_detach, (), {
    trelvaskPlatform.detach();
});

EM_JS(void, web_frame_stepped, (int steps, double gameFrame), {
    trelvaskPlatform.frameStepped(steps, gameFrame);
});

EM_JS(int, web_confirm, (const char* text), {
    return trelvaskPlatform.confirm(UTF8ToString(text)) ? 1 : 0;
});

EM_JS(void, web_blit, (const void* pixels, int width, int height), {
    trelvaskPlatform.blit(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
});

EM_JS(void, web_set_title, (const char* title), {
    trelvaskPlatform.setTitle(UTF8ToString(title));
});

EM_JS(void, web_frame_presented, (const char* renderer), {
    if (trelvaskPlatform.presented()) trelvaskPlatform.firstFrame(UTF8ToString(renderer));
});
// clang-format on

extern "C" {

EMSCRIPTEN_KEEPALIVE void trelvask_web_log(const char* line) {
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    eng::log::write("%s", line);
}

} // extern "C"

namespace eng {

namespace {

void animationFrame(void* user) {
    static_cast<WebPlatform*>(user)->onAnimationFrame(emscripten_get_now() / 1000.0);
}

} // namespace

WebPlatform::WebPlatform(Options options) : m_options(options) {
    web_page_init(this);
    listenInput();
    listenPage();
    onResize();
    m_resized = false;
    listenStorage();
}

WebPlatform::~WebPlatform() {
    stopStorage();
    emscripten_cancel_main_loop();
    releaseGpu();
    web_page_detach();
}

bool WebPlatform::canOpenWindow(std::string* why) const {
    int w = 0, h = 0;
    if (emscripten_get_canvas_element_size(kCanvas, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS) {
        if (why) {
            *why = "the page has no canvas";
        }
        return false;
    }
    return true;
}

void WebPlatform::pumpEvents(PlatformEvents& sink) {
    m_sink = &sink;
    deliverLifecycle();
    if (m_resized) {
        m_resized = false;
        sink.resized();
    }
}

double WebPlatform::now() const {
    return emscripten_get_now() / 1000.0;
}

void WebPlatform::run(FrameStep& frame) {
    m_frameStep = &frame;
    // The game launched just now: the time until the first animation frame is the game's too.
    m_pacer.start(now());
    // The browser calls back on each animation frame; run() returns to the page at once.
    emscripten_set_main_loop_arg(&animationFrame, this, 0, EM_FALSE);
}

void WebPlatform::onAnimationFrame(double nowSeconds) {
    if (!m_frameStep) {
        return;
    }
    // The game's clock keeps wall time however slow drawing is: the steps owed update only,
    // and the frame is drawn once after them.
    const int steps = m_options.scripted ? m_options.stepsPerFrame : m_pacer.stepsOwed(nowSeconds);
    for (int i = 0; i < steps; ++i) {
        if (!m_frameStep->update()) {
            m_frameStep = nullptr;
            emscripten_cancel_main_loop();
            return;
        }
    }
    if (steps > 0) {
        if (drawsNow(nowSeconds)) {
            m_frameStep->draw();
            if (!paused()) {
                bufferFrameDrawn(nowSeconds);
            }
        }
        web_frame_stepped(steps, static_cast<double>(Director::instance().frameIndex()));
    }
}

bool WebPlatform::drawsNow(double nowSeconds) {
    // A scripted run draws every frame: its screenshots and traces keep to its own clock.
    if (m_options.scripted || !paused()) {
        m_pausedDrawAt = -1;
        return true;
    }
    // Nobody sees a paused page: its clock stands still, and a frame a second is plenty.
    m_governor.restart();
    if (m_pausedDrawAt >= 0 && nowSeconds - m_pausedDrawAt < kPausedDrawGap) {
        return false;
    }
    m_pausedDrawAt = nowSeconds;
    return true;
}

void WebPlatform::present() {
    if (m_gpu && !m_gpu->frameWhole()) {
        return; // nothing was drawn: its pictures are still going up
    }
    if (m_gpu) {
        m_gpu->setUploadBudget(0); // the start is over: a later screen's pictures come whole
    }
    // WebGL shows what was drawn when the animation frame returns to the page.
    if (!m_gpu && m_software && m_software->width() > 0 && m_software->height() > 0) {
        web_blit(m_software->pixels().data(), m_software->width(), m_software->height());
    }
    web_frame_presented(rendererName());
}

void WebPlatform::setTitle(const std::string& title) {
    web_set_title(title.c_str());
}

// The browser's dialog takes a single text, so title and question are joined with a blank line
// between. The call blocks the page until the player answers.
bool WebPlatform::confirm(const char* title, const char* question) {
    const std::string text = std::string(title) + "\n\n" + question;
    return web_confirm(text.c_str()) != 0;
}

} // namespace eng
