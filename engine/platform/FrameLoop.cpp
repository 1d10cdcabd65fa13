// The frame's order on every backend, and the services a platform brings.
#include "platform/FrameLoop.hpp"

#include "audio/AudioEngine.hpp"
#include "bridge/AppSide.hpp"
#include "core/Assets.hpp"
#include "core/Clock.hpp"
#include "core/Ref.hpp"
#include "render/Texture.hpp"
#include "scene/Application.hpp"
#include "scene/GLView.hpp"
#include "storage/SettingsStore.hpp"

#include <algorithm>

namespace eng {

// The overlay lambda captures this, which stays valid because the loop can be neither copied nor
// assigned. The platform is held by reference, so it must outlive the loop.
FrameLoop::FrameLoop(Platform& platform)
    : m_platform(platform), m_overlay([this](Renderer& r) { m_platform.drawOverlay(r); }) {
    if (AudioBackend* audio = platform.audio()) {
        AudioEngine::instance().setBackend(audio);
        m_audioInstalled = true;
    }
    if (bridge::AppSide* side = platform.appSide()) {
        bridge::setAppSide(side);
        m_appSideInstalled = true;
    }
    if (const std::string root = platform.assetRoot(); !root.empty()) {
        Assets::setRoot(root);
    }
    if (const std::string dir = platform.dataDir(); !dir.empty()) {
        SettingsStore::setDataDir(dir);
        SettingsStore::instance().reload();
    }
    Director::instance().reset();
    GLView::resetPlatform();
    GLView::setPlatformFrameSize(platform.frameSize());
    GLView::setPlatformSafeArea(platform.safeArea());
}

FrameLoop::~FrameLoop() {
    close();
}

// The destructor calls this too, so m_closed makes an earlier explicit close() count once. Only
// services this loop installed are taken out.
void FrameLoop::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    Director::instance().reset();
    TextureCache::instance().clear();
    AutoreleasePool::drain();
    GLView::resetPlatform();
    if (m_audioInstalled) {
        AudioEngine::instance().setBackend(nullptr);
    }
    if (m_appSideInstalled) {
        bridge::setAppSide(nullptr);
    }
}

// m_app is set before the callbacks, so lifecycle events reported during launch already reach this
// app; it stays set even when launch fails.
bool FrameLoop::launch(Application& app) {
    m_app = &app;
    app.initGLContextAttrs();
    if (!app.applicationDidFinishLaunching()) {
        return false;
    }
    if (GLView* view = Director::instance().openGLView()) {
        m_platform.setTitle(view->name());
    }
    return true;
}

// 0.25 s at 1/60 s a step gives 15; adding 0.5 rounds, so a quotient of 14.999 is not cut to 14.
int FramePacer::maxSteps() {
    return static_cast<int>(kStallSeconds / kFrameTime + 0.5);
}

// A negative m_last means the clock has not started. At 120 Hz each frame adds 0.5: after the
// first step the balance goes 0, 0.5 (no step), 1.0 (one step), then 0 again.
int FramePacer::stepsOwed(double nowSeconds) {
    if (m_last < 0) {
        m_owed = 1;
    } else {
        m_owed = std::min(m_owed + (nowSeconds - m_last) / kFrameTime, static_cast<double>(maxSteps()));
    }
    m_last = nowSeconds;
    // A display frame a little early still steps, so a 60 Hz display's jitter keeps one step a frame.
    int steps = 0;
    while (m_owed >= 0.75) {
        ++steps;
        m_owed -= 1.0;
    }
    // The loop leaves at least -0.25, so this floor matters only when nowSeconds runs backwards.
    m_owed = std::max(m_owed, -0.5);
    return steps;
}

bool FrameLoop::update() {
    m_platform.pumpEvents(*this);
    if (m_quit) {
        quit();
        return false;
    }
    Director& director = Director::instance();
    // While stopped, mainLoop runs no frame and drops what was queued meanwhile.
    const bool animating = director.isAnimating();
    director.mainLoop();
    if (animating) {
        m_drawn = false;
    }
    // The game may have asked to end during its frame (the Java side's exit confirmed).
    if (m_quit) {
        quit();
        return false;
    }
    return true;
}

void FrameLoop::draw() {
    // Without a renderer m_drawn stays false, so drawing is tried again next time; present() runs
    // either way.
    if (!m_drawn || !m_platform.keepsFrame()) {
        if (Renderer* r = m_platform.renderer()) {
            drawFrame(*r);
            m_drawn = true;
        }
    }
    m_platform.present();
}

bool FrameLoop::idle() const {
    return !Director::instance().isAnimating();
}

// Leaves m_drawn alone, so drawing into another renderer does not mark the surface's frame as
// current.
bool FrameLoop::drawFrame(Renderer& r) {
    return Director::instance().draw(r, m_overlay);
}

void FrameLoop::deliver(const InputEvent& e) {
    Director::instance().queueInput(e);
}

void FrameLoop::background() {
    if (Application* app = m_app ? m_app : Application::instance()) {
        app->applicationDidEnterBackground();
    }
}

void FrameLoop::foreground() {
    if (Application* app = m_app ? m_app : Application::instance()) {
        app->applicationWillEnterForeground();
    }
}

void FrameLoop::resized() {
    if (GLView* view = Director::instance().openGLView()) {
        view->setSafeArea(m_platform.safeArea());
        view->setFrameSize(m_platform.frameSize());
    }
    // Forces a redraw at the new size even while the animation is stopped and update() would not
    // ask for one.
    m_drawn = false;
}

// Only sets the flag; update() acts on it after the events or after the engine frame.
void FrameLoop::quitRequested() {
    m_quit = true;
}

void FrameLoop::quitNow() {
    quitRequested();
    quit();
}

void FrameLoop::quit() {
    m_quit = true;
    if (!m_flushed) {
        m_flushed = true;
        // Nothing of the player's progress is lost: the store is written before anything goes.
        SettingsStore::instance().flush();
    }
}

} // namespace eng
