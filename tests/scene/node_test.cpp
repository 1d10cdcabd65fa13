// Node geometry, z-order and lifecycle.
#include "scene/SceneTestSupport.hpp"

#include <cmath>

namespace scenetest {
namespace {

using NodeTest = SceneTest;

void expectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << "x";
    EXPECT_NEAR(got.y, want.y, 1e-3) << "y";
}

void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.origin.x, want.origin.x, 1e-3);
    EXPECT_NEAR(got.origin.y, want.origin.y, 1e-3);
    EXPECT_NEAR(got.size.width, want.size.width, 1e-3);
    EXPECT_NEAR(got.size.height, want.size.height, 1e-3);
}

// A node with the geometry most tests need. With a zero content size the anchor adds no offset, so
// such a box serves as a pure transform for its children.
Node* box(Vec2 pos, Size content, Vec2 anchor) {
    Node* n = Node::create();
    n->setPosition(pos);
    n->setContentSize(content);
    n->setAnchorPoint(anchor);
    return n;
}

// World y points up, so a quarter turn clockwise takes the x axis to (0, -1).
TEST_F(NodeTest, RotationIsClockwiseInDegrees) {
    Node* n = box({0, 0}, {10, 10}, {0, 0});
    n->setRotation(90);
    expectNear(n->convertToWorldSpace({1, 0}), {0, -1});
    n->setRotation(-90);
    expectNear(n->convertToWorldSpace({1, 0}), {0, 1});
    // The angle is not wrapped into 0 to 360: -90 does not come back as 270.
    EXPECT_EQ(n->rotation(), -90); // kept as set
}

TEST_F(NodeTest, RotationAppliesBeforeNonUniformParentScale) {
    Node* parent = box({100, 100}, {0, 0}, {0, 0});
    parent->setScale(2, 1);
    Node* child = box({0, 0}, {20, 10}, {0.5f, 0.5f});
    parent->addChild(child);
    // The child is centred on (100, 100) and its width of 20 is doubled by the parent, giving x
    // from 80 to 120 and y from 95 to 105.
    expectRect(HeadlessRuntime::worldBox(child), {80, 95, 40, 10});
    child->setRotation(90);
    // The 20x10 box turns upright (10x20) first, then the parent doubles x.
    expectRect(HeadlessRuntime::worldBox(child), {90, 90, 20, 20});
}

TEST_F(NodeTest, BoundingBoxIsContentThroughParentTransform) {
    Node* n = box({100, 50}, {40, 20}, {0.5f, 0.5f});
    n->setScale(2);
    // Scaled to 80 x 40 around its middle, the box starts at (100 - 40, 50 - 20). With the anchor
    // at the corner it starts at the position itself.
    expectRect(n->boundingBox(), {60, 30, 80, 40});
    n->setAnchorPoint({0, 0});
    expectRect(n->boundingBox(), {100, 50, 80, 40});
}

// A layer's anchor is only the pivot for scaling; unlike a plain node's, it does not shift where
// the layer is placed.
TEST_F(NodeTest, LayerWithTopAnchorShrinksTowardsItsTopEdge) {
    Layer* layer = Layer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->contentSize(), (Size{1024, 768}));
    expectRect(HeadlessRuntime::worldBox(layer), {0, 0, 1024, 768});
    // The pivot is now the top edge at y = 768, so halving the height leaves 384 to 768.
    layer->setAnchorPoint({0.5f, 1});
    layer->setScaleY(0.5f);
    // Still placed by its corner, but the bottom half is uncovered.
    expectRect(HeadlessRuntime::worldBox(layer), {0, 384, 1024, 384});
    layer->setScale(1, 1);
    layer->setPosition({10, 20});
    // A plain node with this anchor would start at (10 - 512, 20 - 768).
    expectRect(HeadlessRuntime::worldBox(layer), {10, 20, 1024, 768});
}

