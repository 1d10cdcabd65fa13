// Scene replacement, transitions, the frame order, frame updatables and reset.
#include "scene/SceneTestSupport.hpp"
#include "scene/Transition.hpp"

// A game-style layer (outside the engine's namespace), so traces name it plainly.
class Probe_Screen : public scenetest::ProbeLayer {};

namespace scenetest {
namespace {

// Builds scenes that each bring one timer and one touch listener, so the timer count and `touches`
// tell how many of them are still live.
class DirectorTest : public SceneTest {
protected:
    // A scene with one probe layer showing `picture`, the layer ticking every frame.
    ProbeScene* makeScene(const std::string& name, const std::string& picture,
                          ProbeLayer** layerOut = nullptr) {
        auto* scene = ProbeScene::make(name);
        auto* layer = ProbeLayer::make(name + "-layer");
        layer->schedule(&ProbeLayer::tick);
        layer->addChild(Sprite::create(picture));
        auto* l = TouchListener::create();
        // The listeners of all scenes made here add to the one fixture counter, so a tap that
        // reached two scenes would count twice.
        l->onTouchBegan = [this](Touch*, Event*) {
            ++touches;
            return true;
        };
        Director::instance().eventDispatcher().addListenerWithSceneGraphPriority(l, layer);
        scene->addChild(layer);
        if (layerOut) {
            *layerOut = layer;
        }
        return scene;
    }
    Director& director() { return Director::instance(); }
    int touches = 0;
};

TEST_F(DirectorTest, ReplaceSwapsAtTheNextFrameOldExitsFirstAndIsReleased) {
    ProbeLayer* oldLayer = nullptr;
    director().runWithScene(makeScene("old", "a.png", &oldLayer));
    rt->runFrames(1);
    auto* next = makeScene("new", "c.png");
    // Drops the "enter" events of the first scene, so the list compared below holds the
    // replacement alone.
    events().clear();
    director().replaceScene(next);
    EXPECT_NE(director().runningScene(), next) << "not before the next frame";
    EXPECT_TRUE(oldLayer->isRunning());
    rt->runFrames(1);
    EXPECT_EQ(director().runningScene(), next);
    // Leaving runs from the child up and entering from the parent down. The old scene is destroyed
    // before the new one enters, so the two never run side by side in a plain replacement.
    EXPECT_EQ(events(), (std::vector<std::string>{"exit old-layer", "exit old", "dtor old", "dtor old-layer",
                                                  "enter new", "enter new-layer"}));
    EXPECT_EQ(director().scheduler().timerCount(), 1u) << "only the new layer's";
    EXPECT_EQ(ProbeScene::alive(), 1);
}

// No frame runs between the two requests, so "first" is still pending when "second" takes its
// place: it must be destroyed without ever having entered.
TEST_F(DirectorTest, TheLastRequestOfAFrameWinsAndTheOthersAreFreed) {
    director().runWithScene(makeScene("first", "a.png"));
    director().replaceScene(makeScene("second", "b.png"));
    rt->runFrames(1);
    EXPECT_EQ(rt->findByPicture("b.png") != nullptr, true);
    EXPECT_EQ(ProbeScene::alive(), 1);
    const auto& e = events();
    EXPECT_EQ(std::count(e.begin(), e.end(), "enter first"), 0);
    EXPECT_EQ(std::count(e.begin(), e.end(), "dtor first"), 1);
}

TEST_F(DirectorTest, TraceNamesTheFirstLayerOfTheSceneAskedFor) {
    rt->runFrames(5);
    auto* scene = Scene::create();
    auto* layer = new Probe_Screen();
    layer->init();
    layer->autorelease();
    // A plain node comes first on purpose: the trace must pass over it and name the first child
    // that is a layer.
    scene->addChild(Node::create());
    scene->addChild(layer);
    director().replaceScene(TransitionFade::create(0.3, scene));
    const auto scenes = rt->trace().ofKind(TraceKind::Scene);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "Probe_Screen");
    EXPECT_EQ(scenes[0].op, "fade");
    EXPECT_DOUBLE_EQ(scenes[0].value, 0.3);
    // Five frames have run, numbered from 0, so the request carries frame 4 although no frame has
    // acted on it yet.
    EXPECT_EQ(scenes[0].frame, 4) << "recorded when asked for";
    auto* plain = Scene::create();
    plain->addChild(Layer::create());
    // Both requests fall between the same two frames. The second replaces the first, yet each
    // leaves its own trace record, which with the fade above makes three.
    director().replaceScene(TransitionProgressRadialCW::create(1, plain));
    director().replaceScene(plain);
    const auto later = rt->trace().ofKind(TraceKind::Scene);
    ASSERT_EQ(later.size(), 3u);
    EXPECT_EQ(later[1].op, "radial_cw");
    EXPECT_EQ(later[2].name, "eng::Layer");
    EXPECT_EQ(later[2].op, "none");
}

// Follows a wipe of 1.0 second, 60 frames, from `start` to `start + 60`. Both scenes keep their
// timers running meanwhile, and input is dropped until the transition has handed over to the
// incoming scene.
TEST_F(DirectorTest, RadialWipeShowsBothScenesKeepsTheOldOneAliveAndDropsInput) {
    RecordingRenderer r;
    rt->platform().drawEachFrame(true, &r);
    ProbeLayer* oldLayer = nullptr;
    ProbeLayer* newLayer = nullptr;
    director().runWithScene(makeScene("old", "a.png", &oldLayer));
    rt->runFrames(1);
    auto* incoming = makeScene("new", "c.png", &newLayer);
    director().replaceScene(TransitionProgressRadialCW::create(1.0, incoming));
    rt->runFrames(1);
    // The first frame of the wipe has progress 0, so after n more frames the progress is n / 60.
    const auto start = director().frameIndex();
    ASSERT_TRUE(director().isInTransition());
    auto* t = dynamic_cast<TransitionScene*>(director().runningScene());
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->kindName(), "radial_cw");
    EXPECT_EQ(t->inScene(), incoming);
    EXPECT_TRUE(newLayer->isRunning()) << "the incoming scene's timers start with the transition";
    EXPECT_EQ(newLayer->ticks, (std::vector<std::int64_t>{start}));

