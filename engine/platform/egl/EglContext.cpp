// EGL display, config and context for headless OpenGL ES 2.0.
#include "platform/egl/EglContext.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace eng {

namespace {

// Displays are shared per process: the last context to go terminates its display.
int g_live = 0;

// eglGetError also resets the stored error, so this has to run before other EGL calls and only
// once per failure. Text beyond 95 characters is cut.
std::string eglError(const char* what) {
    char line[96];
    std::snprintf(line, sizeof line, "%s (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
    return line;
}

// Matches whole names in a space-separated list, since strstr alone would accept a prefix. Looking
// for "EGL_A" in "EGL_AB EGL_A", the first hit is followed by 'B' and rejected, the second ends
// the string and counts. A null list, which EGL returns when it has no client extensions, gives
// false.
bool hasExtension(const char* list, const char* name) {
    if (!list) {
        return false;
    }
    const std::size_t n = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) {
            return true;
        }
    }
    return false;
}

EGLDisplay surfacelessDisplay() {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(client, "EGL_MESA_platform_surfaceless")) {
        return EGL_NO_DISPLAY;
    }
    // An extension function has to be looked up at run time. The display it returns is not
    // initialized yet; create() does that.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        return EGL_NO_DISPLAY;
    }
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

} // namespace

std::unique_ptr<EglContext> EglContext::create(std::string* why) {
    std::string reason;
    bool pbuffer = false;
    EGLDisplay display = surfacelessDisplay();
    EGLint major = 0;
    EGLint minor = 0;
    // Either a missing surfaceless display or one that fails to initialize leads to the default
    // display, and from then on pbuffer decides the config and the surface.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        pbuffer = true;
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            if (why) {
                *why = eglError("no EGL display");
            }
            return nullptr;
        }
    }
    // The error text is built before eglTerminate, which would replace the error code. The display
    // is terminated only when no context is alive, because EGL hands out the same display again
    // and ending it would break the others.
    const auto fail = [&](const char* what) {
        if (why) {
            *why = eglError(what);
        }
        if (g_live == 0) {
            eglTerminate(display);
        }
        return nullptr;
    };
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        return fail("EGL has no OpenGL ES");
    }
    // The surface type is named even when it is 0: left out, EGL would ask for window support,
    // which a surfaceless config need not have.
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                                 pbuffer ? EGL_PBUFFER_BIT : 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // eglChooseConfig succeeds even when nothing matches, so the count is checked too.
    if (!eglChooseConfig(display, attributes, &config, 1, &configs) || configs < 1) {
        return fail("no OpenGL ES 2.0 configuration");
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        return fail("no OpenGL ES 2.0 context");
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (pbuffer) {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, size);
        if (surface == EGL_NO_SURFACE) {
            eglDestroyContext(display, context);
            return fail("no pbuffer");
        }
    }
    // Without a pbuffer, EGL_NO_SURFACE is passed for both drawing and reading.
    if (!eglMakeCurrent(display, surface, surface, context)) {
        if (surface != EGL_NO_SURFACE) {
            eglDestroySurface(display, surface);
        }
        eglDestroyContext(display, context);
        return fail("the context cannot be made current");
    }
    // The constructor is private, so make_unique cannot reach it. g_live grows only once
    // everything has succeeded, which keeps failed attempts out of the count.
    std::unique_ptr<EglContext> c(new EglContext());
    c->m_display = display;
    c->m_context = context;
    c->m_surface = surface == EGL_NO_SURFACE ? nullptr : surface;
    ++g_live;
    return c;
}

EglContext::~EglContext() {
    auto* display = static_cast<EGLDisplay>(m_display);
    // EGL puts off destroying a context while it is current, so it is released first, but only if
    // it is this one; another current context stays.
    if (eglGetCurrentContext() == static_cast<EGLContext>(m_context)) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (m_surface) {
        eglDestroySurface(display, static_cast<EGLSurface>(m_surface));
    }
    eglDestroyContext(display, static_cast<EGLContext>(m_context));
    // With two contexts alive, the first to go takes the count from 2 to 1 and leaves the display
    // running; the second reaches 0 and terminates it.
    if (--g_live == 0) {
        eglTerminate(display);
        eglReleaseThread();
    }
}

bool EglContext::makeCurrent() {
    auto* surface = m_surface ? static_cast<EGLSurface>(m_surface) : EGL_NO_SURFACE;
    return eglMakeCurrent(static_cast<EGLDisplay>(m_display), surface, surface,
                          static_cast<EGLContext>(m_context)) == EGL_TRUE;
}

} // namespace eng
