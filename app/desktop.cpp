// The desktop run: a window from the SDL backend, the Java side if asked for, the game on the loop.
#include "desktop.hpp"

#include "banner_strip.hpp"
#include "desktop_java.hpp"

#include "bridge/Jni.hpp"
#include "bridge/Jvm.hpp"
#include "platform/FrameLoop.hpp"
#include "render/Texture.hpp"
#include "scene/Application.hpp"
#include "scene/GLView.hpp"
#include "storage/SettingsStore.hpp"

#if TRELVASK_HAVE_SDL
#include "platform/sdl/SdlPlatform.hpp"
#endif

#include <jni.h>

#include <cstdio>
#include <memory>
#include <string>

namespace app {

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
}

int runDesktop(const Options& o) {
    std::string error;
    eng::SdlPlatform::Options po;
    po.frame = o.frame;
    po.gpu = o.renderer != RendererChoice::Software;
    std::unique_ptr<eng::SdlPlatform> platform = eng::SdlPlatform::create(po, &error);
    if (!platform) {
        std::fprintf(stderr,
                     "trelvask: %s; play a script headless instead: trelvask --headless --script FILE\n",
                     error.c_str());
        return kExitFailed;
    }
    platform->banner().setStrip(&bannerStrip);
    // Every picture is drawn here: they decode on worker threads from now on, before their screens
    // need them. Not before the window: SDL may fork a helper while it starts (the session bus),
    // and a fork while other threads hold locks can leave the child stuck.
    const eng::DecodingAhead decoding;
    // Real frames: a flush's two fsyncs go to the store's writer thread instead of stalling one.
    eng::SettingsStore::instance().setBackgroundWrites(true);
    int status = 0;
    {
        eng::FrameLoop loop(*platform);
        // Without Java the game plays on: every bridge request is dropped.
        if (!o.javaClassPath.empty()) {
            if (eng::JvmLauncher::start(o.javaClassPath, &error) != eng::JvmStart::Running) {
                std::fprintf(stderr, "trelvask: playing without Java: %s\n", error.c_str());
            } else if (!registerDesktopNatives(eng::jni::env(), *platform, loop)) {
                std::fprintf(stderr, "trelvask: the Java side has no exit dialog of the desktop\n");
            }
        }
        // The same start-up path as a Java app loading the library: the native entry makes the delegate.
        JNI_OnLoad(eng::jni::javaVM(), nullptr);
        eng::GLView::setKeepProportions(o.keepProportions);
        eng::Application* game = eng::Application::instance();
        if (!game || !loop.launch(*game)) {
            std::fprintf(stderr, "trelvask: the game did not launch\n");
            status = kExitFailed;
        } else {
            platform->run(loop); // the loop writes the store when it ends
        }
        eng::SettingsStore::instance().waitForWrites(); // on disk before anything goes
        unbindDesktopNatives();
        loop.close();
        JNI_OnUnload(eng::jni::javaVM(), nullptr);
    }
    return status;
}

#endif

} // namespace app
