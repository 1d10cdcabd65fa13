// Sprites and the texture cache: loading once, failures remembered, picture swaps.
#include "scene/SceneTestSupport.hpp"

namespace scenetest {
namespace {

using SpriteTest = SceneTest;

TEST_F(SpriteTest, UnloadablePictureGivesNullAndOneLogLineForTheWholeRun) {
    for (const char* file : {"missing.png", "bad.png"}) {
        // A new capture for each file, so the count below is for that file alone.
        log::Capture cap;
        EXPECT_EQ(Sprite::create(file), nullptr) << file;
        EXPECT_EQ(Sprite::create(file), nullptr) << file;
        rt->runFrames(3);
        // The failure is remembered across frames too, not only within the one where it happened.
        EXPECT_EQ(Sprite::create(file), nullptr) << file;
        ASSERT_EQ(cap.lines().size(), 1u) << file;
        EXPECT_NE(cap.lines()[0].find(std::string("cannot load picture ") + file), std::string::npos);
    }
    // Six attempts, but one read for each of the two files.
    EXPECT_EQ(TextureCache::instance().diskReads(), 2);
}

TEST_F(SpriteTest, EachPictureIsReadOnce) {
    Sprite* a = Sprite::create("a.png");
    Sprite* b = Sprite::create("a.png");
    ASSERT_TRUE(a && b);
    // Kept as a plain pointer to compare identity: later sprites must get this very object and not
    // an equal copy.
    Texture* first = a->texture();
    EXPECT_EQ(b->texture(), first);
    rt->runFrames(2); // the sprites go; the cache keeps the picture
    Sprite* c = Sprite::create("a.png");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->texture(), first);
    EXPECT_EQ(TextureCache::instance().diskReads(), 1);
    TextureCache::instance().clear();
    EXPECT_NE(Sprite::create("a.png"), nullptr);
    // Clearing starts the counter again as well, so the second read of the file counts as 1 and
    // not 2.
    EXPECT_EQ(TextureCache::instance().diskReads(), 1);
}

TEST_F(SpriteTest, PixelsArePremultipliedRowsFromTheTop) {
    Texture* t = TextureCache::instance().get("sel.png"); // (255, 0, 0, 128) straight
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 40);
    EXPECT_EQ(t->height(), 20);
    ASSERT_EQ(t->pixels().size(), 40u * 20u * 4u);
    // Red is multiplied by alpha, 255 * 128 / 255 = 128, while alpha itself stays 128.
    EXPECT_EQ(t->pixels()[0], 128);
    EXPECT_EQ(t->pixels()[1], 0);
    EXPECT_EQ(t->pixels()[3], 128);
}

TEST_F(SpriteTest, DefaultsAndContentSize) {
    Sprite* s = Sprite::create("a.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->anchorPoint(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(s->contentSize(), (Size{40, 20}));
    EXPECT_EQ(s->pictureName(), "a.png");
    EXPECT_STREQ(s->kind(), "sprite");
}

TEST_F(SpriteTest, SetTextureKeepsPlacementAndTakesTheNewSize) {
    Layer* layer = startScene();
    Sprite* s = Sprite::create("a.png");
    // z order 7 and tag 42, both checked again after the swap.
    layer->addChild(s, 7, 42);
    s->setPosition({100, 200});
    s->setScale(2, 3);
    s->setRotation(15);
    ASSERT_TRUE(s->setTexture("c.png"));
    EXPECT_EQ(s->pictureName(), "c.png");
    // The size follows the new picture; the scale is not adjusted to make up for the difference.
    EXPECT_EQ(s->contentSize(), (Size{30, 30}));
    EXPECT_EQ(s->position(), (Vec2{100, 200}));
    EXPECT_EQ(s->scaleX(), 2);
    EXPECT_EQ(s->scaleY(), 3);
    EXPECT_EQ(s->rotation(), 15);
    EXPECT_EQ(s->localZOrder(), 7);
    EXPECT_EQ(s->tag(), 42);

    log::Capture cap;
    // A failed swap returns false and leaves the sprite with the picture and size it had. The
    // second try fails from memory and adds no log line.
    EXPECT_FALSE(s->setTexture("missing.png"));
    EXPECT_FALSE(s->setTexture("missing.png"));
    EXPECT_EQ(s->pictureName(), "c.png");
    EXPECT_EQ(s->contentSize(), (Size{30, 30}));
    EXPECT_EQ(cap.countContaining("cannot load picture missing.png"), 1);
}

TEST_F(SpriteTest, DrawSendsTheTextureWithOpacityThroughTheView) {
    RecordingRenderer r;
    auto* view = GLView::create("t");
    // The frame is 1024 x 768, so both axes scale by 2.
    view->setDesignResolutionSize(512, 384, ResolutionPolicy::ExactFit); // 2 frame pixels a unit
    Director::instance().setOpenGLView(view);
    Layer* layer = startScene();
    Sprite* s = Sprite::create("b.png");
    s->setPosition({100, 50});
    // 51 / 255 is exactly 0.2.
    s->setOpacity(51);
    layer->addChild(s);
    rt->platform().drawEachFrame(true, &r);
    rt->runFrames(1);
    // The scene and the layer send no draw calls of their own.
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_NEAR(r.calls[0].alpha, 0.2, 1e-4);
    // Texture (0, 0) is the sprite's bottom-left corner: world (95, 45) -> frame (190, 768 - 90).
    const Vec2 corner = r.calls[0].toFrame.apply({0, 0});
    EXPECT_NEAR(corner.x, 190, 1e-3);
    // Frame y runs down from the top while world y runs up, hence the subtraction from 768.
    EXPECT_NEAR(corner.y, 678, 1e-3);
}

} // namespace
} // namespace scenetest
