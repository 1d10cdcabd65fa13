// Touch and key delivery: claims, swallowing, order, multi-touch, lost ends and the app-wide switch.
#include "scene/SceneTestSupport.hpp"

namespace scenetest {
namespace {

// A full-window node whose listener logs what it gets.
struct Spot {
    // Both pointers are borrowed. Spot releases neither, so they are usable only while the scene
    // and the dispatcher keep the objects alive.
    Node* node = nullptr;
    TouchListener* listener = nullptr;
};

class EventsTest : public SceneTest {
protected:
    // Builds a node as large as the default 1024 x 768 frame, so the tap positions used here hit
    // it and a missing log line can't be blamed on a miss. `claim` becomes the answer of
    // onTouchBegan. Moved and ended lines then appear only for a touch that this listener claimed.
    Spot addSpot(Node* parent, const std::string& name, bool claim, bool swallow, int z = 0) {
        Spot s;
        s.node = Node::create();
        s.node->setContentSize({1024, 768});
        parent->addChild(s.node, z);
        s.listener = TouchListener::create();
        s.listener->setSwallowTouches(swallow);
        // `name` is captured by copy because the parameter is a reference, often to a temporary
        // made from a literal. That temporary is gone by the time a touch arrives.
        s.listener->onTouchBegan = [this, name, claim](Touch* t, Event*) {
            log.push_back(name + " began " + std::to_string(t->id()));
            return claim;
        };
        s.listener->onTouchMoved = [this, name](Touch* t, Event*) {
            log.push_back(name + " moved " + std::to_string(t->id()));
        };
        s.listener->onTouchEnded = [this, name](Touch* t, Event*) {
            log.push_back(name + " ended " + std::to_string(t->id()));
        };
        // Tying the listener to the node makes its turn depend on where the node is drawn: z
        // order, then arrival, then tree depth. The order tests below rely on this.
        Director::instance().eventDispatcher().addListenerWithSceneGraphPriority(s.listener, s.node);
        return s;
    }
    EventDispatcher& events() { return Director::instance().eventDispatcher(); }
    // All listeners of a test write to this one list, so its order is the delivery order across
    // nodes. Tests with several phases clear it in between.
    std::vector<std::string> log;
};

// One row of the claim table. `label` becomes part of the test name, so it must be unique and made
// of letters, digits and underscores.
struct ClaimCase {
    const char* label;
    bool frontClaims;
    bool frontSwallows;
    std::vector<std::string> expected;
};

class ClaimTable : public EventsTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(ClaimTable, FrontListenerDecidesWhetherTheTouchGoesOn) {
    const ClaimCase& c = GetParam();
    Layer* layer = startScene();
    addSpot(layer, "back", true, false);
    // Same z as "back" but added later, so "front" is asked first.
    addSpot(layer, "front", c.frontClaims, c.frontSwallows);
    // A tap is a down and an up with no move between, which is why no row expects a "moved" line.
    rt->tap({100, 100});
    EXPECT_EQ(log, c.expected);
}

// The third row swallows without claiming: the swallow flag has no effect unless began returned
// true, so "back" still gets the touch, and "front" hears nothing of its end.
INSTANTIATE_TEST_SUITE_P(
    Table, ClaimTable,
    ::testing::Values(
        ClaimCase{"swallowing_claim_stops_it", true, true, {"front began 0", "front ended 0"}},
        ClaimCase{"claim_without_swallow_shares_it",
                  true,
                  false,
                  {"front began 0", "back began 0", "front ended 0", "back ended 0"}},
        ClaimCase{"no_claim_passes_it_on", false, true, {"front began 0", "back began 0", "back ended 0"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(EventsTest, OrderFollowsZOrderArrivalAndResorts) {
    Layer* layer = startScene();
    // Nobody claims in this test, so each down reaches all three listeners and the log shows the
    // full order. At equal z the later arrival comes first, giving b, a, and then c at -1.
    Spot a = addSpot(layer, "a", false, false);
    addSpot(layer, "b", false, false);
    addSpot(layer, "c", false, false, -1);
    rt->touchDown({5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"b began 0", "a began 0", "c began 0"}));
    log.clear();
    // Raising z after registration must reorder the listeners by the next down. With z 3, "a"
    // moves ahead of "b".
    a.node->setLocalZOrder(3);
    rt->touchDown({5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"a began 0", "b began 0", "c began 0"}));
}

TEST_F(EventsTest, ChildInFrontOfItsParentUnlessNegativeZ) {
    Layer* layer = startScene();
    Spot parent = addSpot(layer, "parent", false, false);
    addSpot(parent.node, "child", false, false);
    // A negative z puts a child behind its own parent, so "under" is asked after "parent", while
    // "child" at z 0 is asked before it.
    addSpot(parent.node, "under", false, false, -5);
    rt->touchDown({5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"child began 0", "parent began 0", "under began 0"}));
}

TEST_F(EventsTest, SkipsInvisibleNotRunningAndDisabledLayers) {
    Layer* layer = startScene();
    Node* hidden = Node::create();
    layer->addChild(hidden);
    addSpot(hidden, "hidden-child", true, false);
    // Hiding the parent is enough: "hidden-child" stays visible itself, yet its listener is
    // skipped.
    hidden->setVisible(false);
    addSpot(layer, "shown", true, false);
    Node* detached = Node::create(); // never added to the scene
    // No parent holds this node, so the retain keeps it alive past the autorelease. It is paired
    // with the release at the end of the test.
    detached->retain();
    auto* stray = TouchListener::create();
    stray->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("detached");
        return true;
    };
    events().addListenerWithSceneGraphPriority(stray, detached);
    rt->tap({5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"shown began 0", "shown ended 0"}));

