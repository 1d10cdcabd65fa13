// The two renderers on the game's own frames: the five screenshot moments through the runner
// (`--renderer gles` against `--renderer software`), a frame of the fade and one of the radial
// wipe, within the tolerance of gpu_support.hpp.
#include "gpu_support.hpp"
#include "run_support.hpp"

#include "game/support/GameFixture.hpp"

#include "render/SoftwareRenderer.hpp"
#include "render/Texture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using desktop_test::quoted;

// Both renderers draw the moments the documented screenshot script saves.
TEST(RendererAgreement, TheFiveScreenshotMomentsAgree) {
    desktop_test::Gpu gpu;
    TRELVASK_START_GPU(gpu); // the runner makes its own context; this only checks there is one
    desktop_test::Folder dir;
    const std::string script = std::string(TRELVASK_SOURCE_DIR) + "/tests/desktop/screenshots.txt";
    for (const char* renderer : {"software", "gles"}) {
        const std::string folder = dir.file(renderer);
        std::filesystem::create_directories(folder);
        const auto r =
            desktop_test::run("cd " + quoted(folder) + " && " + quoted(desktop_test::binary()) +
                              " --headless --renderer " + renderer + " --data-dir " + quoted(folder) +
                              " --script " + quoted(script) + " --trace /dev/null");
        ASSERT_EQ(r.status, 0) << renderer << ": " << r.out;
    }
    for (const char* name : {"shot-1-loading.png", "shot-2-main-strip-open.png", "shot-3-level-padlock.png",
                             "shot-4-cleaning-drag.png", "shot-5-decoration-taps.png"}) {
        SCOPED_TRACE(name);
        eng::RefPtr<eng::Texture> sw(eng::Texture::createFromFile(dir.file("software") + "/" + name, name));
        eng::RefPtr<eng::Texture> gl(eng::Texture::createFromFile(dir.file("gles") + "/" + name, name));
        ASSERT_TRUE(sw && gl);
        ASSERT_EQ(gl->width(), 1024);
        ASSERT_EQ(gl->height(), 768);
        EXPECT_TRUE(
            desktop_test::withinTolerance(desktop_test::agree(sw->pixels(), gl->pixels(), 1024, 768)));
    }
}

#if TRELVASK_HAVE_EGL

// Asked for by name, the GPU is not replaced by the software renderer: without EGL (here no
// EGL vendor library is found) the run stops before it starts, in one line.
TEST(GpuScreenshots, WithoutAContextTheRunStopsInOneLine) {
    desktop_test::Folder dir;
    const auto r = desktop_test::run(
        "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json " + quoted(desktop_test::binary()) +
        " --headless --renderer gles --data-dir " + quoted(dir.path()) + " --trace /dev/null");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out.rfind("trelvask: --renderer gles: ", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

class TransitionAgreement : public game_test::GameFixture {
protected:
    void SetUp() override {
        TRELVASK_START_GPU(m_gpu);
        GameFixture::SetUp();
    }
    void TearDown() override { GameFixture::TearDown(); }

    void toLevelScreen() {
        ASSERT_TRUE(advanceTo("Main_Screen"));
        runtime().runSeconds(2.5);
        runtime().tap(centreOf("Setting_Play-Button.png"));
        ASSERT_TRUE(advanceTo("Level_Screen"));
        runtime().runSeconds(1.0);
    }
    void untilTransition() {
        for (int i = 0; i < 3 && !director().isInTransition(); ++i) {
            runtime().runFrames(1);
        }
        ASSERT_TRUE(director().isInTransition());
    }
    desktop_test::Agreement bothDraw() {
        eng::Director::instance().draw(m_software);
        eng::Director::instance().draw(m_gpu.renderer());
        return desktop_test::agree(m_software.pixels(), m_gpu.read(), m_software.width(),
                                   m_software.height());
    }

    desktop_test::Gpu m_gpu;
    eng::SoftwareRenderer m_software;
};

// Back from the level screen: 0.3 s through black, a fill over the whole window.
TEST_F(TransitionAgreement, AFrameOfTheFadeAgrees) {
    toLevelScreen();
    runtime().key(eng::KeyCode::Back);
    untilTransition();
    runtime().runFrames(6);
    EXPECT_TRUE(desktop_test::withinTolerance(bothDraw()));
}

// Into level 1: the clockwise wipe, a third and two thirds of the way round.
TEST_F(TransitionAgreement, FramesOfTheRadialWipeAgree) {
    toLevelScreen();
    runtime().tap(centreOf("LevelScreen_Level_1.png"));
    untilTransition();
    runtime().runFrames(20);
    EXPECT_TRUE(desktop_test::withinTolerance(bothDraw()));
    runtime().runFrames(20);
    EXPECT_TRUE(desktop_test::withinTolerance(bothDraw()));
}

#endif

} // namespace
