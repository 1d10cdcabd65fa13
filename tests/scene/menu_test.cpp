// Menus: claiming, highlighting, callbacks, geometry and passing touches through.
#include "scene/SceneTestSupport.hpp"
#include "ui/Menu.hpp"

namespace scenetest {
namespace {

// These tests drive a menu with one 40x20 item through simulated touches and check which side gets
// each touch: the item's callback or a listener on the layer underneath. The fixture builds the
// scene, and both callbacks write to its counters, so a test reads pressed and behindBegan to see
// where a touch went. The counters add up over a test body, which makes the order of the taps
// matter. Other tests check placement, picture loading and a callback that tears down its own
// menu.
class MenuTest : public SceneTest {
protected:
    // The base setup has to run first, because startScene and the listener registration build on
    // it.
    void SetUp() override {
        SceneTest::SetUp();
        layer = startScene();
        behind = TouchListener::create();
        // Returning true claims the touch, but only the beginning is counted, so one tap that gets
        // through adds exactly one.
        behind->onTouchBegan = [this](Touch*, Event*) {
            ++behindBegan;
            return true;
        };
        // The listener has the layer's place in the scene graph and the menu is a child of that
        // layer, so the menu is offered a touch first and this one sees what the menu lets pass.
        Director::instance().eventDispatcher().addListenerWithSceneGraphPriority(behind, layer);
        item = MenuItemImage::create("a.png", "sel.png", [this](Ref* sender) {
            ++pressed;
            lastSender = sender;
        });
        // A fatal failure here keeps the test body from running with a null item.
        ASSERT_NE(item, nullptr);
        menu = Menu::createWithItem(item);
        menu->setPosition({300, 200});
        layer->addChild(menu);
    }
    ProbeLayer* layer = nullptr;
    TouchListener* behind = nullptr;
    MenuItemImage* item = nullptr;
    Menu* menu = nullptr;
    int pressed = 0;
    int behindBegan = 0;
    Ref* lastSender = nullptr;
};

TEST_F(MenuTest, AnItemAtTheOriginSitsOnTheMenuPositionAndScalesAboutIt) {
    EXPECT_EQ(item->contentSize(), (Size{40, 20}));
    Rect box = HeadlessRuntime::worldBox(item);
    EXPECT_EQ(box, (Rect{280, 190, 40, 20}));
    // The item is centred on the menu position, so doubling moves each edge away from (300, 200):
    // the half size goes from 20x10 to 40x20 and the corner from (280, 190) to (260, 180).
    menu->setScale(2);
    box = HeadlessRuntime::worldBox(item);
    EXPECT_EQ(box, (Rect{260, 180, 80, 40}));
    EXPECT_STREQ(menu->kind(), "menu");
    EXPECT_STREQ(item->kind(), "menu item");
    EXPECT_EQ(item->pictureName(), "a.png");
}

TEST_F(MenuTest, TapOnAnItemCallsBackWithTheItemAndSwallowsTheTouch) {
    rt->tap({300, 200});
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(lastSender, item);
    EXPECT_EQ(behindBegan, 0);
    rt->tap({319.5f, 209.5f}); // near the corner, still inside
    EXPECT_EQ(pressed, 2);
    rt->tap({500, 500}); // misses: goes to what lies below
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(behindBegan, 1);
}

TEST_F(MenuTest, HighlightFollowsTheFingerAndOnlyAnEndOnTheItemActivates) {
    rt->touchDown({300, 200});
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->shownTexture()->name(), "sel.png");
    rt->touchMove({400, 400});
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->shownTexture()->name(), "a.png");
    rt->touchMove({305, 205});
    EXPECT_TRUE(item->isSelected());
    rt->touchMove({600, 600});
    // The finger lifts away from the item, so the touch ends without a callback although it began
    // on the item.
    rt->touchUp({600, 600});
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(item->isSelected());
    rt->drag({600, 600}, {300, 200}, 3); // began off the item: the menu never claims it
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(behindBegan, 1);
}

