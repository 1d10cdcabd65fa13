// The keep-proportions layout in the desktop window: resizing the window moves the strip with the
// window's left edge at once and keeps one uniform scale.
#include "run_support.hpp"

#include "Globals.hpp"

#include "bridge/Jni.hpp"
#include "core/Device.hpp"
#include "platform/FrameLoop.hpp"
#include "platform/sdl/SdlPlatform.hpp"
#include "scene/Application.hpp"
#include "scene/Director.hpp"
#include "scene/GLView.hpp"
#include "scene/Node.hpp"
#include "scene/Scene.hpp"
#include "storage/SettingsStore.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

eng::Node* findPicture(eng::Node* n, const std::string& file) {
    if (!n) {
        return nullptr;
    }
    if (n->pictureName() == file) {
        return n;
    }
    for (eng::Node* c : n->children()) {
        if (eng::Node* hit = findPicture(c, file)) {
            return hit;
        }
    }
    return nullptr;
}

TEST(KeepWindow, AResizeMovesTheStripWithTheWindowsLeftEdgeAtOnce) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        GTEST_SKIP() << "no display (run under xvfb-run)";
    }
    // A display of its own: another test's window taking the focus would put this game in the
    // background, where no frame runs.
    const desktop_test::OwnDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    desktop_test::Folder data;
    resetSharedGlobals();
    eng::SettingsStore::setDataDir(data.path());
    eng::SettingsStore::instance().reset();
    eng::Device::setLanguageOverride("en");
    eng::SdlPlatform::Options po;
    po.frame = {1280, 720};
    po.gpu = false;
    std::string error;
    std::unique_ptr<eng::SdlPlatform> platform = eng::SdlPlatform::create(po, &error);
    ASSERT_TRUE(platform) << error;
    {
        eng::FrameLoop loop(*platform);
        JNI_OnLoad(eng::jni::javaVM(), nullptr);
        eng::GLView::setKeepProportions(true);
        ASSERT_TRUE(loop.launch(*eng::Application::instance()));
        eng::Director& d = eng::Director::instance();
        eng::Node* gear = nullptr;
        for (int i = 0; i < 1200 && !gear; ++i) { // the loading screen's 10 s, then the title
            loop.step();
            if (d.frameIndex() > 660) {
                gear = findPicture(d.contentScene(), "Setting_Setting.png");
            }
        }
        ASSERT_NE(gear, nullptr) << "no title screen with its strip";
        eng::GLView& view = *d.openGLView();
        const auto fromLeft = [&] { return gear->convertToWorldSpace({0, 0}).x - view.visibleRect().minX(); };
        const float before = fromLeft();
        EXPECT_LT(view.visibleRect().minX(), -100.0f) << "a 16:9 window shows room left of the layout";
        SDL_Window* window = nullptr;
        for (Uint32 id = 1; id < 16 && !window; ++id) {
            window = SDL_GetWindowFromID(id);
        }
        ASSERT_NE(window, nullptr);
        SDL_SetWindowSize(window, 1000, 750);
        // The X server answers when it gets to it: wait on the view, with room for a loaded machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (view.frameSize().width != 1000 && std::chrono::steady_clock::now() < deadline) {
            loop.step();
        }
        ASSERT_EQ(view.frameSize().width, 1000) << "the window's new size never reached the view";
        EXPECT_EQ(view.frameSize().height, 750);
        EXPECT_FLOAT_EQ(view.scaleX(), view.scaleY());
        EXPECT_NEAR(fromLeft(), before, 0.01f);
        EXPECT_NEAR(view.visibleRect().minX(), 0.0f, 0.01f) << "a 4:3 window shows the layout alone";
    }
    JNI_OnUnload(eng::jni::javaVM(), nullptr);
}

} // namespace