    // A layer's own listeners, also those registered while touch is off.
    log.clear();
    // Turning touch off silences listeners registered on the layer itself. The child node "shown"
    // has its own listener and goes on receiving.
    layer->setTouchEnabled(false);
    auto* late = TouchListener::create();
    late->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("layer");
        return true;
    };
    events().addListenerWithSceneGraphPriority(late, layer);
    rt->tap({5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"shown began 0", "shown ended 0"}));
    log.clear();
    layer->setTouchEnabled(true);
    rt->touchDown({5, 5});
    // The child is asked before its parent layer, and since "shown" claims without swallowing, the
    // touch goes on to "layer".
    EXPECT_EQ(log, (std::vector<std::string>{"shown began 0", "layer"}));
    // The listener is taken out before the last reference to its node is dropped, so the
    // dispatcher isn't left holding an entry for a dead node.
    events().removeListenersForNode(detached);
    detached->release();
}

TEST_F(EventsTest, MovedAndEndedGoOnlyToClaimersAndTouchesAreToldApartById) {
    Layer* layer = startScene();
    auto* left = Node::create();
    left->setContentSize({512, 768});
    layer->addChild(left);
    auto* l = TouchListener::create();
    // Claims by position: `left` spans x from 0 to 512, so the down at x 100 is claimed and the
    // one at x 900 is skipped.
    l->onTouchBegan = [&](Touch* t, Event*) {
        const bool mine = left->boundingBox().containsPoint(t->location());
        log.push_back(std::string(mine ? "left claims " : "left skips ") + std::to_string(t->id()));
        return mine;
    };
    l->onTouchMoved = [&](Touch* t, Event*) { log.push_back("left moved " + std::to_string(t->id())); };
    l->onTouchEnded = [&](Touch* t, Event*) {
        log.push_back("left ended " + std::to_string(t->id()));
        // The touch ends at x 130, but its start location must still be the point of the down.
        EXPECT_EQ(t->startLocation(), (Vec2{100, 100}));
    };
    events().addListenerWithSceneGraphPriority(l, left);
    // Sits behind `left` and claims everything. It hears each event after `left`, and alone hears
    // the end of touch 1, which `left` skipped.
    addSpot(layer, "all", true, false, -1);

    // The second argument is the touch id. The two touches overlap and end in the opposite order,
    // so a mix-up of ids would show in the log.
    rt->touchDown({100, 100}, 0);
    rt->touchDown({900, 100}, 1);
    rt->touchMove({120, 100}, 0);
    rt->touchUp({900, 120}, 1);
    rt->touchUp({130, 100}, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"left claims 0", "all began 0", "left skips 1", "all began 1",
                                             "left moved 0", "all moved 0", "all ended 1", "left ended 0",
                                             "all ended 0"}));
    EXPECT_EQ(events().activeTouchCount(), 0u);
}

