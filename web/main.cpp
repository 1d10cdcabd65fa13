// The game in a browser: the page's URL as the runner's flags, the game launched on the browser
// backend, the engine frames each animation frame owes, then one draw.
#include "AppDelegate.hpp"
#include "Flags.hpp"
#include "Loading_Screen.hpp"
#include "ScriptPlayer.hpp"
#include "TraceWriter.hpp"

#include "audio/AudioEngine.hpp"
#include "core/Assets.hpp"
#include "core/Clock.hpp"
#include "core/Device.hpp"
#include "core/Log.hpp"
#include "core/Random.hpp"
#include "core/Trace.hpp"
#include "platform/FrameLoop.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/web/WebPictures.hpp"
#include "platform/web/WebPlatform.hpp"
#include "scene/Application.hpp"
#include "scene/Director.hpp"
#include "scene/GLView.hpp"
#include "storage/SettingsStore.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// clang-format off
EM_JS(void, web_screenshot, (const char* file), {
    Module.trelvaskShots = Module.trelvaskShots || {};
    Module.trelvaskShots[UTF8ToString(file)] = Module.canvas.toDataURL("image/png");
});

// A value of the page's URL the game could not use: one short line on the page (its words are
// the page's, web/site/page.js), the reason on the console.
EM_JS(void, web_refused, (const char* what, const char* why), {
    console.warn("page: " + UTF8ToString(why) + ": the game starts without it");
    if (Module.trelvaskRefused) Module.trelvaskRefused(UTF8ToString(what));
});

EM_JS(void, web_script_done, (int commands), {
    Module.trelvaskScriptDone = commands;
    console.info("script done: " + commands + " commands");
    if (Module.onScriptDone) Module.onScriptDone(commands);
});
// clang-format on

namespace {

/// A runner script played on the page: its input and commands around each engine frame of the
/// frame loop, in place of the player's. A screenshot draws the frame it is taken of.
class ScriptedStep : public eng::FrameStep {
public:
    ScriptedStep(eng::FrameLoop& loop, std::vector<app::Command> script) : m_loop(loop) {
        app::ScriptPlayer::Actions act;
        eng::Director& d = eng::Director::instance();
        act.toPixels = [](eng::Vec2 w) {
            eng::GLView* v = eng::Director::instance().openGLView();
            return v ? v->worldToFrame(w) : w;
        };
        act.touch = [&d](eng::TouchPhase p, int id, eng::Vec2 px) { d.queueTouch(p, id, px); };
        act.key = [&d](eng::KeyCode k, bool down) { d.queueKey(k, down); };
        act.background = [this] { m_loop.background(); };
        act.foreground = [this] { m_loop.foreground(); };
        act.dump = [] { eng::HeadlessRuntime::recordTree(); };
        act.screenshot = [this](const std::string& file) {
            m_loop.draw();
            web_screenshot(file.c_str());
        };
        m_player.emplace(std::move(script), std::move(act));
    }

    bool update() override {
        if (!m_player->beforeFrame()) {
            std::fflush(stdout);
            web_script_done(m_player->commandsRun());
            return false;
        }
        const bool on = m_loop.update();
        m_player->afterFrame();
        return on;
    }
    void draw() override { m_loop.draw(); }

private:
    eng::FrameLoop& m_loop;
    std::optional<app::ScriptPlayer> m_player;
};

/// Lets the loading screen play while the pack's rest streams in, and holds its last frame at its
/// end until the rest is there: no screen after it ever asks for a picture not there yet.
class WaitForPack : public eng::FrameStep {
public:
    explicit WaitForPack(eng::FrameStep& inner) : m_inner(inner) {}

    bool update() override {
        if (!m_ready) {
            m_ready = EM_ASM_INT({ return Module.trelvaskPackReady ? 1 : 0; }) != 0;
        }
        // The loading screen moves on after its ten seconds; the hold starts two frames before.
        m_holding = !m_ready && eng::Director::instance().frameIndex() >= kLoadingEnd;
        if (m_holding) {
            if (!m_said) {
                m_said = true;
                eng::log::write("web: the loading screen waits for the rest of the pack");
            }
            return true;
        }
        return m_inner.update();
    }
    // While it holds nothing is drawn: the canvas keeps the last frame as it was presented.
    void draw() override {
        if (!m_holding) {
            m_inner.draw();
        }
    }

private:
    static constexpr std::int64_t kLoadingEnd =
        static_cast<std::int64_t>(Loading_Screen::kShowSeconds * eng::kFramesPerSecond) - 2;
    eng::FrameStep& m_inner;
    bool m_ready = false;
    bool m_holding = false;
    bool m_said = false;
};

// The page lives on after main returns: these stay for its whole life.
std::unique_ptr<eng::WebPlatform> g_platform;
std::unique_ptr<eng::FrameLoop> g_loop;
std::unique_ptr<ScriptedStep> g_script;
std::unique_ptr<WaitForPack> g_wait;
eng::Trace g_trace;
app::TraceWriter g_traceOut;

int fail(const std::string& message) {
    std::fprintf(stderr, "trelvask: %s\n", message.c_str());
    EM_ASM({ Module.trelvaskFailed = UTF8ToString($0); }, message.c_str());
    return 2;
}

/// The page's flags, one "--flag=value" each, from its URL. Each is checked alone: one that is
/// refused is dropped (its default stays), named on the page and logged once the log is traced.
struct PageFlags {
    app::Options options;
    int stepsPerFrame = 1;
    std::vector<std::string> refused; // log lines
};

PageFlags readPageFlags(int argc, char** argv) {
    PageFlags f;
    constexpr std::string_view kSteps = "--steps-per-frame=";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The page's own: how fast a script plays; any number is brought into 1..60.
        if (arg.rfind(kSteps, 0) == 0) {
            f.stepsPerFrame = std::max(1, std::min(60, std::atoi(arg.c_str() + kSteps.size())));
            continue;
        }
        const char* one[] = {argv[0], argv[i]};
        app::Options alone;
        std::string error;
        if (!app::parseFlags(2, one, alone, &error) || !app::parseFlags(2, one, f.options, &error)) {
            const std::string name =
                arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2);
            web_refused(name.c_str(), error.c_str());
            f.refused.push_back("web: the link's " + name + " was not used (" + error + ")");
        }
    }
    return f;
}

