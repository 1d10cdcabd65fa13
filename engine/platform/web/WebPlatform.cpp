// The browser backend: html5 events in, animation frames out, the page's lifecycle in between.
#include "platform/web/WebPlatform.hpp"

#include "core/Log.hpp"
#include "platform/RendererChoice.hpp"
#include "render/SoftwareRenderer.hpp"
#include "render/gles2/Gles2Renderer.hpp"
#include "scene/Director.hpp"
#include "storage/SettingsStore.hpp"
#include "storage/detail/SettingsFile.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr const char* kCanvas = "#canvas";
/// Seconds a lost WebGL context is waited for before the software renderer takes over.
constexpr double kRestoreWait = 5.0;

} // namespace

// The page's side is web/site/platform.js; these only carry values across.
// clang-format off
EM_JS(void, web_page_init, (void* platform), {
    trelvaskPlatform.init(Module, platform);
});

EM_JS(void, web_page_detach, (), {
    trelvaskPlatform.detach();
});

EM_JS(void, web_frame_sized, (int width, int height, int bufferWidth, int bufferHeight), {
    trelvaskPlatform.frameSized(width, height, bufferWidth, bufferHeight);
});

EM_JS(void, web_frame_stepped, (int steps, double gameFrame), {
    trelvaskPlatform.frameStepped(steps, gameFrame);
});

EM_JS(void, web_safe_area, (double* out), {
    var v = trelvaskPlatform.safeArea();
    for (var i = 0; i < 4; i++) HEAPF64[(out >> 3) + i] = v[i];
});

EM_JS(void, web_show_portrait, (int on), {
    trelvaskPlatform.showPortrait(on);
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

// After a restore the context's extensions are new objects: the GL layer looks them up again.
EM_JS(void, web_gl_restored, (int context), {
    var c = GL.contexts[context];
    if (c) {
        c.initExtensionsDone = false;
        GL.initExtensions(c);
    }
});

EM_JS(void, web_fresh_canvas, (const char* renderer), {
    trelvaskPlatform.freshCanvas(UTF8ToString(renderer));
});

// Each save is merged into the browser's storage by the page (web/site/storage.js).
EM_JS(void, web_store_saved, (), {
    if (Module.trelvaskStorage) Module.trelvaskStorage.saved();
});

EM_JS(void, web_store_started, (), {
    if (Module.trelvaskStorage) Module.trelvaskStorage.started(Module);
});
// clang-format on

extern "C" {

EMSCRIPTEN_KEEPALIVE void trelvask_web_log(const char* line) {
    eng::log::write("%s", line);
}

/// The page's merge of its own settings file with what the browser's storage holds (the files under
/// /run/store: "stored" now, "base" at the tab's last read or write), as two games on one folder
/// merge: a key this tab changed since the base is its own, every other key is storage's, and
/// what storage lacks is added. The result becomes the tab's file; the game's memory follows it.
EMSCRIPTEN_KEEPALIVE int trelvask_web_store_merge() {
    return eng::WebPlatform::mergeStored("/run/store/base", "/run/store/stored") ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void trelvask_web_back(eng::WebPlatform* platform) {
    platform->onBack();
}

EMSCRIPTEN_KEEPALIVE void trelvask_web_page_left(eng::WebPlatform* platform, int persisted) {
    platform->onPageLeft(persisted != 0);
}

EMSCRIPTEN_KEEPALIVE void trelvask_web_resized(eng::WebPlatform* platform) {
    platform->onResize();
}

EMSCRIPTEN_KEEPALIVE void trelvask_web_page_back(eng::WebPlatform* platform) {
    platform->onPageBack();
}

} // extern "C"

namespace eng {

namespace {

// CSS pixels to the classified frame's, whatever the drawing buffer holds.
Vec2 clientToFrame(const WebPlatform& p, long clientX, long clientY) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const Size frame = p.frameSize();
    const double sx = cssW > 0 ? frame.width / cssW : 1.0;
    const double sy = cssH > 0 ? frame.height / cssH : 1.0;
    return {static_cast<float>(static_cast<double>(clientX) * sx),
            static_cast<float>(static_cast<double>(clientY) * sy)};
}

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
        p->onFinger(phase, t.identifier, clientToFrame(*p, t.clientX, t.clientY));
    }
    // Taken: no scrolling, no zoom, no mouse events made up after the touch.
    return EM_TRUE;
}

EM_BOOL onMouseEvent(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* p = static_cast<WebPlatform*>(user);
    const Vec2 at = clientToFrame(*p, e->clientX, e->clientY);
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

EM_BOOL onResizeEvent(int, const EmscriptenUiEvent*, void* user) {
    static_cast<WebPlatform*>(user)->onResize();
    return EM_FALSE;
}

EM_BOOL onVisibilityEvent(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    static_cast<WebPlatform*>(user)->onVisibility(e->hidden != 0);
    return EM_FALSE;
}

EM_BOOL contextLostEvent(int, const void*, void* user) {
    static_cast<WebPlatform*>(user)->onContextLost();
    return EM_TRUE; // preventDefault: the browser may give the context back
}

EM_BOOL contextRestoredEvent(int, const void*, void* user) {
    static_cast<WebPlatform*>(user)->onContextRestored();
    return EM_TRUE;
}

void animationFrame(void* user) {
    static_cast<WebPlatform*>(user)->onAnimationFrame(emscripten_get_now() / 1000.0);
}

} // namespace

WebPlatform::WebPlatform(Options options) : m_options(options) {
    web_page_init(this);
    listenCanvas();
    // Move and release on the whole page, so a drag that leaves the canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouseEvent);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouseEvent);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyEvent);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyEvent);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onResizeEvent);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibilityEvent);
    EmscriptenVisibilityChangeEvent v{};
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) {
        m_hidden = v.hidden != 0;
    }
    onResize();
    m_resized = false;
    SettingsStore::setOnSaved(&web_store_saved);
}

WebPlatform::~WebPlatform() {
    SettingsStore::setOnSaved(nullptr);
    emscripten_cancel_main_loop();
    m_gpu.reset();
    if (m_gl > 0) {
        emscripten_webgl_destroy_context(m_gl);
    }
    web_page_detach();
}

void WebPlatform::listenCanvas() {
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouchEvent);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouchEvent);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouchEvent);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouchEvent);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouseEvent);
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
    for (const InputEvent& e : m_queue) {
        sink.deliver(e);
    }
    m_queue.clear();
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
        m_frameStep->draw();
        web_frame_stepped(steps, static_cast<double>(Director::instance().frameIndex()));
    }
}

