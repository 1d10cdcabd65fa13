// The headless backend: posted input in order at the next pump, the virtual clock, screenshots.
#include "support/TempFolder.hpp"

#include "platform/headless/HeadlessPlatform.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "render/SoftwareRenderer.hpp"
#include "render/Texture.hpp"
#include "scene/GLView.hpp"
#include "scene/Scene.hpp"
#include "scene/Sprite.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

/// A 64 x 48 frame filled blue by one scaled sprite.
void runBlueScene(eng::HeadlessRuntime& rt) {
    // A 1 x 1 texture scaled by 64 and 48 and centred on (32, 24) reaches from 0 to 64 and from 0
    // to 48, which is the whole frame.
    auto* scene = eng::Scene::create();
    auto* sprite = eng::Sprite::createWithTexture(eng::Texture::create(1, 1, {0, 0, 255, 255}, "blue"));
    sprite->setScale(64, 48);
    sprite->setPosition({32, 24});
    scene->addChild(sprite);
    rt.director().runWithScene(scene);
}

// Writes events down as text, with enums as their numbers and pixels cut to whole ones. The
// expected strings therefore depend on the enum values: "key 6" is Back, and a change in the order
// of the key codes would break them.
class Recorder : public eng::PlatformEvents {
public:
    void deliver(const eng::InputEvent& e) override {
        if (e.isTouch()) {
            got.push_back("touch " + std::to_string(static_cast<int>(e.phase)) + " " + std::to_string(e.id) +
                          " " + std::to_string(static_cast<int>(e.pixel.x)) + "," +
                          std::to_string(static_cast<int>(e.pixel.y)));
        } else {
            got.push_back("key " + std::to_string(static_cast<int>(e.key)) + (e.pressed ? " down" : " up"));
        }
    }
    void background() override { got.push_back("background"); }
    void foreground() override { got.push_back("foreground"); }
    void resized() override { got.push_back("resized"); }
    void quitRequested() override { got.push_back("quit"); }
    std::vector<std::string> got;
};

// Ends after a given number of steps.
class Steps : public eng::FrameStep {
public:
    explicit Steps(int until) : m_until(until) {}
    // The update that ends the run is counted too: with 3 the answers are true, true, false, and
    // `taken` ends at 3.
    bool update() override { return ++taken < m_until; }
    void draw() override {}
    int taken = 0;

private:
    int m_until;
};

TEST(HeadlessPlatform, PostedInputArrivesAtTheNextPumpInTheOrderPosted) {
    eng::HeadlessPlatform p({200, 100});
    Recorder r;
    p.postTouch(eng::TouchPhase::Began, 2, {10, 20});
    p.postKey(eng::KeyCode::Back, true);
    p.postTouch(eng::TouchPhase::Ended, 2, {11, 21});
    p.postKey(eng::KeyCode::Back, false);
    p.pumpEvents(r);
    EXPECT_EQ(r.got,
              (std::vector<std::string>{"touch 0 2 10,20", "key 6 down", "touch 2 2 11,21", "key 6 up"}));
    // The record is emptied first, so anything found after the second pump would be input
    // delivered twice.
    r.got.clear();
    p.pumpEvents(r);
    EXPECT_TRUE(r.got.empty()) << "delivered once";
}

TEST(HeadlessPlatform, TheVirtualClockCountsTheFramesStepped) {
    eng::HeadlessPlatform p;
    // The limit lies far above the 30 frames asked for, so here `runFrames` stops at its own count
    // and returns true.
    Steps forever(1000);
    EXPECT_TRUE(p.runFrames(forever, 30));
    EXPECT_DOUBLE_EQ(p.now(), 0.5);
    Steps ending(3); // the third step says the game is over
    EXPECT_FALSE(p.runFrames(ending, 10));
    EXPECT_EQ(ending.taken, 3);
    // 30 frames from the first run and 2 from the second: the third step, which ended the game,
    // does not move the clock.
    EXPECT_DOUBLE_EQ(p.now(), 32.0 / 60.0);
    Steps toTheEnd(5);
    p.run(toTheEnd);
    EXPECT_EQ(toTheEnd.taken, 5);
}

TEST(HeadlessPlatform, NoWindowHereAndNothingDrawnPerFrame) {
    eng::HeadlessPlatform p;
    std::string why;
    EXPECT_FALSE(p.canOpenWindow(&why));
    EXPECT_FALSE(why.empty());
    // There is no renderer until `drawEachFrame(true)` is called, as the banner test below does.
    EXPECT_EQ(p.renderer(), nullptr);
    EXPECT_EQ(p.audio(), nullptr);
}

TEST(HeadlessPlatform, ScreenshotsReportWhatWentWrongAndWriteNothingThen) {
    test_support::TempFolder dir("trelvask-headless");
    {
        // An empty frame size gives a runtime with nothing to draw, so the screenshot must fail
        // before it creates a file.
        eng::HeadlessRuntime rt({0, 0});
        std::string error;
        EXPECT_FALSE(rt.screenshot(dir.file("none.png"), &error));
        EXPECT_EQ(error, "there is no frame to draw");
        EXPECT_FALSE(std::filesystem::exists(dir.file("none.png")));
    }
    eng::HeadlessRuntime rt({64, 48});
    std::string error;
    EXPECT_FALSE(rt.screenshot(dir.file("no-such-folder/shot.png"), &error));
    // Just the presence of a message is checked here, not its wording.
    EXPECT_FALSE(error.empty());
    // And a good one: the frame's size, the scene drawn.
    runBlueScene(rt);
    // The scene has been handed to the director but no frame has run yet; one is run before the
    // picture is taken.
    rt.runFrames(1);
    ASSERT_TRUE(rt.screenshot(dir.file("blue.png"), &error)) << error;
    eng::RefPtr<eng::Texture> shot(eng::Texture::createFromFile(dir.file("blue.png"), "shot"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 64);
    EXPECT_EQ(shot->height(), 48);
    // Pixels are four bytes in the order red, green, blue, alpha, so index 2 is the blue of the
    // first pixel.
    EXPECT_EQ(shot->pixels()[2], 255); // blue
}

// `--draw` and the benchmarks draw what the window shows: the scene, then the banner over it.
TEST(HeadlessPlatform, EachFrameDrawnAsTheWindowDrawsItBannerIncluded) {
    eng::HeadlessRuntime rt({64, 48});
    rt.platform().banner().setStrip([] { return eng::Rect{0, 0, 64, 10}; });
    runBlueScene(rt);
    // Drawing is switched on before the frame runs, since the pixels read below come from that
    // frame.
    rt.platform().drawEachFrame(true);
    rt.runFrames(1);
    auto* drawn = dynamic_cast<eng::SoftwareRenderer*>(rt.platform().renderer());
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->width(), 64);
    ASSERT_EQ(drawn->height(), 48);
    // Rows count from the top here, while the strip's y counts from the bottom. A strip from y 0
    // to 10 in a frame 48 high covers rows 38 to 47, so row 46 lies in it and row 2 does not.
    const auto at = [&](int x, int y) {
        return &drawn->pixels()[static_cast<std::size_t>((y * 64 + x) * 4)];
    };
    EXPECT_EQ(at(1, 2)[2], 255) << "the scene above the strip";
    EXPECT_EQ(at(1, 46)[0], 33) << "the banner's dark strip at the bottom";
    EXPECT_EQ(at(1, 46)[2], 43);
    rt.platform().drawEachFrame(false);
    EXPECT_EQ(rt.platform().renderer(), nullptr);
}

} // namespace
