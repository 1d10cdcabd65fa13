// The documented screenshot script under --fit keep on tablets and long phones: every picture is the
// window's size with no black column or row (the backgrounds reach every edge), the Play button is
// drawn round, and the main screen's strip starts as near the window's left edge as at 1024 x 768.
#include "banner_strip.hpp"
#include "run_support.hpp"

#include "game/support/GameFixture.hpp"

#include "render/SoftwareRenderer.hpp"
#include "render/Texture.hpp"
#include "scene/GLView.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using desktop_test::quoted;

struct Frame {
    const char* label;
    int w, h;
};
const Frame kFrames[] = {{"1024x768", 1024, 768},   {"1180x820", 1180, 820},   {"1280x720", 1280, 720},
                         {"2340x1080", 2340, 1080}, {"2400x1080", 2400, 1080}, {"2560x1080", 2560, 1080}};

struct Picture {
    const eng::Texture& t;
    [[nodiscard]] const std::uint8_t* at(int x, int y) const {
        return t.pixels().data() + (static_cast<std::size_t>(y) * t.width() + x) * 4;
    }
    [[nodiscard]] bool dark(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return p[0] < 24 && p[1] < 24 && p[2] < 24;
    }
    /// A letterbox: a whole column (or row) with nothing but black.
    [[nodiscard]] int blackColumns() const {
        int n = 0;
        for (int x = 0; x < t.width(); ++x) {
            bool all = true;
            for (int y = 0; y < t.height() && all; ++y) {
                all = dark(x, y);
            }
            n += all ? 1 : 0;
        }
        return n;
    }
    [[nodiscard]] int blackRows() const {
        int n = 0;
        for (int y = 0; y < t.height(); ++y) {
            bool all = true;
            for (int x = 0; x < t.width() && all; ++x) {
                all = dark(x, y);
            }
            n += all ? 1 : 0;
        }
        return n;
    }
    [[nodiscard]] bool green(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return p[1] > 150 && p[0] < 140 && p[2] < 150;
    }
    /// How far Play's green disc reaches from its centre to the left and downwards (frame pixels),
    /// scanning from points inside the disc clear of its arrow and its highlight.
    [[nodiscard]] std::pair<int, int> reach(int cx, int cy, int inside) const {
        int x = cx - inside;
        while (x > 0 && green(x - 1, cy)) {
            --x;
        }
        int y = cy + inside;
        while (y < t.height() - 1 && green(cx, y + 1)) {
            ++y;
        }
        return {cx - x, y - cy};
    }
};

class KeepScreenshots : public ::testing::TestWithParam<Frame> {};

TEST_P(KeepScreenshots, FillTheWindowKeepPlayRoundAndTheStripAtTheLeftEdge) {
    const Frame f = GetParam();
    desktop_test::Folder dir;
    const std::string script = std::string(TRELVASK_SOURCE_DIR) + "/tests/desktop/screenshots.txt";
    const auto r =
        desktop_test::run("cd " + quoted(dir.path()) + " && " + quoted(desktop_test::binary()) +
                          " --headless --fit keep --frame " + f.label + " --data-dir " + quoted(dir.path()) +
                          " --script " + quoted(script) + " --trace /dev/null");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* name : {"shot-1-loading.png", "shot-2-main-strip-open.png", "shot-3-level-padlock.png",
                             "shot-4-cleaning-drag.png", "shot-5-decoration-taps.png"}) {
        eng::RefPtr<eng::Texture> t(eng::Texture::createFromFile(dir.file(name), name));
        ASSERT_TRUE(t) << name;
        ASSERT_EQ(t->width(), f.w) << name;
        ASSERT_EQ(t->height(), f.h) << name;
        const Picture p{*t};
        EXPECT_EQ(p.blackColumns(), 0) << name << ": black columns";
        EXPECT_EQ(p.blackRows(), 0) << name << ": black rows";
        if (std::string(name) != "shot-2-main-strip-open.png") {
            continue;
        }
        // The 1024 x 768 layout at one scale k, centred: design (x, y) is drawn at (ox + k x, k (768 - y)).
        const float k = std::min(f.w / 1024.0f, f.h / 768.0f);
        const float ox = (f.w - 1024 * k) / 2;
        const int cx = static_cast<int>(ox + 682.72f * k);
        const int cy = static_cast<int>(k * (768 - 266.19f));
        const auto [left, down] = p.reach(cx, cy, static_cast<int>(60 * k));
        EXPECT_NEAR(static_cast<float>(left) / static_cast<float>(down), 1.0f, 0.02f)
            << "Play drawn " << left << " wide by " << down << " tall from its centre";
        // The strip's settings button (design x 30 to 110 at 1024 x 768) as far from the left edge.
        const int y = static_cast<int>(k * (768 - 80.0f));
        int first = 0; // the first pixel of the button's purple
        while (first < f.w &&
               !(p.at(first, y)[0] > 120 && p.at(first, y)[1] < 140 && p.at(first, y)[2] > 180)) {
            ++first;
        }
        EXPECT_LT(first, static_cast<int>(45 * k)) << "the strip does not start at the window's left edge";
    }
}

class KeepBanner : public game_test::GameFixture {
protected:
    void SetUp() override {}
};

// The placeholder banner fills the strip the view-scale protocol leaves, margins included.
TEST_F(KeepBanner, TheBannerSpansTheWholeFrameBelowTheSqueezedLayout) {
    game_test::StartOptions o;
    o.frame = {2400, 1080};
    o.launch = false;
    start(o);
    scale_view = 0.9f;
    eng::GLView::setKeepProportions(true);
    ASSERT_TRUE(launch());
    ASSERT_TRUE(advanceTo("Main_Screen"));
    runtime().runSeconds(0.5);
    eng::SoftwareRenderer r;
    runtime().platform().banner().setStrip(&app::bannerStrip);
    runtime().loop().drawFrame(r);
    const std::vector<std::uint8_t>& px = r.pixels();
    const auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * r.width() + x) * 4;
        return std::vector<int>{px[i], px[i + 1], px[i + 2]};
    };
    const int bottom = r.height() - 3; // inside the banner's strip (the lowest tenth)
    for (const int x : {3, r.width() / 4, r.width() - 4}) {
        EXPECT_EQ(at(x, bottom), at(r.width() / 2, bottom)) << "column " << x << " is not banner";
    }
    EXPECT_NE(at(3, bottom), at(3, r.height() / 2)) << "the banner is the background's colour";
}

INSTANTIATE_TEST_SUITE_P(Frames, KeepScreenshots, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