    rt->runFrames(29);
    EXPECT_NEAR(t->progress(), 29.0 / 60, 1e-9);
    EXPECT_TRUE(r.drew("a.png"));
    EXPECT_TRUE(r.drew("c.png"));
    ASSERT_TRUE(r.drew("mask"));
    // Input is dropped by the transition itself and not through the dispatcher's switch, which
    // still reads enabled. The tap and the key also use up three frames between them, which the
    // count further down allows for.
    rt->tap({512, 384});
    rt->key(KeyCode::Back);
    EXPECT_EQ(touches, 0);
    EXPECT_TRUE(director().eventDispatcher().isEnabled());
    EXPECT_EQ(rt->trace().count(TraceKind::Input), 0);
    EXPECT_NE(rt->dumpTree().find("c.png"), std::string::npos);
    EXPECT_EQ(rt->dumpTree().find("a.png"), std::string::npos) << "the dump shows the incoming scene";
    EXPECT_EQ(oldLayer->ticks.back(), director().frameIndex()) << "the outgoing scene plays on";

    // The end of the wipe releases the outgoing scene and its layer with it. This reference keeps
    // the layer readable for the checks after that; it must be given back before the count of live
    // scenes.
    oldLayer->retain();
    // 29 frames, 3 for the tap and the key, and these 27 add up to 59.
    rt->runFrames(59 - 32); // frame start + 59: the last one of the wipe
    EXPECT_TRUE(director().isInTransition());
    rt->runFrames(1);
    EXPECT_EQ(director().frameIndex(), start + 60);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(director().runningScene(), incoming);
    EXPECT_FALSE(oldLayer->isRunning());
    // The old scene has left before the timers of frame `start + 60` run, so its last tick is one
    // frame earlier.
    EXPECT_EQ(oldLayer->ticks.back(), start + 59);
    oldLayer->release();
    EXPECT_EQ(ProbeScene::alive(), 1);
    rt->tap({512, 384});
    EXPECT_EQ(touches, 1);
}