TEST_F(NodeTest, ConvertToNodeSpaceUndoesScaledRotatedParents) {
    Node* root = box({100, 100}, {0, 0}, {0, 0});
    root->setScale(2);
    Node* child = box({10, 10}, {0, 0}, {0, 0});
    root->addChild(child);
    // Innermost first: (5, 5) + (10, 10) is (15, 15), doubled is (30, 30), and the root's position
    // makes it (130, 130).
    expectNear(child->convertToWorldSpace({5, 5}), {130, 130});
    expectNear(child->convertToNodeSpace({130, 130}), {5, 5});

    root->setRotation(33);
    // An uneven scale above a rotated child shears, so the way back needs the inverse of the whole
    // transform and not just opposite angles and scales. Both nodes change after a conversion was
    // made, so a stale result would show here too.
    root->setScale(1.5f, 0.7f);
    child->setRotation(-71);
    for (Vec2 p : {Vec2{0, 0}, Vec2{3, -4}, Vec2{250, 17}}) {
        expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);
    }
}

TEST_F(NodeTest, ChildrenSortByZThenArrivalAndResortWhenZChanges) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 0);
    parent->addChild(b, -1);
    // Ties with a on z, so only the order of arrival places it after a.
    parent->addChild(c, 0);
    parent->addChild(d, 2);
    EXPECT_EQ(parent->children(), (std::vector<Node*>{b, a, c, d}));
    a->setLocalZOrder(5);
    // The new order is visible at once, with no frame run in between.
    EXPECT_EQ(parent->children(), (std::vector<Node*>{b, c, d, a}));
    d->setLocalZOrder(-3);
    EXPECT_EQ(parent->children(), (std::vector<Node*>{d, b, c, a}));
}

TEST_F(NodeTest, DrawingFollowsZOrderWithNegativeChildrenBehindTheParent) {
    RecordingRenderer r;
    Layer* layer = startScene();
    Sprite* parent = Sprite::create("a.png");
    Sprite* behind = Sprite::create("b.png");
    Sprite* front = Sprite::create("c.png");
    // Added before the other child on purpose: drawing in order of arrival would give a different
    // list.
    parent->addChild(front, 1);
    parent->addChild(behind, -1);
    layer->addChild(parent);
    rt->platform().drawEachFrame(true, &r);
    rt->runFrames(1);
    EXPECT_EQ(r.textures(), (std::vector<std::string>{"b.png", "a.png", "c.png"}));

    behind->setLocalZOrder(2);
    rt->runFrames(1);
    // The recorder holds one frame's calls, so the names of the first frame are not in this list.
    EXPECT_EQ(r.textures(), (std::vector<std::string>{"a.png", "c.png", "b.png"}));

    parent->setVisible(false); // hides the whole subtree
    rt->runFrames(1);
    EXPECT_TRUE(r.textures().empty());
}

TEST_F(NodeTest, OpacityCascadesDownTheTree) {
    RecordingRenderer r;
    Layer* layer = startScene();
    Sprite* parent = Sprite::create("a.png");
    Sprite* child = Sprite::create("b.png");
    parent->addChild(child);
    layer->addChild(parent);
    parent->setOpacity(128);
    child->setOpacity(128);
    rt->platform().drawEachFrame(true, &r);
    rt->runFrames(1);
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_NEAR(r.calls[0].alpha, 128.0 / 255, 1e-4);
    // The child's own 128 is multiplied by its parent's: 0.502 * 0.502 is about 0.252.
    EXPECT_NEAR(r.calls[1].alpha, (128.0 / 255) * (128.0 / 255), 1e-4);
}

TEST_F(NodeTest, EnterIsParentFirstAndExitChildrenFirst) {
    auto* scene = ProbeScene::make("S");
    auto* a = ProbeLayer::make("A");
    auto* b = ProbeNode::make("B");
    auto* c = ProbeNode::make("C");
    scene->addChild(a);
    a->addChild(b);
    b->addChild(c);
    Director::instance().runWithScene(scene);
    // runWithScene only hands the scene over; the nodes enter when the first frame runs.
    EXPECT_TRUE(events().empty()); // nothing before the frame
    rt->runFrames(1);
    EXPECT_EQ(events(), (std::vector<std::string>{"enter S", "enter A", "enter B", "enter C"}));
    EXPECT_TRUE(c->isRunning());

    events().clear();
    b->removeFromParent(); // the parent held the last reference
    // Exits run from the deepest node up, but destruction starts at the top: B goes first and lets
    // go of C as it does.
    EXPECT_EQ(events(), (std::vector<std::string>{"exit C", "exit B", "dtor B", "dtor C"}));
}

