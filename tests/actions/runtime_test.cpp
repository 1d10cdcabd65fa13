// Actions in the real frame loop: nodes run them, scenes start and end them.
#include "actions/Actions.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "scene/Director.hpp"
#include "scene/Scene.hpp"
#include "scene/Sprite.hpp"

#include <gtest/gtest.h>

namespace eng::test {
namespace {

// Drives actions through the director's frame loop on a headless runtime and checks in which frame
// their effects appear. A test builds a scene, hands it to the director, then advances whole
// frames and reads nodes and the action manager. frameWhen ties a condition to the director's
// frame index, so timings are compared as distances between frames, with one second being 60 of
// them.
class InFrameLoop : public ::testing::Test {
protected:
    Director& d() { return rt.director(); }
    /// Runs frames until `pred` holds; the director's frame index then, or -1.
    std::int64_t frameWhen(const std::function<bool()>& pred, int limit = 1000) {
        // A frame runs before the first check, so a condition that already holds is reported one
        // frame later; `limit` ends a wait that would not finish.
        for (int i = 0; i < limit; ++i) {
            rt.runFrames(1);
            if (pred()) {
                return d().frameIndex();
            }
        }
        return -1;
    }
    HeadlessRuntime rt;
};

TEST_F(InFrameLoop, ActionsOfASceneNotYetRunningWaitForItsFirstFrame) {
    rt.runFrames(10); // the clock is well past 0 when the scene comes
    Scene* scene = Scene::create();
    Node* n = Node::create();
    scene->addChild(n);
    n->setVisible(false);
    n->runAction(Sequence::create({DelayTime::create(1.0f), Show::create()}));
    n->setPosition({-10, 0}); // placed after runAction, before the scene runs
    n->runAction(MoveTo::create(2.0f, {110, 0}));
    EXPECT_EQ(n->numberOfRunningActions(), 2);
    d().runWithScene(scene);
    std::int64_t started = frameWhen([&] { return n->isRunning(); });
    ASSERT_GE(started, 0);
    EXPECT_EQ(frameWhen([&] { return n->isVisible(); }), started + 60);
    // After 60 of the move's 120 frames, half of the 120 units from -10 to 110 are covered: -10 +
    // 60 = 50.
    EXPECT_NEAR(n->positionX(), 50.0f, 1e-3) << "the move counts from the scene's first frame, from (-10, 0)";
    EXPECT_EQ(frameWhen([&] { return n->numberOfRunningActions() == 0; }), started + 120);
    EXPECT_EQ(n->position(), Vec2(110, 0));
}

class Starter : public Node {
public:
    static Starter* create() {
        auto* s = new Starter();
        s->autorelease();
        return s;
    }
    void go(float) {
        startedIn = Director::instance().frameIndex();
        setVisible(false);
        runAction(Sequence::create({DelayTime::create(1.0f), Show::create()}));
    }
    std::int64_t startedIn = -1;
};

TEST_F(InFrameLoop, AnActionStartedInFrameKBySomeTimerShowsInFrameKPlus60) {
    Scene* scene = Scene::create();
    auto* s = Starter::create();
    scene->addChild(s);
    d().runWithScene(scene);
    rt.runFrames(3);
    s->scheduleOnce(&Starter::go, 0.5);
    // The node is visible until the timer calls go, so without the startedIn check the wait would
    // end in its first frame.
    std::int64_t shown = frameWhen([&] { return s->startedIn >= 0 && s->isVisible(); });
    ASSERT_GE(s->startedIn, 0);
    EXPECT_EQ(shown, s->startedIn + 60);
}

TEST_F(InFrameLoop, ReplacingTheSceneStopsItsActions) {
    Scene* first = Scene::create();
    Node* n = Node::create();
    first->addChild(n);
    n->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
    // The sprite part is skipped when the picture gives null; the rotation alone still leaves an
    // endless action to stop, which is why the later check asks for at least one.
    if (Sprite* bird = Sprite::create("Bird-1.png")) {
        first->addChild(bird);
        bird->runAction(RepeatForever::create(
            Animate::create(Animation::create({"Bird-1.png", "Bird-2.png", "Bird-3.png"}, 0.2f))));
    }
    d().runWithScene(first);
    rt.runFrames(30);
    EXPECT_GE(d().actionManager().actionCount(), 1u);
    d().replaceScene(Scene::create());
    rt.runFrames(2);
    EXPECT_EQ(d().actionManager().actionCount(), 0u);
}

TEST_F(InFrameLoop, StopAllActionsOnANodeStopsThemAtOnce) {
    Scene* scene = Scene::create();
    Node* n = Node::create();
    scene->addChild(n);
    d().runWithScene(scene);
    rt.runFrames(1);
    n->runAction(MoveBy::create(1.0f, {100, 0}));
    n->runAction(ScaleTo::create(1.0f, 3.0f));
    rt.runFrames(10);
    Vec2 p = n->position();
    float s = n->scale();
    n->stopAllActions();
    EXPECT_EQ(n->numberOfRunningActions(), 0);
    // Sixty frames outlast both one-second actions, so one still running would have changed the
    // position or the scale.
    rt.runFrames(60);
    EXPECT_EQ(n->position(), p);
    EXPECT_EQ(n->scale(), s);
}

} // namespace
} // namespace eng::test