// The first half of a fade draws the outgoing scene alone and the second half the incoming one
// alone, under a fill whose alpha rises to 1 at the middle and falls again.
TEST_F(DirectorTest, FadeGoesThroughBlack) {
    RecordingRenderer r;
    rt->platform().drawEachFrame(true, &r);
    director().runWithScene(makeScene("old", "a.png"));
    rt->runFrames(1);
    director().replaceScene(TransitionFade::create(0.5, makeScene("new", "c.png")));
    // The extra frame is the one at progress 0. At 6 / 30 = 0.2 the fill's alpha is 2 * 0.2 = 0.4.
    rt->runFrames(1 + 6); // 6 of 30 frames
    EXPECT_EQ(r.textures(), (std::vector<std::string>{"a.png"}));
    // The fill has to be the last call of the frame, or it would not cover the scene.
    ASSERT_EQ(r.calls.back().what, "fill");
    EXPECT_NEAR(r.calls.back().alpha, 0.4, 1e-5);
    // At 24 / 30 = 0.8 the alpha is 2 * (1 - 0.8) = 0.4 again, now over the new scene.
    rt->runFrames(18); // 24 of 30
    EXPECT_EQ(r.textures(), (std::vector<std::string>{"c.png"}));
    EXPECT_NEAR(r.calls.back().alpha, 0.4, 1e-5);
    rt->runFrames(6);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(r.textures(), (std::vector<std::string>{"c.png"}));
}

// A transition that switched the dispatcher off and on again would undo the game's own setting.
// The fade takes 18 frames, so 30 are enough to see the state it leaves behind.
TEST_F(DirectorTest, AppWideSwitchIsLeftAsTheGameSetItAcrossATransition) {
    director().runWithScene(makeScene("old", "a.png"));
    rt->runFrames(1);
    director().eventDispatcher().setEnabled(false);
    director().replaceScene(TransitionFade::create(0.3, makeScene("new", "c.png")));
    rt->runFrames(30);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_FALSE(director().eventDispatcher().isEnabled());
    rt->tap({1, 1});
    EXPECT_EQ(touches, 0);
}

// Interrupts a 60-frame wipe after 20 frames with a plain scene, with a fade, and with two fades
// asked for in the same frame. In each case one scene and one timer must be left in the end.
TEST_F(DirectorTest, ReplaceDuringATransitionEndsItCleanly) {
    struct Step {
        const char* label;
        bool withTransition;
        int requests;
    };
    for (const Step& step :
         {Step{"plain", false, 1}, Step{"another transition", true, 1}, Step{"two in one frame", true, 2}}) {
        // Each step starts from an empty director, so the counts of live scenes and timers do not
        // carry over.
        director().reset();
        events().clear();
        director().runWithScene(makeScene("a", "a.png"));
        rt->runFrames(1);
        director().replaceScene(TransitionProgressRadialCW::create(1.0, makeScene("b", "b.png")));
        rt->runFrames(20);
        ASSERT_TRUE(director().isInTransition()) << step.label;
        Scene* last = nullptr;
        for (int i = 0; i < step.requests; ++i) {
            // Appended, not "c" + std::to_string(i): g++ 12 warns falsely (-Wrestrict) on that when
            // optimising.
            std::string name = "c";
            name += std::to_string(i);
            Scene* s = makeScene(name, "c.png");
            // Only the scene of the last request may survive; with two requests, "c0" is dropped
            // in favour of "c1".
            last = s;
            director().replaceScene(step.withTransition ? static_cast<Scene*>(TransitionFade::create(0.3, s))
                                                        : s);
        }
        rt->runFrames(1);
        // In the plain case "b" is gone at once and the new scene is left. With a fade, "b" plays
        // the outgoing part beside the new scene, which makes 2; the two-request step gives 2 as
        // well, since "c0" has already been freed.
        EXPECT_EQ(ProbeScene::alive(), step.withTransition ? 2 : 1) << step.label; // b stays as outgoing
        rt->runFrames(30);
        EXPECT_FALSE(director().isInTransition()) << step.label;
        EXPECT_EQ(director().runningScene(), last) << step.label;
        EXPECT_EQ(ProbeScene::alive(), 1) << step.label;
        EXPECT_EQ(director().scheduler().timerCount(), 1u) << step.label;
    }
}

