// trelvask: entry point. Parses the flags, checks the script, picks the backend and plays.
#include "Catalogue.hpp"
#include "Flags.hpp"
#include "RunStats.hpp"
#include "Runner.hpp"
#include "Script.hpp"
#include "TraceWriter.hpp"
#include "banner_strip.hpp"
#include "desktop.hpp"
#include "monkey.hpp"

#include "audio/AudioEngine.hpp"
#include "bridge/Jni.hpp"
#include "bridge/Jvm.hpp"
#include "core/Assets.hpp"
#include "core/Device.hpp"
#include "core/Log.hpp"
#include "core/Random.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "render/Texture.hpp"
#if TRELVASK_HAVE_EGL
#include "platform/egl/EglScreenshots.hpp"
#endif
#include "scene/Application.hpp"
#include "scene/GLView.hpp"
#include "storage/SettingsStore.hpp"

#if TRELVASK_HAVE_SDL
#include "platform/sdl/SdlPlatform.hpp"
#endif

#include <jni.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kExitRunFailed = 1;
constexpr int kExitUsage = 2;
/// Every pack lists its files here (tools/gen_assets.py writes it).
constexpr const char* kPackList = "MANIFEST.txt";

/// The asset folder must hold a pack, or the game would start a dead title screen.
bool assetPackThere(const std::string& dir, std::string* error) {
    std::error_code ec;
    const auto st = std::filesystem::status(dir, ec);
    std::string why;
    if (!std::filesystem::exists(st)) {
        why = "the asset folder '" + dir + "' does not exist";
    } else if (!std::filesystem::is_directory(st)) {
        why = "the asset folder '" + dir + "' is not a folder";
    } else if (std::filesystem::is_empty(dir, ec) && !ec) {
        why = "the asset folder '" + dir + "' is empty";
    } else if (!std::filesystem::is_regular_file(std::filesystem::path(dir) / kPackList, ec)) {
        why = "the asset folder '" + dir + "' holds no asset pack (no " + kPackList + ")";
    } else {
        return true;
    }
    if (error) {
        *error = why + "; give the pack's folder with --assets DIR or $TRELVASK_ASSETS";
    }
    return false;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "trelvask: %s\n(trelvask --help lists the flags)\n", message.c_str());
    return kExitUsage;
}

void configure(const app::Options& o) {
    eng::log::setEcho(o.verbose);
    if (!o.assets.empty()) {
        eng::Assets::setRoot(o.assets);
    }
    if (!o.dataDir.empty()) {
        eng::SettingsStore::setDataDir(o.dataDir);
        // Read at launch, not now: the trace starts later and must hold the store's line.
        eng::SettingsStore::instance().reset();
    }
    if (!o.language.empty()) {
        eng::Device::setLanguageOverride(o.language);
    }
    if (o.hasSeed) {
        eng::Random::seed(o.seed);
    }
    // Long runs keep no history of sounds; the trace has them.
    eng::AudioEngine::instance().recordingBackend().setKeepHistory(false);
}

