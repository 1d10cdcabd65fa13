// The window and the whole desktop game; these need a display (CI runs them under Xvfb).
#include "run_support.h"

#include "platform/sdl/SdlPlatform.hpp"
#include "platform/sdl/SdlWindow.hpp"
#include "storage/SettingsStore.hpp"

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
