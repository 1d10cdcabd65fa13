// The browser backend's renderer: WebGL 1 through the OpenGL ES 2.0 renderer, else the software
// renderer into a 2D canvas; a lost context waited for, then restored or replaced.
#include "platform/web/WebPlatform.hpp"

#include "core/Log.hpp"
#include "platform/RendererChoice.hpp"
#include "render/SoftwareRenderer.hpp"
#include "render/gles2/Gles2Renderer.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <string>

namespace {

/// Seconds a lost WebGL context is waited for before the software renderer takes over.
constexpr double kRestoreWait = 5.0;
/// Seconds of picture uploads per animation frame until the first frame is whole: the loading
/// screen's pictures take several frames on a slow phone instead of one long task.
constexpr double kStartUploadBudget = 0.004;

} // namespace

// clang-format off
EM_JS(void, web_gl_restored, (int context), {
    trelvaskPlatform.glRestored(GL, context);
});

// The canvas stays see-through (the page's poster shows) until its first whole frame.
EM_JS(void, web_canvas_waiting, (), {
    trelvaskPlatform.canvasWaiting();
});

EM_JS(void, web_fresh_canvas, (const char* renderer), {
    trelvaskPlatform.freshCanvas(UTF8ToString(renderer));
});
// clang-format on

namespace eng {

namespace {

EM_BOOL contextLostEvent(int, const void*, void* user) {
    static_cast<WebPlatform*>(user)->onContextLost();
    return EM_TRUE; // preventDefault: the browser may give the context back
}

EM_BOOL contextRestoredEvent(int, const void*, void* user) {
    static_cast<WebPlatform*>(user)->onContextRestored();
    return EM_TRUE;
}

} // namespace

void WebPlatform::makeGpuContext() {
    if (m_contextTried) {
        return;
    }
    m_contextTried = true;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE; // the frame is opaque
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE; // the wipe's mask is a test in the shader
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_TRUE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    // The renderer uses no extension: enabling each one the browser has is a round trip to its
    // GPU process apiece, inside the context's already long task.
    attrs.enableExtensionsByDefault = EM_FALSE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    m_gl = emscripten_webgl_create_context(kCanvas, &attrs);
    if (m_gl > 0 && emscripten_webgl_make_context_current(m_gl) != EMSCRIPTEN_RESULT_SUCCESS) {
        emscripten_webgl_destroy_context(m_gl);
        m_gl = 0;
    }
}

Renderer* WebPlatform::renderer() {
    if (!m_rendererChosen) {
        m_rendererChosen = true;
        const MakeGpuRenderer makeGpu = [this](std::string* why) -> std::unique_ptr<Renderer> {
            makeGpuContext();
            *why = "the browser gives no WebGL context";
            std::unique_ptr<Gles2Renderer> gpu;
            if (m_gl > 0) {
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
            // A scripted run compares its pixels frame for frame: its first frame is whole at once.
            if (!m_options.scripted) {
                m_gpu->setUploadBudget(kStartUploadBudget);
                web_canvas_waiting();
            }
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

void WebPlatform::releaseGpu() {
    m_gpu.reset();
    if (m_gl > 0) {
        emscripten_webgl_destroy_context(m_gl);
    }
}

} // namespace eng
