// The window loop: SDL events in, one engine frame per 1/60 s, the frame drawn in memory and shown.
#include "desktop_window.h"

#include "desktop_frame.h"
#include "desktop_java.h"

#include "audio/AudioEngine.hpp"
#include "bridge/Jni.hpp"
#include "bridge/Jvm.hpp"
#include "core/Log.hpp"
#include "render/SoftwareRenderer.hpp"
#include "scene/Application.hpp"
#include "scene/Director.hpp"
#include "scene/GLView.hpp"
#include "storage/SettingsStore.hpp"

#if TRELVASK_HAVE_SDL
#include "platform/sdl/SdlAudioBackend.hpp"
#include "platform/sdl/SdlInput.hpp"
#include "platform/sdl/SdlWindow.hpp"

#include <SDL.h>
#endif
#if TRELVASK_HAVE_SDL && TRELVASK_HAVE_GLES2
#include "render/gles2/Gles2Renderer.hpp"
#endif

#include <jni.h>

#include <cstdio>
#include <memory>
#include <string>

namespace app {

// Runs the game in an SDL window: picks a renderer, starts Java and sound, launches the game
// through its native entry and loops until the window or the player ends it. Each pass hands SDL
// events to the Director, steps the engine, shows the frame and sleeps until the time nextFrameDue
// gives. A build without SDL has stubs instead. After the loop the teardown order matters, since
// borrowed pointers must be dropped before the objects behind them.
double nextFrameDue(double due, double now) {
    const double next = due + eng::Director::kFrameTime;
    // With due at 10.000, next is 10.017. At now = 10.10 the lag is small, so the schedule stays
    // and the loop runs without sleeping until it has caught up. At now = 10.50 the lag exceeds
    // 0.25 s, so the missed steps are dropped and counting restarts from now.
    if (now - next > kStallSeconds) {
        return now;
    }
    return next;
}

#if !TRELVASK_HAVE_SDL

bool desktopAvailable() {
    return false;
}

int runDesktop(const Options&) {
    std::fprintf(stderr, "trelvask: this build has no window: run with --headless\n");
    return 2;
}

#else

bool desktopAvailable() {
    return true;
}

namespace {

constexpr int kExitFailed = 1;

// Borrowed from runDesktop's unique_ptr. It is a global because ConfirmFn is a plain function
// pointer that cannot carry the window along.
eng::SdlWindow* g_window = nullptr;

bool confirmInWindow(const char* title, const char* question) {
    return g_window && g_window->confirm(title, question);
}

// Passes input to the Director's queue calls. The loop polls events before mainLoop, so input is
// queued ahead of the step in the same pass.
class DirectorSink : public eng::InputSink {
public:
    void touch(eng::TouchPhase phase, int id, eng::Vec2 pixel) override {
        eng::Director::instance().queueTouch(phase, id, pixel);
    }
    void key(eng::KeyCode key, bool pressed) override { eng::Director::instance().queueKey(key, pressed); }
};

// The counter has an arbitrary origin, so just the differences between two results mean anything.
double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace

int runDesktop(const Options& o) {
    if (!o.scriptFile.empty()) {
        std::fprintf(stderr, "trelvask: scripts play headless: add --headless\n");
        return 2;
    }
    std::string error;
    const int width = static_cast<int>(o.frame.width);
    const int height = static_cast<int>(o.frame.height);
    std::unique_ptr<eng::SdlWindow> window;
#if TRELVASK_HAVE_GLES2
    // The GPU unless told otherwise; without a context the software renderer draws instead.
    std::unique_ptr<eng::Gles2Renderer> gpu;
    std::string gpuError;
    if (o.renderer != RendererChoice::Software) {
        window.reset(eng::SdlWindow::createGles("Trelvask", width, height, &gpuError));
        if (window) {
            gpu = eng::Gles2Renderer::create(&gpuError);
            // A window made for OpenGL ES is useless without its renderer. Dropping it lets the
            // check below create a plain one for the software renderer.
            if (!gpu) {
                window.reset();
            }
        }
    }
#else
    const std::string gpuError = "this build has no OpenGL ES renderer";
#endif
    if (!window) {
        window.reset(eng::SdlWindow::create("Trelvask", width, height, &error));
    }
    if (!window) {
        std::fprintf(stderr,
                     "trelvask: %s; play a script headless instead: trelvask --headless --script FILE\n",
                     error.c_str());
        return kExitFailed;
    }
    g_window = window.get();

    // Without Java the game plays on: every bridge request is dropped.
    if (!o.javaClassPath.empty()) {
        if (!eng::JvmLauncher::start(o.javaClassPath, &error)) {
            std::fprintf(stderr, "trelvask: playing without Java: %s\n", error.c_str());
        } else if (!registerDesktopNatives(eng::jni::env(), &confirmInWindow)) {
            std::fprintf(stderr, "trelvask: the Java side has no exit dialog of the desktop\n");
        }
    }

    // A null backend is not an error: the game then runs without SDL sound.
    std::unique_ptr<eng::SdlAudioBackend> audio(eng::SdlAudioBackend::create());
    if (audio) {
        eng::AudioEngine::instance().setBackend(audio.get());
    }

    eng::Director& director = eng::Director::instance();
    director.reset();
    eng::GLView::resetPlatform();
    // Set before the launch, so the window's size is known when the game sets up its view.
    eng::GLView::setPlatformFrameSize(window->size());

    // The same start-up path as a Java app loading the library: the native entry makes the delegate.
    JNI_OnLoad(eng::jni::javaVM(), nullptr);
    eng::Application* game = eng::Application::instance();
    game->initGLContextAttrs();
    if (!game->applicationDidFinishLaunching()) {
        std::fprintf(stderr, "trelvask: the game did not launch\n");
        return kExitFailed;
    }
    if (eng::GLView* view = director.openGLView()) {
        window->setTitle(view->name());
    }

    eng::SoftwareRenderer frame;
#if TRELVASK_HAVE_GLES2
    const std::string gpuName = gpu ? gpu->description() : std::string();
#else
    const std::string gpuName;
#endif
    if (!gpuName.empty()) {
        eng::log::write("Renderer: OpenGL ES 2.0 (%s), vsync %s", gpuName.c_str(),
                        window->vsync() ? "on" : "off");
    } else if (o.renderer == RendererChoice::Software) {
        eng::log::write("Renderer: software (%u threads)", frame.threads());
    } else {
        eng::log::write("Renderer: software (%u threads); no OpenGL ES: %s", frame.threads(),
                        gpuError.c_str());
    }
    eng::SdlInput input;
    DirectorSink sink;
    bool background = false;
    bool running = true;
    // Used by the software path: true while the pixels in memory still match the game, so an
    // unchanged frame is not drawn again.
    bool drawn = false;
    double due = seconds();
    while (running) {
        SDL_Event e;
        // Quit also ends the polling, so events queued behind it are not handled.
        while (running && SDL_PollEvent(&e)) {
            switch (input.handle(e, window->size(), sink)) {
            case eng::WindowSignal::Quit:
                running = false;
                break;
            case eng::WindowSignal::Background:
                // The flag pairs the two calls: a repeated Background signal, or a Foreground
                // without a Background before it, does not reach the game.
                if (!background) {
                    background = true;
                    // Touches are cancelled before the game is told, so that none stays held down
                    // while it is away.
                    input.cancelAll(sink);
                    game->applicationDidEnterBackground();
                }
                break;
            case eng::WindowSignal::Foreground:
                if (background) {
                    background = false;
                    game->applicationWillEnterForeground();
                }
                break;
            case eng::WindowSignal::Resized:
                if (eng::GLView* view = director.openGLView()) {
                    view->setFrameSize(window->size());
                }
                drawn = false;
                break;
            case eng::WindowSignal::None:
                break;
            }
        }
        if (!running) {
            break;
        }
        if (director.isAnimating()) {
            director.mainLoop();
            drawn = false;
        }
        // Tested after the step, in which the player may have said yes; the loop then ends without
        // drawing that frame.
        if (finishRequested()) {
            break;
        }
#if TRELVASK_HAVE_GLES2
        if (gpu) {
            // The back buffer is not kept after a swap: every frame is drawn whole.
            const eng::Size pixels = window->drawableSize();
            // Asked for on every frame, because the drawable size changes with the window and can
            // differ from its size on high-density displays.
            gpu->setSurfacePixels(static_cast<int>(pixels.width), static_cast<int>(pixels.height));
            drawCurrentFrame(*gpu);
            window->swap();
        } else
#endif
        {
            if (!drawn) {
                drawCurrentFrame(frame);
                drawn = true;
            }
            // Shown on every pass, even when nothing was redrawn, so a paused game keeps its last
            // picture in the window.
            window->present(frame.pixels().data(), frame.width(), frame.height());
        }
        if (!director.isAnimating()) {
            // In the background: nothing runs, so wait for the window instead of spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            // Restarted here, so the time spent waiting does not count as lag on return.
            due = seconds();
            continue;
        }
        const double now = seconds();
        due = nextFrameDue(due, now);
        if (due > now) {
            // The cast cuts to whole milliseconds, 16.67 to 16. The early wake-up does not add up,
            // because due advances by the exact step.
            SDL_Delay(static_cast<Uint32>((due - now) * 1000.0));
        }
    }

    // Nothing of the player's progress is lost: the store is written before anything goes.
    eng::SettingsStore::instance().flush();
    clearFinishRequest();
    director.reset();
    eng::GLView::resetPlatform();
    delete eng::Application::instance();
    // The engine was given a borrowed pointer, so it must let go before audio is destroyed.
    eng::AudioEngine::instance().setBackend(nullptr);
    audio.reset();
    g_window = nullptr;
#if TRELVASK_HAVE_GLES2
    gpu.reset(); // before its context goes with the window
#endif
    window.reset();
    SDL_Quit();
    return 0;
}

#endif

} // namespace app