Renderer* WebPlatform::renderer() {
    if (!m_rendererChosen) {
        m_rendererChosen = true;
        const MakeGpuRenderer makeGpu = [this](std::string* why) -> std::unique_ptr<Renderer> {
            EmscriptenWebGLContextAttributes attrs;
            emscripten_webgl_init_context_attributes(&attrs);
            attrs.alpha = EM_FALSE; // the frame is opaque
            attrs.depth = EM_FALSE;
            attrs.stencil = EM_FALSE; // the wipe's mask is a test in the shader
            attrs.antialias = EM_FALSE;
            attrs.premultipliedAlpha = EM_TRUE;
            attrs.preserveDrawingBuffer = EM_FALSE;
            attrs.majorVersion = 1;
            attrs.minorVersion = 0;
            *why = "the browser gives no WebGL context";
            std::unique_ptr<Gles2Renderer> gpu;
            m_gl = emscripten_webgl_create_context(kCanvas, &attrs);
            if (m_gl > 0 && emscripten_webgl_make_context_current(m_gl) == EMSCRIPTEN_RESULT_SUCCESS) {
                gpu = Gles2Renderer::create(why);
            }
            if (!gpu && m_gl > 0) {
                emscripten_webgl_destroy_context(m_gl);
                m_gl = 0;
            }
            return gpu;
        };
        // The page says which renderer draws (Module.trelvaskRenderer); the log only a fallback.
        const RendererLine line = [](const RendererChoice& c) {
            return c.gpu ? std::string() : "web: drawing with the software renderer: " + c.why;
        };
        RendererChoice choice = chooseRenderer(true, makeGpu, nullptr, line);
        m_gpu.reset(static_cast<Gles2Renderer*>(choice.gpu.release()));
        if (m_gpu) {
            emscripten_set_webglcontextlost_callback(kCanvas, this, EM_TRUE, contextLostEvent);
            emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_TRUE, contextRestoredEvent);
        }
    }
    if (m_contextLost) {
        // Nothing is drawn until the context is back or the software renderer takes over. Time
        // with no frames (a hidden tab) does not count: the browser restores visible pages.
        const double t = now();
        if (t - m_lostSeen > 0.5) {
            m_lostAt += t - m_lostSeen;
        }
        m_lostSeen = t;
        if (t - m_lostAt > kRestoreWait) {
            log::write("web: the WebGL context did not come back in %.0f s", kRestoreWait);
            useSoftware("no restore");
        }
        return nullptr;
    }
    if (m_gpu) {
        m_gpu->setSurfacePixels(static_cast<int>(m_buffer.width), static_cast<int>(m_buffer.height));
        return m_gpu.get();
    }
    if (!m_software) {
        m_software = std::make_unique<SoftwareRenderer>(1);
        m_scaled = std::make_unique<ScaledRenderer>(*m_software);
    }
    m_scaled->setBuffer(m_buffer);
    return m_scaled.get();
}

void WebPlatform::onContextLost() {
    if (m_contextLost || !m_gpu) {
        return;
    }
    log::write("web: the WebGL context was lost, drawing stops until it is back");
    m_contextLost = true;
    m_lostAt = m_lostSeen = now();
    // Its GL objects went with it: the textures keep their pixels or decode them again.
    m_gpu->abandonContext();
    m_gpu.reset();
}

