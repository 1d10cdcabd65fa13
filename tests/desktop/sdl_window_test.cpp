// The window and the whole desktop game; these need a display (CI runs them under Xvfb).
#include "run_support.h"

#include "platform/sdl/SdlPlatform.hpp"
#include "platform/sdl/SdlWindow.hpp"
#include "storage/SettingsStore.hpp"

#if TRELVASK_HAVE_GLES2
#include "render/gles2/Gles2Renderer.hpp"

#include <GLES2/gl2.h>
#endif

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using desktop_test::quoted;

bool haveDisplay() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

TEST(FramePacing, OneStepPerFrameAndNoCatchingUpAfterAStall) {
    const double step = 1.0 / 60.0;
    const struct {
        double due, now, next;
    } table[] = {
        {10.0, 9.99, 10.0 + step},  // early: wait for the next step
        {10.0, 10.05, 10.0 + step}, // a little late: keep the rhythm, catch up
        {10.0, 10.5, 10.5},         // a stall: start again from now
    };
    for (const auto& row : table) {
        EXPECT_DOUBLE_EQ(eng::SdlPlatform::nextFrameDue(row.due, row.now), row.next) << row.now;
    }
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) {
            GTEST_SKIP() << "no display (run under xvfb-run)";
        }
    }
};

TEST_F(Window, OpensResizableWithItsTitleAndSize) {
    std::string error;
    std::unique_ptr<eng::SdlWindow> w(eng::SdlWindow::create("Trelvask", 1024, 768, &error));
    ASSERT_TRUE(w) << error;
    EXPECT_EQ(w->title(), "Trelvask");
    EXPECT_EQ(w->size(), (eng::Size{1024, 768}));
    EXPECT_NE(SDL_GetWindowFlags(SDL_GetWindowFromID(w->id())) & SDL_WINDOW_RESIZABLE, 0u);
    std::vector<std::uint8_t> frame(64 * 48 * 4, 200);
    w->present(frame.data(), 64, 48);
    w->present(frame.data(), 32, 24); // a new size makes a new texture
}

#if TRELVASK_HAVE_GLES2
// The window's own OpenGL ES 2.0 context: the GPU renderer draws into its framebuffer.
TEST_F(Window, DrawsThroughOpenGlEs) {
    std::string error;
    std::unique_ptr<eng::SdlWindow> w(eng::SdlWindow::createGles("Trelvask", 320, 240, &error));
    ASSERT_TRUE(w) << error;
    EXPECT_TRUE(w->isGles());
    std::unique_ptr<eng::Gles2Renderer> gpu(eng::Gles2Renderer::create(&error));
    ASSERT_TRUE(gpu) << error;
    const eng::Size pixels = w->drawableSize();
    gpu->setSurfacePixels(static_cast<int>(pixels.width), static_cast<int>(pixels.height));
    gpu->beginFrame({320, 240});
    gpu->fillRect({0, 0, 160, 240}, {1, 0, 0, 1});      // left half red
    gpu->fillRect({160, 0, 160, 120}, {0, 0, 1, 0.5f}); // top right half-strength blue
    gpu->endFrame();
    EXPECT_EQ(gpu->lastFrame().drawCalls, 1);
    // Read back before the swap; GL's rows go up from the bottom.
    const auto at = [&](float fx, float fy) {
        std::uint8_t p[4] = {};
        const int x = static_cast<int>(fx * pixels.width);
        const int y = static_cast<int>((1.0f - fy) * pixels.height);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(0.25f, 0.5f), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(0.75f, 0.25f), (std::vector<int>{0, 0, 128}));
    EXPECT_EQ(at(0.75f, 0.75f), (std::vector<int>{0, 0, 0}));
    w->swap();
    gpu.reset(); // before the context goes
}
#endif

// Which renderer the window uses is one log line: the GPU by default, software when asked,
// software with the reason when no GL ES context can be had (here: GL cannot be loaded).
TEST_F(Window, SaysWhichRendererItDrawsWith) {
    const struct {
        const char* env;
        const char* flags;
        const char* says;
    } cases[] = {
        {"", "", "Renderer: OpenGL ES 2.0 ("},
        {"", "--renderer gles", "Renderer: OpenGL ES 2.0 ("},
        {"", "--renderer software", "Renderer: software ("},
        {"SDL_OPENGL_LIBRARY=/nonexistent/libGL.so.1 ", "", "; no OpenGL ES: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.env) + c.flags);
        desktop_test::Folder data;
        const auto r =
            desktop_test::run(std::string("SDL_AUDIODRIVER=dummy ") + c.env +
                              "timeout --preserve-status -s TERM 2 " + quoted(desktop_test::binary()) + " " +
                              c.flags + " --data-dir " + quoted(data.path()) + " --verbose");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        std::size_t lines = 0;
        for (std::size_t at = r.out.find("Renderer: "); at != std::string::npos;
             at = r.out.find("Renderer: ", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, 1u) << r.out;
    }
}

// The game in its window: it launches, draws, and a request to close (SIGTERM reaches SDL as a
// quit) ends it cleanly with the store written.
TEST_F(Window, GamePlaysAndClosesCleanlyWithTheStoreWritten) {
    desktop_test::Folder data;
    const auto r = desktop_test::run("SDL_AUDIODRIVER=dummy timeout --preserve-status -s TERM 3 " +
                                     quoted(desktop_test::binary()) + " --data-dir " + quoted(data.path()) +
                                     " --verbose");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("dovrin and"), std::string::npos) << r.out; // it launched
    std::ifstream settings(data.file("settings.txt"));
    ASSERT_TRUE(settings.good()) << "no settings written in " << data.path();
    std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("temp"), std::string::npos) << text;
}

TEST(NoDisplay, TheGameSaysSoInOneLineWithTheHeadlessCommand) {
    const auto r =
        desktop_test::run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " +
                          quoted(desktop_test::binary()));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("--headless --script"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

} // namespace
