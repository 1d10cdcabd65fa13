// Drawn game frames checked against the scene tree: what the tree says is where, is drawn there.
#include "banner_strip.hpp"

#include "game/support/GameFixture.hpp"

#include "render/SoftwareRenderer.hpp"
#include "render/Texture.hpp"
#include "scene/GLView.hpp"
#include "scene/Sprite.hpp"
#include "scene/Transition.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Frame = std::vector<std::uint8_t>;

class GameFrames : public game_test::GameFixture {
protected:
    // The frame as the runner's screenshots show it: the scene, then the banner where there is room.
    Frame draw() {
        runtime().platform().banner().setStrip(&app::bannerStrip);
        runtime().loop().drawFrame(m_renderer);
        return m_renderer.pixels();
    }
    [[nodiscard]] int width() const { return m_renderer.width(); }
    [[nodiscard]] int height() const { return m_renderer.height(); }

    // The node's box in frame pixels.
    eng::Rect frameBox(const eng::Node* n) {
        const eng::Rect world = eng::HeadlessRuntime::worldBox(n);
        return director().openGLView()->worldToFrameTransform().applyRect(world);
    }

    struct Difference {
        int inside = 0;  // pixels that changed inside the box
        int outside = 0; // ... and elsewhere
        int boxPixels = 0;
    };

    // Draws the frame with `n` shown and hidden: where does the picture make a difference?
    Difference differenceOf(eng::Node* n, int margin = 2) {
        const Frame shown = draw();
        n->setVisible(false);
        const Frame hidden = draw();
        n->setVisible(true);
        const eng::Rect box = frameBox(n);
        Difference d;
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                const bool inBox = x >= box.minX() - margin && x < box.maxX() + margin &&
                                   y >= box.minY() - margin && y < box.maxY() + margin;
                const std::size_t i = (static_cast<std::size_t>(y) * width() + x) * 4;
                const bool changed = std::abs(shown[i] - hidden[i]) + std::abs(shown[i + 1] - hidden[i + 1]) +
                                         std::abs(shown[i + 2] - hidden[i + 2]) >
                                     24;
                if (changed) {
                    (inBox ? d.inside : d.outside) += 1;
                }
                d.boxPixels += inBox ? 1 : 0;
            }
        }
        return d;
    }

    double meanBrightness(const Frame& f) {
        double sum = 0;
        for (std::size_t i = 0; i < f.size(); i += 4) {
            sum += f[i] + f[i + 1] + f[i + 2];
        }
        return sum / static_cast<double>(f.size() / 4 * 3);
    }

    void expectDrawnWhereTheTreeSays(eng::Node* n) {
        ASSERT_NE(n, nullptr);
        const Difference d = differenceOf(n);
        EXPECT_GT(d.inside, d.boxPixels / 5) << n->pictureName() << " hardly shows in its box";
        EXPECT_EQ(d.outside, 0) << n->pictureName() << " shows outside its box";
    }

    void toLevelScreen() {
        ASSERT_TRUE(advanceTo("Main_Screen"));
        runtime().runSeconds(2.5); // input is off while the settings strip unfolds
        runtime().tap(centreOf("Setting_Play-Button.png"));
        ASSERT_TRUE(advanceTo("Level_Screen"));
        runtime().runSeconds(1.0);
    }

    eng::SoftwareRenderer m_renderer;
};

eng::Node* titleOf(eng::HeadlessRuntime& rt) {
    return rt.find([](eng::Node* n) { return n->pictureName().rfind("Language_title_", 0) == 0; });
}

TEST_F(GameFrames, LoadingScreenFillsTheWindow) {
    runtime().runSeconds(2);
    const Frame f = draw();
    ASSERT_EQ(width(), 1024);
    ASSERT_EQ(height(), 768);
    // Exact fit: the picture reaches every corner (no black border).
    for (const auto& [x, y] : {std::pair{1, 1}, {1022, 1}, {1, 766}, {1022, 766}}) {
        const auto p = m_renderer.pixel(x, y);
        EXPECT_GT(p.r + p.g + p.b, 60) << "corner " << x << "," << y;
    }
    EXPECT_GT(meanBrightness(f), 80);
}

TEST_F(GameFrames, TitleIsDrawnWhereTheTreeSays) {
    ASSERT_TRUE(advanceTo("Main_Screen"));
    runtime().runSeconds(1.3);
    expectDrawnWhereTheTreeSays(titleOf(runtime()));
}

TEST_F(GameFrames, PadlockIsDrawnOverLevelTwo) {
    toLevelScreen();
    eng::Node* lock = findByPicture("Level_lock.png");
    expectDrawnWhereTheTreeSays(lock);
    const eng::Rect thumb = eng::HeadlessRuntime::worldBox(findByPicture("LevelScreen_Level_2.png"));
    EXPECT_TRUE(thumb.containsPoint(eng::HeadlessRuntime::centreOf(lock)));
}

