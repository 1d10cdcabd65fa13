// A headless tour of the scene engine: a layer with a sprite, a button and a timer, run for 120 frames.
#include "actions/Actions.hpp"
#include "core/Log.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "render/Texture.hpp"
#include "scene/Application.hpp"
#include "scene/Director.hpp"
#include "scene/GLView.hpp"
#include "scene/Layer.hpp"
#include "scene/Scene.hpp"
#include "scene/Sprite.hpp"
#include "ui/Menu.hpp"

#include <cstdio>
#include <new>

namespace {

// Pictures made in memory, so the example needs no asset files.
void addPicture(const char* name, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // One byte each for red, green, blue and alpha: the 32 by 32 ball takes 4096 bytes.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    // The name is the cache key that Tour_Screen::init() later asks for, so main() adds the
    // pictures before it launches the app.
    eng::TextureCache::instance().add(name, eng::Texture::create(w, h, std::move(px), name));
}

class Tour_Screen : public eng::Layer {
public:
    // Builds in two steps: only a layer whose init() succeeded goes to the autorelease pool. One
    // that failed was never handed to anyone, so it is deleted here and the caller gets null.
    static Tour_Screen* create() {
        auto* s = new (std::nothrow) Tour_Screen();
        if (s && s->init()) {
            s->autorelease();
            return s;
        }
        delete s;
        return nullptr;
    }

    bool init() override {
        if (!Layer::init()) {
            return false;
        }
        const eng::Size w = eng::Director::instance().winSize();
        // Found by the name main() gave the picture, with no file read.
        m_ball = eng::Sprite::create("ball.png");
        m_ball->setPosition({100, w.height / 2});
        addChild(m_ball, 1);
        // Two seconds to cross most of the window.
        m_ball->runAction(eng::MoveBy::create(2.0f, {800, 0}));

        m_button = eng::MenuItemImage::create("button.png", "button-down.png", [](eng::Ref*) {
            std::printf("frame %lld: button pressed\n",
                        static_cast<long long>(eng::Director::instance().frameIndex()));
        });
        // The menu is left at its default position and has no size of its own, so this point, 100
        // in from the right edge, is relative to the menu's origin.
        m_button->setPosition({w.width - 100, 100});
        // The item has no touch listener; it is the menu around it that claims a touch and
        // activates the item when the touch ends on it.
        addChild(eng::Menu::createWithItem(m_button), 2);

        schedule(&Tour_Screen::report, 0.5);
        return true;
    }

    void report(float dt) {
        std::printf("frame %3lld  t=%.3f  dt=%.3f  ball at (%.1f, %.1f)\n",
                    static_cast<long long>(eng::Director::instance().frameIndex()),
                    eng::Director::instance().time(), dt, m_ball->positionX(), m_ball->positionY());
    }

    [[nodiscard]] eng::MenuItemImage* button() const { return m_button; }

private:
    // Plain pointers that own nothing: the sprite lives as a child of this layer, the button as an
    // item of the menu.
    eng::Sprite* m_ball = nullptr;
    eng::MenuItemImage* m_button = nullptr;
};

class Tour_App : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        auto& d = eng::Director::instance();
        d.setOpenGLView(eng::GLView::create("scene basics"));
        // Must come before Tour_Screen::create(), whose init() places the ball and the button from
        // the window size.
        d.openGLView()->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::ShowAll);
        auto* scene = eng::Scene::create();
        screen = Tour_Screen::create();
        scene->addChild(screen);
        d.runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { eng::Director::instance().stopAnimation(); }
    void applicationWillEnterForeground() override { eng::Director::instance().startAnimation(); }

    // Set during launch and null until then; main() reads it only after launch() has succeeded, to
    // find the button.
    Tour_Screen* screen = nullptr;
};

} // namespace

int main() {
    eng::HeadlessRuntime runtime({1280, 720});
    addPicture("ball.png", 32, 32, 250, 200, 40);
    addPicture("button.png", 120, 60, 40, 120, 250);
    addPicture("button-down.png", 120, 60, 20, 60, 200);

    Tour_App app;
    if (!runtime.launch(app)) {
        std::fprintf(stderr, "launch failed\n");
        return 1;
    }
    runtime.runFrames(60);
    // The tap takes the two frames missing from the sum: 60 + 2 + 58 = 120. It ends on the button,
    // so the callback prints its line.
    runtime.tap(eng::HeadlessRuntime::centreOf(app.screen->button()));
    runtime.runFrames(58); // 120 frames in all

    std::printf("%s\n", runtime.dumpTree().c_str());
    return 0;
}
