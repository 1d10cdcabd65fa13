// Shared pieces of the scene tests: a fresh runtime per test, tiny PNGs, probes, a recording renderer.
#pragma once

#include "core/Assets.hpp"
#include "core/Log.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "render/Renderer.hpp"
#include "render/Texture.hpp"
#include "scene/Director.hpp"
#include "scene/GLView.hpp"
#include "scene/Layer.hpp"
#include "scene/Scene.hpp"
#include "scene/Sprite.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace scenetest {

using namespace eng;

/// Writes a w x h PNG of one straight-alpha colour.
inline bool writePng(const std::string& path, int w, int h, std::uint8_t r = 200, std::uint8_t g = 100,
                     std::uint8_t b = 50, std::uint8_t a = 255) {
    // Four bytes a pixel, with the sizes widened before they are multiplied: a 40x20 picture takes
    // 3200 bytes.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    png_image img;
    // libpng's simplified API wants the control structure zeroed, with the version set, before the
    // call. The zero stride passed below lets libpng work the row length out from the width and
    // format.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

/// Draw calls, in order.
class RecordingRenderer : public Renderer {
public:
    // One record for each renderer call. The angles are filled in for "mask" entries alone, and
    // fills and masks leave the transform at its default.
    struct Call {
        std::string what; // texture name, "fill", "mask", "endmask"
        float alpha = 1;
        AffineTransform toFrame;
        float from = 0, sweep = 0;
    };
    void beginFrame(Size) override {
        // The list starts over with each frame, so after several frames a test sees the last one;
        // the frame count keeps running.
        calls.clear();
        ++frames;
    }
    void drawTexture(const Texture& tex, const AffineTransform& toFrame, Color4 tint, BlendMode) override {
        // Of the tint just the alpha is kept, which is what fade checks read; the blend mode is
        // not recorded.
        calls.push_back({tex.name(), tint.a, toFrame});
    }
    void fillRect(const Rect&, Color4 color) override { calls.push_back({"fill", color.a, {}}); }
    void beginSectorMask(Vec2, float from, float sweep) override {
        Call c{"mask", 1, {}};
        c.from = from;
        c.sweep = sweep;
        calls.push_back(c);
    }
    void endMask() override { calls.push_back({"endmask", 1, {}}); }
    void endFrame() override {}

    // Filters the marks out by name and keeps draw order and repeats. A texture named "fill",
    // "mask" or "endmask" would be left out too.
    [[nodiscard]] std::vector<std::string> textures() const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            if (c.what != "fill" && c.what != "mask" && c.what != "endmask") {
                out.push_back(c.what);
            }
        }
        return out;
    }
    // Searches the raw calls, marks included, so drew("mask") tells whether a sector mask was
    // begun in the last frame.
    [[nodiscard]] bool drew(const std::string& name) const {
        for (const auto& c : calls) {
            if (c.what == name) {
                return true;
            }
        }
        return false;
    }
    std::vector<Call> calls;
    int frames = 0;
};

/// Lifecycle events of probes, in order ("enter A", "exit A", "dtor A").
inline std::vector<std::string>& events() {
    // One list for the whole process, shared by every probe type; SetUp empties it, and tests
    // empty it again just before the step they watch.
    static std::vector<std::string> e;
    return e;
}

// Wraps a scene class so that its lifecycle and timer calls can be checked. Each Base gives a
// separate class with its own alive() count.
template <class Base> class ProbeOf : public Base {
public:
    static ProbeOf* make(std::string name) {
        // The name is set before init() so that later events carry it. The result is autoreleased:
        // add it to a parent or retain it before the pool drains, or the pointer dangles.
        auto* p = new ProbeOf();
        p->m_probeName = std::move(name);
        p->init();
        p->autorelease();
        return p;
    }
    void onEnter() override {
        // Logged before the base class enters the children, so a parent's "enter" comes before its
        // child's.
        events().push_back("enter " + m_probeName);
        Base::onEnter();
    }
    void onExit() override {
        // The base class runs first here, so the children's "exit" entries come before the
        // parent's, the reverse of entering.
        Base::onExit();
        events().push_back("exit " + m_probeName);
    }
    void tick(float dt) {
        // Frame indices rather than a bare count let a test tell in which frames the timer fired,
        // not just how often.
        ticks.push_back(eng::Director::instance().frameIndex());
        dts.push_back(dt);
    }
    void other(float) { otherTicks.push_back(eng::Director::instance().frameIndex()); }
    std::vector<std::int64_t> ticks;
    std::vector<float> dts;
    std::vector<std::int64_t> otherTicks;
    static int& alive() {
        // Raised in the constructor and lowered in the destructor, never reset between tests: a
        // leaked probe would upset the counts of later tests in the same process.
        static int n = 0;
        return n;
    }

protected:
    ProbeOf() { ++alive(); }
    ~ProbeOf() override {
        --alive();
        // The derived destructor runs before the base one, so a scene logs "dtor" before the
        // children it lets go of.
        events().push_back("dtor " + m_probeName);
    }

private:
    std::string m_probeName;
};

using ProbeNode = ProbeOf<Node>;
using ProbeLayer = ProbeOf<Layer>;
using ProbeScene = ProbeOf<Scene>;

/// A fresh runtime per test and a folder of pictures: "a.png" 40x20, "b.png" 10x10,
/// "c.png" 30x30, "sel.png" 40x20 (straight alpha), plus "bad.png" that is not a picture.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldRoot = Assets::root();
        // Process id and test name together keep tests running in parallel processes out of each
        // other's folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("trelvask-scene-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        ASSERT_TRUE(writePng((m_dir / "a.png").string(), 40, 20));
        ASSERT_TRUE(writePng((m_dir / "b.png").string(), 10, 10));
        ASSERT_TRUE(writePng((m_dir / "c.png").string(), 30, 30));
        ASSERT_TRUE(writePng((m_dir / "sel.png").string(), 40, 20, 255, 0, 0, 128));
        std::FILE* f = std::fopen((m_dir / "bad.png").string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture", f);
        std::fclose(f);
        Assets::setRoot(m_dir.string());
        // Emptied before the runtime is made, so the list holds this test's events alone.
        events().clear();
        rt = std::make_unique<HeadlessRuntime>();
    }
    void TearDown() override {
        // The runtime goes first, while the asset root and the pictures it was using are still in
        // place.
        rt.reset();
        Assets::setRoot(m_oldRoot);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    /// A scene holding one probe layer, run as the first scene and entered (one frame).
    ProbeLayer* startScene(const std::string& layerName = "L") {
        auto* scene = Scene::create();
        auto* layer = ProbeLayer::make(layerName);
        scene->addChild(layer);
        // The scene does not enter here but in the frame run below, so the returned layer is
        // already running. The pointer is borrowed: the scene owns the layer.
        Director::instance().runWithScene(scene);
        rt->runFrames(1);
        return layer;
    }
    [[nodiscard]] std::string dir() const { return m_dir.string(); }

    std::unique_ptr<HeadlessRuntime> rt;

private:
    std::filesystem::path m_dir;
    std::string m_oldRoot;
};

} // namespace scenetest