void WebPlatform::onContextRestored() {
    if (!m_contextLost) {
        return;
    }
    std::string why = "the context cannot be made current";
    web_gl_restored(m_gl);
    if (emscripten_webgl_make_context_current(m_gl) == EMSCRIPTEN_RESULT_SUCCESS) {
        m_gpu = Gles2Renderer::create(&why);
    }
    if (!m_gpu) {
        useSoftware(why);
        return;
    }
    m_contextLost = false;
    log::write("web: the WebGL context is back, every picture uploaded again");
}

void WebPlatform::useSoftware(const std::string& why) {
    m_contextLost = false;
    m_gpu.reset();
    web_fresh_canvas("software");
    // The old canvas's context goes with its listeners; the fresh canvas gets them again.
    if (m_gl > 0) {
        emscripten_webgl_destroy_context(m_gl);
        m_gl = 0;
    }
    listenCanvas();
    emscripten_set_canvas_element_size(kCanvas, static_cast<int>(m_buffer.width),
                                       static_cast<int>(m_buffer.height));
    log::write("web: drawing with the software renderer: %s", why.c_str());
}

const char* WebPlatform::rendererName() const {
    return m_gpu ? "webgl" : (m_software ? "software" : "none");
}

void WebPlatform::present() {
    // WebGL shows what was drawn when the animation frame returns to the page.
    if (!m_gpu && m_software && m_software->width() > 0 && m_software->height() > 0) {
        web_blit(m_software->pixels().data(), m_software->width(), m_software->height());
    }
    web_frame_presented(rendererName());
}

void WebPlatform::setTitle(const std::string& title) {
    web_set_title(title.c_str());
}

bool WebPlatform::confirm(const char* title, const char* question) {
    const std::string text = std::string(title) + "\n\n" + question;
    return web_confirm(text.c_str()) != 0;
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

Size WebPlatform::drawingBuffer(Size frame, double ratio) {
    const double w = frame.width;
    const double h = frame.height;
    double scale = ratio > kMaxBufferRatio ? kMaxBufferRatio / ratio : 1.0;
    if (w * h * scale * scale > kMaxBufferPixels) {
        scale = std::sqrt(kMaxBufferPixels / (w * h));
    }
    // A hair over, so that 2532 x 2 / 3 is 1688 and not 1687.
    const double bw = std::max(1.0, std::floor(w * scale + 1e-6));
    const double bh = std::max(1.0, std::floor(h * scale + 1e-6));
    return {static_cast<float>(bw), static_cast<float>(bh)};
}

void WebPlatform::onResize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (!m_options.scripted) {
        updatePortrait();
    }
    double css[4] = {0, 0, 0, 0};
    web_safe_area(css);
    const auto px = [ratio](double v) { return static_cast<float>(std::max(0.0, v) * ratio); };
    const Insets safe{px(css[0]), px(css[1]), px(css[2]), px(css[3])};
    if (!(safe == m_safe)) {
        m_safe = safe;
        m_resized = true;
    }
    const Size frame{static_cast<float>(w), static_cast<float>(h)};
    const Size buffer = drawingBuffer(frame, ratio);
    if (frame == m_frame && buffer == m_buffer) {
        return;
    }
    emscripten_set_canvas_element_size(kCanvas, static_cast<int>(buffer.width),
                                       static_cast<int>(buffer.height));
    m_frame = frame;
    m_buffer = buffer;
    m_resized = true;
    web_frame_sized(w, h, static_cast<int>(buffer.width), static_cast<int>(buffer.height));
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

void WebPlatform::storageStarted() {
    web_store_started();
}

bool WebPlatform::mergeStored(const std::string& basePath, const std::string& storedPath) {
    SettingsStore& store = SettingsStore::instance();
    const std::string own = store.filePath();
    const settings_file::ReadResult base = settings_file::read(basePath);
    const settings_file::ReadResult stored = settings_file::read(storedPath);
    const settings_file::ReadResult mine = settings_file::read(own);
    SettingsStore::Map merged = stored.values;
    for (const auto& [key, value] : mine.values) {
        const auto b = base.values.find(key);
        if (b == base.values.end() || b->second != value || merged.find(key) == merged.end()) {
            merged[key] = value;
        }
    }
    if (merged == mine.values && mine.status == settings_file::ReadStatus::Ok) {
        return true;
    }
    const std::string text = SettingsStore::serialize(merged);
    std::FILE* f = std::fopen(own.c_str(), "wb");
    const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) {
        std::fclose(f);
    }
    if (!written) {
        log::write("settings: could not merge the browser's storage into %s", own.c_str());
        return false;
    }
    // Another tab's saves show here too (the level map reads the store every frame).
    store.reload();
    return true;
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
            for (const auto& [id, pixel] : m_down) {
                m_sink->touch(TouchPhase::Cancelled, id, pixel);
            }
            m_down.clear();
            m_queue.clear();
            m_mouseDown = false;
            m_fingers.clear();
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