int runHeadless(const app::Options& o, const std::vector<app::Command>& script,
                std::chrono::steady_clock::time_point started) {
    app::TraceWriter writer;
    std::string error;
    // A monkey run streams the trace only when asked: it runs for millions of frames.
    const bool streamTrace = o.monkeyEvents == 0 || o.traceGiven;
    if (streamTrace && !writer.open(o.traceFile, &error)) {
        std::fprintf(stderr, "trelvask: %s\n", error.c_str());
        return kExitRunFailed;
    }
    if (!o.javaClassPath.empty() &&
        eng::JvmLauncher::start(o.javaClassPath, &error) != eng::JvmStart::Running) {
        std::fprintf(stderr, "trelvask: cannot start Java: %s\n", error.c_str());
        return kExitRunFailed;
    }
    configure(o);
    // Drawn as the window draws: pictures decode ahead on worker threads, from before the context is made.
    std::unique_ptr<eng::DecodingAhead> decoding;
    if (o.draw) {
        decoding = std::make_unique<eng::DecodingAhead>();
    }
    // Asked for by name, the GPU is not quietly replaced: the pictures would not be what was asked.
    std::unique_ptr<eng::ScreenshotSurface> gpu;
    if (o.renderer == app::RendererChoice::Gles) {
#if TRELVASK_HAVE_EGL
        gpu = eng::EglScreenshots::create(&error);
#else
        error = "this build has no OpenGL ES renderer";
#endif
        if (!gpu) {
            std::fprintf(stderr, "trelvask: --renderer gles: %s\n", error.c_str());
            return kExitRunFailed;
        }
    }
    int status = 0;
    app::RunStats stats;
    {
        eng::HeadlessRuntime runtime(o.frame);
        // Screenshots show the desktop's placeholder banner where the screens leave room.
        runtime.platform().banner().setStrip(&app::bannerStrip);
        runtime.platform().setScreenshotSurface(std::move(gpu)); // --draw draws with it too
        if (streamTrace) {
            writer.attach(runtime.trace());
        }
        runtime.platform().drawEachFrame(o.draw);
        // The same start-up path as a Java app loading the library: the native entry makes the delegate.
        JNI_OnLoad(eng::jni::javaVM(), nullptr);
        eng::GLView::setKeepProportions(o.keepProportions);
        eng::Application* game = eng::Application::instance();
        if (!game || !runtime.launch(*game)) {
            std::fprintf(stderr, "trelvask: the game did not launch\n");
            return kExitRunFailed;
        }
        if (o.monkeyEvents > 0) {
            const app::MonkeyOptions mo{o.monkeyEvents, o.seed};
            const app::MonkeyReport report = app::runMonkey(runtime, mo);
            if (!app::printMonkeyReport(o.traceFile == "-" && streamTrace ? stderr : stdout, mo, report)) {
                std::fprintf(stderr, "trelvask: cannot write the monkey report: %s\n", std::strerror(errno));
                status = kExitRunFailed;
            }
            if (!report.fault.empty()) {
                status = app::kExitMonkeyFault;
            }
        } else if (o.scriptFile.empty()) {
            runtime.runFrames(1);
        } else {
            app::runScript(runtime, script);
        }
        stats.lastFrame = runtime.director().frameIndex();
    }
    decoding.reset();
    JNI_OnUnload(eng::jni::javaVM(), nullptr);
    if (!writer.close()) {
        std::fprintf(stderr, "trelvask: writing the trace failed\n");
        return kExitRunFailed;
    }
    if (!o.statsFile.empty()) {
        stats.drawn = o.draw;
        stats.width = static_cast<int>(o.frame.width);
        stats.height = static_cast<int>(o.frame.height);
        stats.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        stats.cpuSeconds = app::processCpuSeconds();
        stats.peakResidentKb = app::peakResidentKb();
        std::string error;
        if (!app::writeRunStats(o.statsFile, stats, &error)) {
            std::fprintf(stderr, "trelvask: %s\n", error.c_str());
            return kExitRunFailed;
        }
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
#if TRELVASK_HAVE_SDL
    // The desktop's exit question runs in a process of its own: this one.
    if (argc > 1 && std::strcmp(argv[1], eng::SdlPlatform::kConfirmBoxFlag) == 0) {
        return eng::SdlPlatform::runConfirmBox(argc, argv);
    }
#endif
    app::Options options;
    std::string error;
    if (!app::parseFlags(argc, argv, options, &error)) {
        return usageError(error);
    }
    if (options.help) {
        std::fputs(app::helpText("trelvask").c_str(), stdout);
        return 0;
    }
    if (options.catalogue) {
        std::puts(catalogue::json().c_str());
        return 0;
    }
    const std::string assets = options.assets.empty() ? eng::Assets::root() : options.assets;
    if (!assetPackThere(assets, &error)) {
        std::fprintf(stderr, "trelvask: %s\n", error.c_str());
        return kExitRunFailed;
    }
    if (!options.headless) {
        // The window would ignore it: say so rather than open it as if it had been taken.
        if (options.headlessOnlyFlag) {
            return usageError(std::string(options.headlessOnlyFlag) + " is for --headless runs");
        }
        if (!app::desktopAvailable()) {
            return usageError("this build has no window: run with --headless");
        }
        configure(options);
        return app::runDesktop(options);
    }
    if (options.monkeyEvents > 0 && !options.scriptFile.empty()) {
        return usageError("--monkey plays in place of --script: give one of them");
    }
    // A malformed script is refused before anything runs.
    std::vector<app::Command> script;
    if (!options.scriptFile.empty() && !app::loadScript(options.scriptFile, script, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return kExitUsage;
    }
    return runHeadless(options, script, started);
}