TEST_F(EventsTest, TheAppWideSwitchDropsEverythingEvenATouchsEnd) {
    Layer* layer = startScene();
    addSpot(layer, "spot", true, true);
    rt->touchDown({5, 5});
    // Switched off while touch 0 is held, so the claimer gets neither its move nor its end, and
    // the later tap doesn't begin.
    events().setEnabled(false);
    rt->touchMove({6, 6});
    rt->touchUp({6, 6});
    rt->tap({7, 7});
    EXPECT_EQ(log, (std::vector<std::string>{"spot began 0"}));
    EXPECT_FALSE(events().isEnabled()); // the engine never switches it back itself
    events().setEnabled(true);
    // Each real change of the switch leaves one Input record whose flag is the new state: first
    // false, then true.
    const auto inputs = rt->trace().ofKind(TraceKind::Input);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_FALSE(inputs[0].flag);
    EXPECT_TRUE(inputs[1].flag);
    events().setEnabled(true); // no change, no record
    EXPECT_EQ(rt->trace().count(TraceKind::Input), 2);
}

TEST_F(EventsTest, ADownOnAHeldIdStartsANewTouch) {
    Layer* layer = startScene();
    addSpot(layer, "spot", true, true);
    rt->touchDown({5, 5});
    events().setEnabled(false);
    rt->touchUp({5, 5}); // lost
    events().setEnabled(true);
    // Id 0 still counts as held because its up was dropped. The new down begins again without a
    // made-up end for the old touch, hence two "began" lines in a row.
    rt->touchDown({50, 50});
    rt->touchMove({60, 60});
    rt->touchUp({60, 60});
    EXPECT_EQ(log,
              (std::vector<std::string>{"spot began 0", "spot began 0", "spot moved 0", "spot ended 0"}));
    EXPECT_EQ(events().activeTouchCount(), 0u);
}

TEST_F(EventsTest, HandlersMayRemoveNodesAndListenersDuringDispatch) {
    Layer* layer = startScene();
    Spot back = addSpot(layer, "back", true, false);
    Spot front = addSpot(layer, "front", true, false);
    // Replaces only the began handler. The ended handler from addSpot stays, so a "front ended 0"
    // line would show up if the removed node were still served.
    front.listener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("front removes back and itself");
        back.node->removeFromParent();
        front.node->removeFromParent();
        auto* extra = TouchListener::create();
        extra->onTouchBegan = [&](Touch*, Event*) {
            log.push_back("extra");
            return false;
        };
        // Registered in the middle of a dispatch, so it must wait for the next touch. The first
        // tap logs one line from "front", the second one line from "extra".
        events().addListenerWithSceneGraphPriority(extra, layer);
        return true;
    };
    rt->tap({5, 5});
    rt->tap({5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"front removes back and itself", "extra"}));
}

TEST_F(EventsTest, KeypadForwardsBackOnlyKeyboardEverythingEachKeyOnce) {
    class Keys : public Layer {
    public:
        // Presses and releases are logged with the key's number, so a key forwarded twice would
        // show as a repeated line.
        void onKeyPressed(KeyCode k, Event*) override { got.push_back("down " + std::to_string(int(k))); }
        void onKeyReleased(KeyCode k, Event*) override { got.push_back("up " + std::to_string(int(k))); }
        std::vector<std::string> got;
    };
    auto* keys = new Keys();
    keys->init();
    // Gives up the reference from `new`. The scene must take the layer as a child to keep it
    // alive.
    keys->autorelease();
    auto* scene = Scene::create();
    scene->addChild(keys);
    Director::instance().runWithScene(scene);
    rt->runFrames(1);

    rt->key(KeyCode::Back);
    EXPECT_TRUE(keys->got.empty()) << "neither switch on";
    keys->setKeypadEnabled(true);
    rt->key(KeyCode::Menu);
    rt->key(KeyCode::Back);
    // With the keypad switch alone, Menu is ignored and Back arrives as a release without a press.
    EXPECT_EQ(keys->got, (std::vector<std::string>{"up 6"}));
    keys->got.clear();
    keys->setKeyboardEnabled(true);
    rt->key(KeyCode::Back);
    rt->key(KeyCode::Space);
    // With both switches on, Back qualifies twice but its release is still delivered once.
    EXPECT_EQ(keys->got, (std::vector<std::string>{"down 6", "up 6", "down 59", "up 59"}));
    keys->got.clear();
    keys->setKeyboardEnabled(false);
    keys->setKeypadEnabled(false);
    rt->key(KeyCode::Back);
    EXPECT_TRUE(keys->got.empty());
    // Keypad is switched on again first, so the silence that follows can come only from the
    // app-wide switch.
    keys->setKeypadEnabled(true);
    events().setEnabled(false);
    rt->key(KeyCode::Back);
    EXPECT_TRUE(keys->got.empty()) << "the app-wide switch drops keys";
}

} // namespace
} // namespace scenetest