TEST_F(DirectorTest, FrameOrderTimersThenActionsThenUpdatablesThenDrain) {
    // Logs each call into the test's own list, which the timer also writes to, so the list shows
    // the order within a frame.
    class Recorder : public FrameUpdatable {
    public:
        explicit Recorder(std::vector<std::string>& log) : m_log(log) {}
        void frameUpdate(double dt) override {
            m_log.push_back("updatable");
            EXPECT_DOUBLE_EQ(dt, 1.0 / 60);
            // Removes itself from inside its own update, so the director must bear a change to its
            // list while it is walking it.
            if (dropSelf) {
                Director::instance().removeFrameUpdatable(this);
            }
        }
        bool dropSelf = false;

    private:
        std::vector<std::string>& m_log;
    };
    class Timed : public Layer {
    public:
        void timer(float) { log->push_back("timer"); }
        std::vector<std::string>* log = nullptr;
    };
    std::vector<std::string> log;
    auto* layer = new Timed();
    layer->init();
    layer->autorelease();
    layer->log = &log;
    auto* scene = Scene::create();
    scene->addChild(layer);
    director().runWithScene(scene);
    // Scheduled before the first frame, so the timer fires in both frames run below.
    layer->schedule(&Timed::timer);
    Recorder rec(log);
    director().addFrameUpdatable(&rec);
    director().addFrameUpdatable(&rec); // once only
    rt->runFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "updatable", "timer", "updatable"}));
    log.clear();
    // The first of the two frames still calls the updatable, which then removes itself; the second
    // has the timer alone. This also unregisters `rec` before it goes out of scope.
    rec.dropSelf = true;
    rt->runFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "updatable", "timer"}));
    // No one retains this node, so the pool is what keeps it until the drain at the end of the
    // next frame.
    Node::create(); // autoreleased: gone after the frame's drain
    EXPECT_GT(AutoreleasePool::size(), 0u);
    rt->runFrames(1);
    EXPECT_EQ(AutoreleasePool::size(), 0u);
    // Time follows from the frame number and is not a sum of steps, so rounding errors do not pile
    // up over a long run.
    EXPECT_DOUBLE_EQ(director().time(), static_cast<double>(director().frameIndex()) / 60.0);
}

// The touch made while stopped is discarded and not queued: it does not arrive after the restart
// either. The ten frames asked for meanwhile are not caught up, so the index goes from k to k + 1.
TEST_F(DirectorTest, StoppedAnimationRunsNoFramesAndDropsInput) {
    director().runWithScene(makeScene("s", "a.png"));
    rt->runFrames(1);
    director().stopAnimation();
    const auto k = director().frameIndex();
    rt->touchDown({5, 5});
    rt->runFrames(10);
    EXPECT_EQ(director().frameIndex(), k);
    director().startAnimation();
    rt->runFrames(1);
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(director().frameIndex(), k + 1);
}

TEST_F(DirectorTest, ResetTearsEverythingDown) {
    director().runWithScene(makeScene("s", "a.png"));
    rt->runFrames(1);
    director().setOpenGLView(GLView::create("v"));
    // Set away from its default so that the check below shows that the reset turns it on again.
    director().eventDispatcher().setEnabled(false);
    director().reset();
    EXPECT_EQ(director().runningScene(), nullptr);
    EXPECT_EQ(director().openGLView(), nullptr);
    EXPECT_EQ(director().scheduler().timerCount(), 0u);
    EXPECT_EQ(director().eventDispatcher().listenerCount(), 0u);
    EXPECT_TRUE(director().eventDispatcher().isEnabled());
    EXPECT_EQ(TextureCache::instance().size(), 0u);
    EXPECT_EQ(ProbeScene::alive(), 0);
    // Scenes and layers are counted apart: a layer that something still retained would outlive its
    // scene and show up here.
    EXPECT_EQ(ProbeLayer::alive(), 0);
    EXPECT_EQ(director().frameIndex(), 0);
}

} // namespace
} // namespace scenetest
