// The game in a browser: the page's URL as the runner's flags, the game launched on the browser
// backend, one engine frame per step of the browser's animation frames.
#include "AppDelegate.h"
#include "Flags.h"
#include "ScriptPlayer.h"
#include "TraceWriter.h"

#include "audio/AudioEngine.hpp"
#include "bridge/AppSide.hpp"
#include "core/Assets.hpp"
#include "core/Device.hpp"
#include "core/Log.hpp"
#include "core/Random.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "platform/web/WebPlatform.hpp"
#include "scene/Application.hpp"
#include "scene/Director.hpp"
#include "scene/GLView.hpp"
#include "storage/SettingsStore.hpp"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// clang-format off
EM_JS(void, web_screenshot, (const char* file), {
    Module.trelvaskShots = Module.trelvaskShots || {};
    Module.trelvaskShots[UTF8ToString(file)] = Module.canvas.toDataURL("image/png");
});

EM_JS(void, web_script_done, (int commands), {
    Module.trelvaskScriptDone = commands;
    console.info("script done: " + commands + " commands");
    if (Module.onScriptDone) Module.onScriptDone(commands);
});
// clang-format on

namespace {

/// The frame of the game as the browser backend steps it: events in, one engine frame (drawn by
/// the director with the platform's renderer), presented; a script's input in place of the
/// player's when one plays.
class WebFrame : public eng::FrameStep, public eng::PlatformEvents {
public:
    WebFrame(eng::WebPlatform& platform, eng::HeadlessRuntime& runtime) : m_platform(platform), m_rt(runtime) {}

    void play(std::vector<app::Command> script) {
        app::ScriptPlayer::Actions act;
        eng::Director& d = eng::Director::instance();
        act.toPixels = [this](eng::Vec2 w) { return m_rt.worldToPixels(w); };
        act.touch = [&d](eng::TouchPhase p, int id, eng::Vec2 px) { d.queueTouch(p, id, px); };
        act.key = [&d](eng::KeyCode k, bool down) { d.queueKey(k, down); };
        act.background = [this] { m_rt.enterBackground(); };
        act.foreground = [this] { m_rt.enterForeground(); };
        act.dump = [this] { m_rt.recordTree(); };
        act.screenshot = [](const std::string& file) { web_screenshot(file.c_str()); };
        m_player.emplace(std::move(script), std::move(act));
    }

    bool step() override {
        if (m_player && !m_player->beforeFrame()) {
            std::fflush(stdout);
            web_script_done(m_player->commandsRun());
            return false;
        }
        m_platform.pumpEvents(*this);
        if (m_quit) {
            return false;
        }
        eng::Director::instance().mainLoop();
        m_platform.present();
        if (m_player) {
            m_player->afterFrame();
        }
        return true;
    }

    void touch(eng::TouchPhase phase, int id, eng::Vec2 pixel) override {
        eng::Director::instance().queueTouch(phase, id, pixel);
    }
    void key(eng::KeyCode key, bool pressed) override { eng::Director::instance().queueKey(key, pressed); }
    void background() override { m_rt.enterBackground(); }
    void foreground() override { m_rt.enterForeground(); }
    void resized() override {
        if (eng::GLView* view = eng::Director::instance().openGLView()) {
            view->setFrameSize(m_platform.frameSize());
        }
    }
    void quitRequested() override {
        // The page goes: what the player earned is already saved at each change; save once more.
        eng::SettingsStore::instance().flush();
        m_quit = true;
    }

private:
    eng::WebPlatform& m_platform;
    eng::HeadlessRuntime& m_rt;
    std::optional<app::ScriptPlayer> m_player;
    bool m_quit = false;
};

// The page lives on after main returns: these stay for its whole life.
std::unique_ptr<eng::WebPlatform> g_platform;
std::unique_ptr<eng::HeadlessRuntime> g_runtime;
std::unique_ptr<WebFrame> g_frame;
app::TraceWriter g_trace;

int fail(const std::string& message) {
    std::fprintf(stderr, "trelvask: %s\n", message.c_str());
    EM_ASM({ Module.trelvaskFailed = UTF8ToString($0); }, message.c_str());
    return 2;
}

} // namespace

extern "C" {
/// A `tree` record of the running scene, for tests that play with real input.
EMSCRIPTEN_KEEPALIVE void trelvask_web_dump() {
    if (g_runtime) {
        g_runtime->recordTree();
    }
}
}

int main(int argc, char** argv) {
    // --steps-per-frame is the page's own (how fast a script plays); the rest are the runner's flags.
    std::vector<char*> args(argv, argv + argc);
    int stepsPerFrame = 1;
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (std::string(args[i]) == "--steps-per-frame") {
            stepsPerFrame = std::max(1, std::min(60, std::atoi(args[i + 1])));
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    }
    app::Options o;
    std::string error;
    if (!app::parseFlags(static_cast<int>(args.size()), args.data(), o, error)) {
        return fail(error);
    }
    std::vector<app::Command> script;
    if (!o.scriptFile.empty() && !app::loadScript(o.scriptFile, script, error)) {
        return fail(error);
    }

    eng::log::setEcho(o.verbose);
    eng::Assets::setRoot(o.assets.empty() ? "/assets" : o.assets);
    eng::SettingsStore::setDataDir(o.dataDir.empty() ? "/data" : o.dataDir);
    // Read now, as the runner does, so the trace starts at the launch on both.
    eng::SettingsStore::instance().reload();
    if (!o.language.empty()) {
        eng::Device::setLanguageOverride(o.language);
    }
    if (o.hasSeed) {
        eng::Random::seed(o.seed);
    }

    eng::WebPlatform::Options po;
    po.scripted = !script.empty();
    po.stepsPerFrame = po.scripted ? stepsPerFrame : 1;
    g_platform = std::make_unique<eng::WebPlatform>(po);
    std::string why;
    if (!g_platform->canOpenWindow(&why)) {
        return fail(why);
    }

    eng::AudioEngine::instance().recordingBackend().setKeepHistory(false);
    eng::AudioEngine::instance().setBackend(g_platform->audio());
    eng::bridge::setAppSide(g_platform->appSide());

    g_runtime = std::make_unique<eng::HeadlessRuntime>(g_platform->frameSize());
    if (o.traceGiven) {
        if (!g_trace.open("-", error)) {
            return fail(error);
        }
        g_trace.attach(g_runtime->trace());
    } else {
        g_runtime->trace().keep = false;
    }
    eng::log::writeTagged(eng::log::Priority::Debug, "main", "web: page loaded");
    // Registers itself as the engine's application; kept for the page's life.
    new AppDelegate;
    if (!g_runtime->launch(*eng::Application::instance())) {
        return fail("the game did not launch");
    }
    eng::Director::instance().setRenderer(g_platform->renderer());

    g_frame = std::make_unique<WebFrame>(*g_platform, *g_runtime);
    if (!script.empty()) {
        g_frame->play(std::move(script));
    }
    g_platform->run(*g_frame);
    return 0;
}
