// A running effect allocates nothing per frame: every heap allocation is counted here.
#include "core/Assets.hpp"
#include "core/Ref.hpp"
#include "particles/ParticleConfig.hpp"
#include "particles/ParticleSystem.hpp"
#include "render/Renderer.hpp"
#include "support/AllocCounter.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Steps an endless effect against a renderer that paints nothing, and compares the heap allocation
// count before and after 600 frames of update and draw. The effect comes from a plist written to a
// temporary folder and is run past its start-up first, so one-time allocations stay out of the
// measured stretch. The renderer adds no allocations of its own; its tally of drawn textures shows
// that the measured frames had particles to draw.
class NullRenderer : public eng::Renderer {
public:
    void beginFrame(eng::Size) override {}
    void drawTexture(const eng::Texture&, const eng::AffineTransform&, eng::Color4, eng::BlendMode) override {
        ++draws;
    }
    void fillRect(const eng::Rect&, eng::Color4) override {}
    void endFrame() override {}
    long draws = 0;
};

TEST(ParticleAllocation, SteadyStateStepAndDrawAllocateNothing) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("trelvask_particles_alloc_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string plist = (dir / "steady.plist").string();
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before create() reads it.
    std::ofstream(plist)
        << "<plist><dict>"
           "<key>format</key><string>trelvask-particles-1</string>"
           "<key>texture</key><string>" TRELVASK_TEST_DATA "/particles/dot.png</string>"
           "<key>count</key><integer>200</integer>"
           "<key>duration</key><real>-1</real>"
           "<key>rate</key><real>900</real>"
           "<key>life</key><real>0.3</real><key>lifeVariance</key><real>0.2</real>"
           "<key>speed</key><real>100</real><key>speedVariance</key><real>40</real>"
           "<key>angle</key><real>90</real><key>angleVariance</key><real>180</real>"
           "<key>gravity</key><array><real>0</real><real>-100</real></array>"
           "<key>spread</key><array><real>5</real><real>5</real></array>"
           "<key>startSize</key><real>10</real><key>startSizeVariance</key><real>3</real>"
           "<key>endSize</key><real>2</real><key>endSizeVariance</key><real>1</real>"
           "<key>startColor</key><array><real>1</real><real>1</real><real>1</real><real>1</real>"
           "</array><key>startColorVariance</key><array><real>0.1</real><real>0.1</real>"
           "<real>0.1</real><real>0</real></array>"
           "<key>endColor</key><array><real>1</real><real>0</real><real>0</real><real>0</real>"
           "</array><key>endColorVariance</key><array><real>0</real><real>0</real>"
           "<real>0</real><real>0</real></array>"
           "<key>blend</key><string>additive</string>"
           "<key>startSpin</key><real>0</real><key>endSpin</key><real>360</real>"
           "</dict></plist>";
    auto* fx = eng::ParticleSystem::create(plist);
    ASSERT_NE(fx, nullptr);
    fx->retain();
    NullRenderer r;
    // 30 frames are 0.5 s: at 900 a second that asks for 450 particles, well over the count of
    // 200.
    for (int i = 0; i < 30; ++i) { // warm up: reach the cap
        fx->update(1.0 / 60.0);
    }
    const long before = alloc_counter::allocations();
    for (int i = 0; i < 600; ++i) {
        fx->update(1.0 / 60.0);
        fx->draw(r, eng::AffineTransform{}, 1.0f);
    }
    EXPECT_EQ(alloc_counter::allocations() - before, 0);
    // More than 50 draws per frame on average; without this, an effect that had died out would
    // pass the zero-allocation check.
    EXPECT_GT(r.draws, 600 * 50);
    EXPECT_TRUE(fx->isActive());
    fx->release();
    eng::AutoreleasePool::drain(); // the pool's reference from create(), so nothing is left at exit
    eng::ParticleConfig::clearCache();
    std::filesystem::remove_all(dir);
}

} // namespace