TEST_F(MenuTest, DisabledMenuOrItemOrInvisibleAncestorPassesTheTouchThrough) {
    struct Case {
        const char* label;
        std::function<void()> spoil;
        std::function<void()> mend;
    };
    Node* holder = Node::create();
    // Removal gives up the old parent's reference. This hold keeps the menu alive until holder has
    // taken its own, and is then given back.
    menu->retain();
    menu->removeFromParent();
    holder->addChild(menu);
    menu->release();
    layer->addChild(holder);
    const Case cases[] = {
        {"menu disabled", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
        {"item disabled", [&] { item->setEnabled(false); }, [&] { item->setEnabled(true); }},
        {"item hidden", [&] { item->setVisible(false); }, [&] { item->setVisible(true); }},
        {"ancestor hidden", [&] { holder->setVisible(false); }, [&] { holder->setVisible(true); }},
    };
    // Each case is mended before the next, so one cause at a time is tested. behindBegan grows
    // from case to case and is therefore compared with its value just before the tap.
    for (const Case& c : cases) {
        c.spoil();
        const int before = behindBegan;
        rt->tap({300, 200});
        EXPECT_EQ(pressed, 0) << c.label;
        EXPECT_EQ(behindBegan, before + 1) << c.label;
        c.mend();
    }
    // Shows that mending really restored the menu, and that none of the four blocked taps was
    // delivered late.
    rt->tap({300, 200});
    EXPECT_EQ(pressed, 1);
}

TEST_F(MenuTest, HitTestWorksUnderScaledAndRotatedParents) {
    menu->retain();
    menu->removeFromParent();
    Node* holder = Node::create();
    holder->setPosition({512, 384});
    holder->setScale(0.5f, 3.0f);
    holder->setRotation(90);
    holder->addChild(menu);
    menu->release();
    // Puts the item's centre on the holder's origin, so the offsets below are measured from (512,
    // 384).
    menu->setPosition({0, 0});
    layer->addChild(holder);
    // The parent scales first, then turns a quarter clockwise: (x, y) -> (3y, -0.5x), so the
    // 40x20 item covers x in [-30, 30] and y in [-10, 10] around (512, 384).
    EXPECT_EQ(menu->itemAt({512 + 25, 384 + 5}), item);
    // Without the turn the item would reach 10 across and 30 up, and (5, 15) would hit. Turned, it
    // reaches only 10 up, so 15 misses.
    EXPECT_EQ(menu->itemAt({512 + 5, 384 + 15}), nullptr) << "where it would be without the turn";
    EXPECT_EQ(menu->itemAt({512 + 35, 384}), nullptr);
    rt->tap({512 - 25, 384 - 5});
    EXPECT_EQ(pressed, 1);
}

TEST_F(MenuTest, ItemImageNeedsItsPictures) {
    log::Capture cap;
    EXPECT_EQ(MenuItemImage::create("missing.png", "sel.png", nullptr), nullptr);
    EXPECT_EQ(MenuItemImage::create("a.png", "missing-too.png", nullptr), nullptr);
    EXPECT_EQ(cap.countContaining("cannot load picture"), 2);
    auto* plain = MenuItemImage::create("b.png", "", nullptr);
    ASSERT_NE(plain, nullptr);
    plain->selected();
    EXPECT_EQ(plain->shownTexture()->name(), "b.png");
    // A failed swap reports false and leaves the old picture in place, while the successful one
    // below also changes the size from 40x20 to 30x30.
    EXPECT_FALSE(item->setNormalPicture("missing.png"));
    EXPECT_EQ(item->pictureName(), "a.png");
    EXPECT_TRUE(item->setNormalPicture("c.png"));
    EXPECT_EQ(item->contentSize(), (Size{30, 30}));
}

// The callback runs in the middle of touch handling, so the menu has to survive its own removal
// until that handling returns.
TEST_F(MenuTest, CallbackMayReplaceTheSceneAndRemoveTheMenu) {
    item->setCallback([this](Ref*) {
        ++pressed;
        menu->removeFromParent();
        auto* s = Scene::create();
        s->addChild(ProbeLayer::make("next"));
        Director::instance().replaceScene(s);
    });
    rt->tap({300, 200});
    // The new scene takes over in a later frame, so the tree is searched only after some have run.
    rt->runFrames(2);
    EXPECT_EQ(pressed, 1);
    EXPECT_NE(rt->findByClass("scenetest::ProbeOf<eng::Layer>"), nullptr);
    EXPECT_EQ(rt->findByPicture("a.png"), nullptr);
}

} // namespace
} // namespace scenetest
