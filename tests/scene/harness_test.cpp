// The acceptance run: launch a small application, tap its button, read the trace.
#include "scene/Application.hpp"
#include "scene/SceneTestSupport.hpp"
#include "ui/Menu.hpp"

// Game-style classes outside the engine's namespace, as the game writes them.
class Demo_Screen : public eng::Layer {
public:
    // Two-step creation: a failed init deletes the object and returns null. On success the caller
    // gets an autoreleased pointer and must add it to a parent to keep it.
    static Demo_Screen* create() {
        auto* s = new Demo_Screen();
        if (!s->init()) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    bool init() override {
        if (!Layer::init()) {
            return false;
        }
        // Read once during init, so the design resolution has to be set before the screen is
        // created. With 1024 x 768 the title lands at (512, 384).
        const eng::Size w = eng::Director::instance().winSize();
        auto* title = eng::Sprite::create("a.png");
        title->setPosition({w.width / 2, w.height / 2});
        addChild(title, 1);
        // The callback captures `this`, which works because the button hangs in this layer's own
        // tree. The tag is read from the sender, so the log line also shows which item was passed.
        button = eng::MenuItemImage::create("b.png", "sel.png", [this](eng::Ref* sender) {
            ++presses;
            eng::log::write("button pressed %d", static_cast<eng::Node*>(sender)->tag());
        });
        button->setPosition({100, 80});
        button->setTag(7);
        auto* menu = eng::Menu::createWithItem(button);
        // With the menu at the origin, the button's position is the same in the menu and in the
        // layer. The test relies on this when it taps world (100, 80).
        menu->setPosition({0, 0});
        addChild(menu, 2);
        scheduleOnce(&Demo_Screen::later, 0.5);
        return true;
    }
    void later(float) { eng::log::write("half a second"); }
    eng::MenuItemImage* button = nullptr;
    int presses = 0;
};

class Demo_App : public eng::Application {
public:
    // The order matters: view first, then design resolution, then the screen, whose layout depends
    // on the window size.
    bool applicationDidFinishLaunching() override {
        auto& d = eng::Director::instance();
        if (!d.openGLView()) {
            d.setOpenGLView(eng::GLView::create("Trelvask"));
        }
        d.setDisplayStats(false);
        setAnimationInterval(1.0f / 60);
        d.openGLView()->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::ExactFit);
        auto* scene = eng::Scene::create();
        // A borrowed pointer for the test to look at; the scene holds the layer.
        screen = Demo_Screen::create();
        scene->addChild(screen);
        d.runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { eng::Director::instance().stopAnimation(); }
    void applicationWillEnterForeground() override { eng::Director::instance().startAnimation(); }
    void initGLContextAttrs() override { eng::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }
    Demo_Screen* screen = nullptr;
};

namespace scenetest {
namespace {

using HarnessTest = SceneTest;

TEST_F(HarnessTest, LaunchTapTheButtonAndReadTheTrace) {
    rt.reset();
    // A frame that differs from the design size on both axes, so a mix-up of pixels and world
    // units would miss the button.
    rt = std::make_unique<HeadlessRuntime>(Size{1280, 720});
    Demo_App app;
    EXPECT_EQ(Application::instance(), &app);
    ASSERT_TRUE(rt->launch(app));
    EXPECT_EQ(GLView::glContextAttrs().depth, 24);
    EXPECT_EQ(Director::instance().winSize(), (Size{1024, 768}));
    rt->runFrames(1);
    ASSERT_NE(app.screen, nullptr);
    Node* button = rt->findByPicture("b.png");
    ASSERT_EQ(button, app.screen->button);

    rt->tap(HeadlessRuntime::centreOf(button));
    EXPECT_EQ(app.screen->presses, 1);
    // The same button, now through pixels: x is 100 * 1.25 = 125, and y is 720 - 80 * 0.9375 =
    // 645, measured from the top.
    rt->tapPixels(rt->worldToPixels({100, 80}));
    EXPECT_EQ(app.screen->presses, 2);
    rt->runSeconds(0.5);

    const auto scenes = rt->trace().ofKind(TraceKind::Scene);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "Demo_Screen");
    EXPECT_EQ(scenes[0].op, "none");
    EXPECT_EQ(scenes[0].frame, 0);
    int pressedLines = 0;
    // -1 means the line was not found, so a callback that did not fire fails the comparison with
    // 30 below.
    std::int64_t halfAt = -1;
    for (const TraceRecord& r : rt->trace().ofKind(TraceKind::Log)) {
        pressedLines += r.name == "button pressed 7" ? 1 : 0;
        if (r.name == "half a second") {
            halfAt = r.frame;
        }
    }
    EXPECT_EQ(pressedLines, 2);
    // Half a second at 60 frames per second is 30 frames. The taps use up some of them, so the
    // delay counts from the start and not from the runSeconds call.
    EXPECT_EQ(halfAt, 30);