std::vector<app::Command> g_pendingScript;

/// The frame loop, once the GPU renderer is made (in a callback of its own: compiling the shaders
/// is long, and the first frame has its pictures to upload).
void startFrames(void*) {
    (void)g_platform->renderer();
    if (!g_pendingScript.empty()) {
        g_script = std::make_unique<ScriptedStep>(*g_loop, std::move(g_pendingScript));
        g_platform->run(*g_script);
    } else {
        // A script waits for the whole pack before it starts (page.js).
        g_wait = std::make_unique<WaitForPack>(*g_loop);
        g_platform->run(*g_wait);
    }
}

/// The WebGL context, in the callback after the launch's: one round trip to the browser's GPU
/// process that cannot be split.
void makeContext(void*) {
    g_platform->makeGpuContext();
    emscripten_async_call(startFrames, nullptr, 0);
}

/// The game's launch and its first scene, in the callback after main's.
void launchGame(void*) {
    // Registers itself as the engine's application; kept for the page's life.
    new AppDelegate;
    if (!g_loop->launch(*eng::Application::instance())) {
        fail("the game did not launch");
        return;
    }
    emscripten_async_call(makeContext, nullptr, 0);
}

} // namespace

extern "C" {
/// A `tree` record of the running scene, for tests that play with real input.
EMSCRIPTEN_KEEPALIVE void trelvask_web_dump() {
    eng::HeadlessRuntime::recordTree();
}
}

int main(int argc, char** argv) {
    PageFlags page = readPageFlags(argc, argv);
    app::Options& o = page.options;
    std::string error;
    std::vector<app::Command> script;
    if (!o.scriptFile.empty() && !app::loadScript(o.scriptFile, script, &error)) {
        // A script that does not load is refused as a value is: the player plays.
        web_refused("script", error.c_str());
        page.refused.push_back("web: the link's script was not used (" + error + ")");
        script.clear();
    }
    const int stepsPerFrame = page.stepsPerFrame;

    eng::log::setEcho(o.verbose);
    if (!o.assets.empty()) {
        eng::Assets::setRoot(o.assets);
    }
    // The page copied the folder in from IndexedDB; read at launch, under the trace, as the runner does.
    eng::SettingsStore::setDataDir(o.dataDir.empty() ? "/data" : o.dataDir);
    eng::SettingsStore::instance().reset();
    if (!o.language.empty()) {
        eng::Device::setLanguageOverride(o.language);
    }
    if (o.hasSeed) {
        eng::Random::seed(o.seed);
    }
    eng::AudioEngine::instance().recordingBackend().setKeepHistory(false);

    eng::WebPlatform::Options po;
    po.scripted = !script.empty();
    po.stepsPerFrame = po.scripted ? stepsPerFrame : 1;
    g_platform = std::make_unique<eng::WebPlatform>(po);
    eng::useBrowserPictures();
    std::string why;
    if (!g_platform->canOpenWindow(&why)) {
        return fail(why);
    }
    g_loop = std::make_unique<eng::FrameLoop>(*g_platform);
    if (o.traceGiven) {
        if (!g_traceOut.open("-", &error)) {
            return fail(error);
        }
        g_traceOut.attach(g_trace);
        eng::Trace::attach(&g_trace);
    }
    for (const std::string& line : page.refused) {
        eng::log::write("%s", line.c_str());
    }
    g_platform->storageStarted();
    eng::log::writeTagged(eng::log::Priority::Debug, "main", "web: page loaded");
    eng::GLView::setKeepProportions(o.keepProportions);
    g_pendingScript = std::move(script);
    // The first scene (its pictures decoded) in a callback of its own: the page answers between the two.
    emscripten_async_call(launchGame, nullptr, 0);
    return 0;
}