TEST_F(NodeTest, AddingToARunningNodeEntersAtOnce) {
    Layer* layer = startScene();
    events().clear();
    auto* n = ProbeNode::make("N");
    // Scheduled before the node has a parent. The timer waits until the node runs, then a delay of
    // 0 fires in the next frame and not inside addChild.
    n->scheduleOnce(&ProbeNode::tick, 0);
    layer->addChild(n);
    EXPECT_TRUE(n->isRunning());
    EXPECT_EQ(events(), (std::vector<std::string>{"enter N"}));
    rt->runFrames(1);
    EXPECT_EQ(n->ticks.size(), 1u);
}

TEST_F(NodeTest, CleanupStopsTimersActionsAndListenersOfTheSubtree) {
    Layer* layer = startScene();
    auto* parent = ProbeNode::make("P");
    auto* child = ProbeNode::make("C");
    parent->addChild(child);
    layer->addChild(parent);
    child->schedule(&ProbeNode::tick);
    auto* l = TouchListener::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    Director::instance().eventDispatcher().addListenerWithSceneGraphPriority(l, child);
    // Keeps the parent, and through it the child, alive after the removal, so the checks below see
    // the effect of cleanup and not of destruction.
    parent->retain();
    // The timer and the listener belong to the child, while cleanup is asked for on its parent: it
    // has to reach down the tree.
    layer->removeChild(parent, true);
    EXPECT_FALSE(child->isKeyScheduled(CallbackKey::of(&ProbeNode::tick)));
    EXPECT_EQ(Director::instance().eventDispatcher().listenerCount(child), 0);
    EXPECT_FALSE(l->isRegistered());
    parent->release();
}

TEST_F(NodeTest, RemovedWithoutCleanupResumesWhereItLeftOff) {
    Layer* layer = startScene();
    auto* n = ProbeNode::make("N");
    layer->addChild(n);
    const auto start = Director::instance().frameIndex();
    n->scheduleOnce(&ProbeNode::tick, 0.5);
    rt->runFrames(10);
    // removeChild drops the layer's reference, so the node needs another one until addChild has
    // taken it back.
    n->retain();
    layer->removeChild(n, false);
    rt->runFrames(10); // paused: these frames do not count
    layer->addChild(n);
    n->release();
    // More than the 20 frames still needed, so a second tick would be noticed.
    rt->runFrames(40);
    ASSERT_EQ(n->ticks.size(), 1u);
    // 0.5 s is 30 frames: 10 ran before the removal, 10 passed while paused and 20 followed, which
    // makes 40 from the start.
    EXPECT_EQ(n->ticks[0], start + 40);
}

TEST_F(NodeTest, DestroyedNodeTakesItsTimersAndActionsAlong) {
    Layer* layer = startScene();
    auto* n = ProbeNode::make("N");
    layer->addChild(n);
    n->schedule(&ProbeNode::tick);
    EXPECT_EQ(Director::instance().scheduler().timerCount(), 1u);
    n->removeFromParent();
    rt->runFrames(2);
    // The node may be gone by now, so the checks ask the scheduler and the live count and do not
    // touch the node.
    EXPECT_EQ(Director::instance().scheduler().timerCount(), 0u);
    EXPECT_EQ(ProbeNode::alive(), 0);
}

TEST_F(NodeTest, ClassNameIsDemangled) {
    EXPECT_EQ(Node::create()->className(), "eng::Node");
    // ProbeNode is an alias, so the name reported is that of the template and its argument.
    EXPECT_EQ(ProbeNode::make("x")->className(), "scenetest::ProbeOf<eng::Node>");
    // kind() gives a C string, which must be compared by content and not by address.
    EXPECT_STREQ(Layer::create()->kind(), "layer");
    EXPECT_STREQ(Scene::create()->kind(), "scene");
}

} // namespace
} // namespace scenetest