TEST_F(GameFrames, DraggedTrashIsDrawnUnderTheFinger) {
    toLevelScreen();
    runtime().tap(centreOf("LevelScreen_Level_1.png"));
    ASSERT_TRUE(advanceTo("HotelRoomCleaning"));
    runtime().runSeconds(1.0);
    eng::Node* piece = findByPicture("Hotel_Cleaning_view_Trash_4.png");
    ASSERT_NE(piece, nullptr);
    const eng::Vec2 from = eng::HeadlessRuntime::centreOf(piece);
    const eng::Vec2 to{610, 400};
    runtime().touchDown(from);
    for (int i = 1; i <= 6; ++i) {
        runtime().touchMove(from + (to - from) * (static_cast<float>(i) / 6));
    }
    // Held, not dropped: the tree has it at the finger, and the frame shows it there.
    const eng::Vec2 now = eng::HeadlessRuntime::centreOf(piece);
    EXPECT_LT((now - to).length(), 40.0f);
    expectDrawnWhereTheTreeSays(piece);
    const eng::Vec2 pixel = runtime().worldToPixels(now);
    const Frame held = draw();
    piece->setVisible(false);
    const Frame without = draw();
    piece->setVisible(true);
    const std::size_t i =
        (static_cast<std::size_t>(pixel.y) * width() + static_cast<std::size_t>(pixel.x)) * 4;
    EXPECT_NE(held[i] + held[i + 1] + held[i + 2], without[i] + without[i + 1] + without[i + 2]);
}

TEST_F(GameFrames, FadeFromTheLevelScreenGoesThroughDark) {
    toLevelScreen();
    const double before = meanBrightness(draw());
    runtime().key(eng::KeyCode::Back);
    for (int i = 0; i < 3 && !director().isInTransition(); ++i) {
        runtime().runFrames(1); // the replacement starts with the next frame
    }
    ASSERT_TRUE(director().isInTransition());
    runtime().runFrames(8); // the fade takes 18 frames: now near its darkest
    const double middle = meanBrightness(draw());
    EXPECT_LT(middle, before * 0.35) << "before " << before << ", middle " << middle;
    ASSERT_TRUE(advanceTo("Main_Screen"));
    EXPECT_GT(meanBrightness(draw()), before * 0.7);
}

// With the Java side's banner factor, the screens leave a strip at the bottom and the banner
// fills exactly that strip.
TEST_F(GameFrames, BannerFillsTheStripTheScaledScreenLeaves) {
    game_test::StartOptions o;
    o.launch = false;
    start(o);
    scale_view = 0.9f; // what the Java side answered
    ASSERT_TRUE(launch());
    ASSERT_TRUE(advanceTo("Main_Screen"));
    runtime().runSeconds(2.0);
    const eng::Rect strip = app::bannerStrip();
    EXPECT_NEAR(strip.size.height, 768 * 0.1, 1.0);
    draw();
    const int top = 768 - static_cast<int>(std::lround(strip.size.height));
    const auto inStrip = m_renderer.pixel(3, top + 3);
    EXPECT_NEAR(inStrip.r, 33, 3); // the banner's dark edge
    EXPECT_NEAR(inStrip.b, 43, 3);
    const auto above = m_renderer.pixel(3, top - 4);
    EXPECT_FALSE(std::abs(above.r - 33) < 4 && std::abs(above.b - 43) < 4) << "banner above its strip";
}

TEST_F(GameFrames, NoBannerWithoutAnAnswer) {
    ASSERT_TRUE(advanceTo("Main_Screen"));
    runtime().runSeconds(2.0);
    EXPECT_EQ(app::bannerStrip().size.height, 0);
}

// A show-all design on a wider window (a resized desktop window) leaves black borders at the
// sides; the picture between them keeps its proportions.
TEST_F(GameFrames, ShowAllLeavesBordersWhenTheWindowIsWider) {
    game_test::StartOptions o;
    o.frame = {960, 640};
    start(o);
    ASSERT_TRUE(advanceTo("Main_Screen"));
    director().openGLView()->setFrameSize({1200, 640});
    draw();
    ASSERT_EQ(width(), 1200);
    for (int y = 0; y < 640; y += 37) {
        for (int x : {0, 60, 119, 1081, 1140, 1199}) {
            const auto p = m_renderer.pixel(x, y);
            ASSERT_EQ(p.r + p.g + p.b, 0) << "border pixel " << x << "," << y;
        }
    }
    const auto centre = m_renderer.pixel(600, 320);
    EXPECT_GT(centre.r + centre.g + centre.b, 0);
}

// On every screen class, with and without the banner factor, the title and a decoration level fill
// the frame down to the banner's strip (or to the bottom without one): no black left uncovered.
class ClassFrames : public GameFrames, public ::testing::WithParamInterface<std::tuple<eng::Size, float>> {
protected:
    void SetUp() override {}
    /// Pixels of pure black above the banner's strip, and the strip's height, in frame pixels.
    std::pair<int, int> uncovered() {
        draw();
        const int strip =
            static_cast<int>(std::lround(app::bannerStrip().size.height * height() / winSize().height));
        int black = 0;
        for (int y = 0; y < height() - strip; ++y) {
            for (int x = 0; x < width(); ++x) {
                const auto p = m_renderer.pixel(x, y);
                black += p.r + p.g + p.b == 0 ? 1 : 0;
            }
        }
        return {black, strip};
    }
};