    rt->recordTree();
    const auto trees = rt->trace().ofKind(TraceKind::Tree);
    ASSERT_EQ(trees.size(), 1u);
    const std::string& json = trees[0].name;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(json.rfind("[{\"kind\":\"scene\"", 0), 0u) << json;
    EXPECT_NE(json.find("{\"kind\":\"layer\",\"class\":\"Demo_Screen\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"kind\":\"sprite\",\"picture\":\"a.png\",\"x\":512,\"y\":384"), std::string::npos)
        << json;
    // The sprite is 40 x 20 and centred on its position: 512 - 20 = 492 and 384 - 10 = 374.
    EXPECT_NE(json.find("\"box\":[492,374,40,20]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"kind\":\"menu item\",\"picture\":\"b.png\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"tag\":7"), std::string::npos) << json;
    EXPECT_EQ(json.find("eng::"), std::string::npos) << "engine types carry no class";

    rt->enterBackground();
    // While in the background neither elapsed time nor a tap moves the frame index. After the
    // return the count goes on at k + 1 with no catching up, and the tap is not delivered late, so
    // the presses stay at 2.
    const auto k = Director::instance().frameIndex();
    rt->runSeconds(1);
    rt->tap(HeadlessRuntime::centreOf(button));
    EXPECT_EQ(Director::instance().frameIndex(), k);
    rt->enterForeground();
    rt->runFrames(1);
    EXPECT_EQ(Director::instance().frameIndex(), k + 1);
    EXPECT_EQ(app.screen->presses, 2);
}

TEST_F(HarnessTest, InputCallsTakeOneFrameEach) {
    Layer* layer = startScene();
    std::vector<std::pair<std::int64_t, TouchPhase>> seen;
    auto* l = TouchListener::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        seen.emplace_back(Director::instance().frameIndex(), TouchPhase::Began);
        // The touch must be claimed, or the moved and ended handlers would not be called.
        return true;
    };
    l->onTouchMoved = [&](Touch*, Event*) {
        seen.emplace_back(Director::instance().frameIndex(), TouchPhase::Moved);
    };
    l->onTouchEnded = [&](Touch*, Event*) {
        seen.emplace_back(Director::instance().frameIndex(), TouchPhase::Ended);
    };
    Director::instance().eventDispatcher().addListenerWithSceneGraphPriority(l, layer);
    const auto k = Director::instance().frameIndex();
    // Three steps make three moves, so the drag takes five frames with its down and up. The tap
    // then begins at k + 6 and ends at k + 7.
    rt->drag({10, 10}, {50, 10}, 3);
    rt->tap({5, 5});
    const std::vector<std::pair<std::int64_t, TouchPhase>> want = {
        {k + 1, TouchPhase::Began}, {k + 2, TouchPhase::Moved}, {k + 3, TouchPhase::Moved},
        {k + 4, TouchPhase::Moved}, {k + 5, TouchPhase::Ended}, {k + 6, TouchPhase::Began},
        {k + 7, TouchPhase::Ended}};
    EXPECT_EQ(seen, want);
}

} // namespace
} // namespace scenetest