TEST_P(ClassFrames, TitleAndDecorationLevelFillTheFrameAboveTheBanner) {
    const auto [frame, banner] = GetParam();
    game_test::StartOptions o;
    o.frame = frame;
    o.launch = false;
    start(o);
    scale_view = banner; // what the Java side answered
    ASSERT_TRUE(launch());
    ASSERT_TRUE(advanceTo("Main_Screen"));
    runtime().runSeconds(2.5);
    const int expectStrip = static_cast<int>(std::lround(frame.height * (1.0f - banner)));
    auto [black, strip] = uncovered();
    EXPECT_NEAR(strip, expectStrip, 1);
    EXPECT_LT(black, width() * height() / 200) << "title screen";
    runtime().tap(centreOf("Setting_Play-Button.png"));
    ASSERT_TRUE(advanceTo("Level_Screen"));
    runtime().tap(centreOf("LevelScreen_Level_3.png"));
    ASSERT_TRUE(advanceTo("RoomDecoration"));
    runtime().runSeconds(1.5);
    std::tie(black, strip) = uncovered();
    EXPECT_NEAR(strip, expectStrip, 1);
    EXPECT_LT(black, width() * height() / 200) << "level 3";
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassFrames,
                         ::testing::Combine(::testing::Values(eng::Size{1024, 768}, eng::Size{1136, 640},
                                                              eng::Size{480, 320}),
                                            ::testing::Values(1.0f, 0.9f)),
                         [](const auto& info) {
                             const eng::Size f = std::get<0>(info.param);
                             return std::to_string(static_cast<int>(f.width)) + "x" +
                                    std::to_string(static_cast<int>(f.height)) +
                                    (std::get<1>(info.param) == 1.0f ? "_no_banner" : "_banner");
                         });

// The two scene changes the game uses, on two plain scenes: red going, blue coming.
class TransitionFrames : public ::testing::Test {
protected:
    void SetUp() override {
        m_runtime = std::make_unique<eng::HeadlessRuntime>(eng::Size{400, 300});
        eng::GLView* view = eng::GLView::create("Trelvask");
        view->setDesignResolutionSize(400, 300, eng::ResolutionPolicy::ExactFit);
        director().setOpenGLView(view);
        m_red = plain(255, 0, 0);
        director().runWithScene(m_red);
        m_runtime->runFrames(2);
    }
    eng::Director& director() { return eng::Director::instance(); }
    eng::Scene* plain(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::vector<std::uint8_t> px = {r, g, b, 255};
        eng::Texture* t = eng::Texture::create(1, 1, px, "plain");
        auto* s = eng::Scene::create();
        auto* sp = eng::Sprite::createWithTexture(t);
        sp->setScale(400, 300);
        sp->setPosition({200, 150});
        s->addChild(sp);
        return s;
    }
    eng::SoftwareRenderer::Pixel at(float clockDegrees) {
        const float rad = clockDegrees * 3.14159265f / 180.0f;
        return m_renderer.pixel(static_cast<int>(200 + 100 * std::sin(rad)),
                                static_cast<int>(150 - 100 * std::cos(rad)));
    }
    std::unique_ptr<eng::HeadlessRuntime> m_runtime;
    eng::SoftwareRenderer m_renderer;
    eng::Scene* m_red = nullptr;
};

TEST_F(TransitionFrames, RadialWipeUncoversClockwiseFromTwelve) {
    director().replaceScene(eng::TransitionProgressRadialCW::create(1.0, plain(0, 0, 255)));
    m_runtime->runFrames(1 + 20); // a third of the turn
    m_runtime->loop().drawFrame(m_renderer);
    EXPECT_EQ(at(30).b, 255); // swept: the incoming scene
    EXPECT_EQ(at(100).b, 255);
    EXPECT_EQ(at(150).r, 255); // not yet: the outgoing one
    EXPECT_EQ(at(270).r, 255);
    EXPECT_EQ(at(350).r, 255);
    m_runtime->runFrames(25); // three quarters
    m_runtime->loop().drawFrame(m_renderer);
    EXPECT_EQ(at(260).b, 255);
    EXPECT_EQ(at(300).r, 255);
}

TEST_F(TransitionFrames, FadeDarkensTheOldSceneThenBrightensTheNew) {
    director().replaceScene(eng::TransitionFade::create(1.0, plain(0, 0, 255)));
    m_runtime->runFrames(1 + 15); // a quarter: red at half strength
    m_runtime->loop().drawFrame(m_renderer);
    EXPECT_NEAR(at(0).r, 128, 6);
    EXPECT_EQ(at(0).b, 0);
    m_runtime->runFrames(30); // three quarters: blue at half strength
    m_runtime->loop().drawFrame(m_renderer);
    EXPECT_NEAR(at(0).b, 128, 6);
    EXPECT_EQ(at(0).r, 0);
}

} // namespace
