// Particle effect nodes: creation, emission over time, the end of a finite effect, the
// frame loop's registration, the trace record, the private random source and drawing.
#include "core/Assets.hpp"
#include "core/Log.hpp"
#include "core/Random.hpp"
#include "core/Trace.hpp"
#include "particles/ParticleSystem.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "render/Renderer.hpp"
#include "render/Texture.hpp"
#include "scene/Layer.hpp"
#include "scene/Scene.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using eng::ParticleSystem;

// Given to the plist as a full path, because the dot lies in the shared test data and not in the
// asset folder made for the test.
const std::string kDot = std::string(TRELVASK_TEST_DATA) + "/particles/dot.png"; // 8 x 8 white

/// Keys of an effect that is easy to reason about: no variance, no motion.
std::map<std::string, std::string> plainKeys() {
    // With steps of 1/60 s these values give one particle a step: 60 a second for an endless
    // duration of -1. A life of 100 s outlasts the frames run here, so live and emitted counts
    // stay equal until a test shortens the life. Start and end values match, so size and colour
    // stay constant too.
    return {
        {"format", "<string>trelvask-particles-1</string>"},
        {"texture", "<string>" + kDot + "</string>"},
        {"count", "<integer>1000</integer>"},
        {"duration", "<real>-1</real>"},
        {"rate", "<real>60</real>"},
        {"life", "<real>100</real>"},
        {"lifeVariance", "<real>0</real>"},
        {"speed", "<real>0</real>"},
        {"speedVariance", "<real>0</real>"},
        {"angle", "<real>90</real>"},
        {"angleVariance", "<real>0</real>"},
        {"gravity", "<array><real>0</real><real>0</real></array>"},
        {"spread", "<array><real>0</real><real>0</real></array>"},
        {"startSize", "<real>16</real>"},
        {"startSizeVariance", "<real>0</real>"},
        {"endSize", "<real>16</real>"},
        {"endSizeVariance", "<real>0</real>"},
        {"startColor", "<array><real>1</real><real>0.5</real><real>0.25</real><real>0.8</real></array>"},
        {"startColorVariance", "<array><real>0</real><real>0</real><real>0</real><real>0</real></array>"},
        {"endColor", "<array><real>1</real><real>0.5</real><real>0.25</real><real>0.8</real></array>"},
        {"endColorVariance", "<array><real>0</real><real>0</real><real>0</real><real>0</real></array>"},
        {"blend", "<string>additive</string>"},
    };
}

// Values go in as they are, with no escaping, so a caller must pass them already wrapped in their
// type tag, such as "<real>60</real>".
std::string plistOf(const std::map<std::string, std::string>& keys) {
    std::string xml = "<plist version=\"1.0\"><dict>\n";
    for (const auto& [k, v] : keys) {
        xml += "<key>" + k + "</key>" + v + "\n";
    }
    return xml + "</dict></plist>\n";
}

// std::to_string writes six decimals, so 0.26 becomes <real>0.260000</real>.
std::string real(double v) {
    return "<real>" + std::to_string(v) + "</real>";
}

/// A fresh engine and an asset folder of its own per test; a running scene with one layer.
class ParticleSystemTest : public ::testing::Test {
protected:
    // The old asset root is read before it is replaced, so that TearDown can put it back. The
    // process id and the test's name in the folder name keep tests run in parallel processes from
    // writing over each other's files.
    void SetUp() override {
        m_oldRoot = eng::Assets::root();
        m_dir = std::filesystem::temp_directory_path() /
                ("trelvask_psys_" + std::to_string(::getpid()) + "_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A parameterised test's name holds a slash, as in CountsAfterFrames/Case0, which makes
        // two nested folders; create_directory alone would fail on that.
        std::filesystem::create_directories(m_dir);
        eng::Assets::setRoot(m_dir.string());
        // Tests reuse file names with other contents (loop.plist has long lives in one and short
        // ones in another), so no configuration may carry over. The seeds restart for the same
        // reason: a test's particles must not depend on the tests run before it.
        eng::ParticleConfig::clearCache();
        ParticleSystem::resetSeeds();
    }
    // Runs before the members are destroyed, so the runtime and a scene it still holds outlive the
    // asset folder.
    void TearDown() override {
        eng::Assets::setRoot(m_oldRoot);
        eng::ParticleConfig::clearCache();
        std::filesystem::remove_all(m_dir);
    }

    /// Writes `name` with the plain keys, some replaced.
    std::string file(const std::string& name, const std::map<std::string, std::string>& changes = {}) {
        // The index operator replaces a plain key or adds one that is not there: endSpin, for
        // example, is in no plain set and appears just in the test that passes it.
        auto keys = plainKeys();
        for (const auto& [k, v] : changes) {
            keys[k] = v;
        }
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before a test creates an effect from it.
        std::ofstream(m_dir / name) << plistOf(keys);
        return name;
    }

    // Runs one frame so that the scene is already running when it returns. An effect added to the
    // layer is then registered at once, and the frames a test runs afterwards are the effect's
    // own, counted from zero.
    eng::Layer* startScene() {
        auto* scene = eng::Scene::create();
        auto* layer = eng::Layer::create();
        scene->addChild(layer);
        rt.director().runWithScene(scene);
        rt.runFrames(1);
        return layer;
    }

    // Built with the fixture object, before SetUp, so each test starts on its own engine.
    eng::HeadlessRuntime rt;
    std::filesystem::path m_dir;
    std::string m_oldRoot;
};

// Creation loads the texture and reserves room for the full count but emits nothing; the effect
// counts as active from the start, while stepping waits until it enters a running scene.
TEST_F(ParticleSystemTest, CreateReadsTheFile) {
    auto* fx = ParticleSystem::create(file("a.plist", {{"count", "<integer>77</integer>"}}));
    ASSERT_NE(fx, nullptr);
    EXPECT_STREQ(fx->kind(), "particles");
    EXPECT_EQ(fx->file(), "a.plist");
    EXPECT_EQ(fx->totalParticles(), 77);
    EXPECT_EQ(fx->particleCount(), 0);
    EXPECT_TRUE(fx->isActive());
    EXPECT_FALSE(fx->isUpdating()); // not in a running scene yet
    EXPECT_GE(fx->bufferCapacity(), 77u);
    ASSERT_NE(fx->texture(), nullptr);
    EXPECT_EQ(fx->texture()->width(), 8);
}

// Covers a missing file, a file cut off in the middle, a missing texture and a texture that cannot
// be read.
TEST_F(ParticleSystemTest, FailedCreateGivesNullAndOneLogLineEachTime) {
    std::ofstream(m_dir / "broken.plist") << "<plist><dict><key>rate</key>";
    // Copied into the asset folder under a picture's name, so that the lookup succeeds and the
    // failure comes from reading the content.
    std::filesystem::copy_file(std::string(TRELVASK_TEST_DATA) + "/particles/not_a_picture.png",
                               m_dir / "text.png");
    struct Case {
        std::string plist;
        // Text the log line must contain. For a bad texture it is the picture's name and not the
        // plist's, so the log points at the file at fault.
        std::string names;
    } cases[] = {
        {"absent.plist", "absent.plist"},
        {"broken.plist", "broken.plist"},
        {file("notex.plist", {{"texture", "<string>missing_dot.png</string>"}}), "missing_dot.png"},
        {file("badtex.plist", {{"texture", "<string>text.png</string>"}}), "text.png"},
    };
    for (const auto& c : cases) {
        // The second attempt shows that a failure is reported again and not swallowed by a cache.
        // The capture is new in each attempt, so exactly one line is expected both times.
        for (int attempt = 0; attempt < 2; ++attempt) {
            eng::log::Capture cap;
            EXPECT_EQ(ParticleSystem::create(c.plist), nullptr) << c.plist;
            ASSERT_EQ(cap.lines().size(), 1u) << c.plist << " attempt " << attempt;
            EXPECT_NE(cap.lines()[0].find(c.names), std::string::npos) << cap.lines()[0];
        }
    }
}

// One row of the emission table: the effect's settings (times in seconds, a duration of -1 for
// endless), the number of 1/60 s steps, and the state expected after them. An effect stays active
// while particles live, even when its duration is over.
struct EmissionCase {
    // Shown in failure messages only. Test names allow no spaces or commas, so they are built from
    // the row's index instead.
    const char* what;
    double rate;
    int count;
    double duration;
    double life;
    int frames;
    int live;
    int emitted;
    bool active;
};

// GoogleTest finds this by argument lookup and prints the row's label; without it a failure would
// show the struct as raw bytes.
void PrintTo(const EmissionCase& c, std::ostream* os) {
    *os << c.what;
}

class Emission : public ParticleSystemTest, public ::testing::WithParamInterface<EmissionCase> {};

// Steps the effect by hand, outside any scene, so the frame loop adds no steps of its own and the
// counts depend on the row alone.
TEST_P(Emission, CountsAfterFrames) {
    const EmissionCase& c = GetParam();
    auto* fx = ParticleSystem::create(
        file("e.plist", {{"rate", real(c.rate)},
                         {"count", "<integer>" + std::to_string(c.count) + "</integer>"},
                         {"duration", real(c.duration)},
                         {"life", real(c.life)}}));
    ASSERT_NE(fx, nullptr);
    // No parent holds the effect here, so the test takes its own reference and gives it back at
    // the end.
    fx->retain();
    for (int i = 0; i < c.frames; ++i) {
        fx->update(1.0f / 60.0f);
    }
    EXPECT_EQ(fx->particleCount(), c.live) << c.what;
    EXPECT_EQ(fx->emittedCount(), c.emitted) << c.what;
    EXPECT_EQ(fx->isActive(), c.active) << c.what;
    EXPECT_LE(fx->particleCount(), fx->totalParticles());
    fx->release();
}

// Expected numbers follow from rate, duration and life. At 30 a second half a particle is due each
// step, and the carried fraction gives 30 in 60 steps. A life of 0.26 s is 15.6 steps, so a
// particle dies on the 16th step after its birth and 16 are alive at once. A rate of 600 for 0.1 s
// gives 60. In the row that ends, the last of 30 is born around step 30 and dies around step 46,
// well before step 60.
INSTANTIATE_TEST_SUITE_P(
    Table, Emission,
    ::testing::Values(
        EmissionCase{"endless, one a frame", 60, 1000, -1, 100, 60, 60, 60, true},
        EmissionCase{"endless, one every other frame", 30, 1000, -1, 100, 60, 30, 30, true},
        EmissionCase{"endless, capped by count", 600, 50, -1, 100, 60, 50, 50, true},
        EmissionCase{"endless, short lives reach a steady state", 60, 1000, -1, 0.26, 120, 16, 120, true},
        EmissionCase{"finite, stops emitting at its duration", 60, 1000, 0.5, 100, 60, 30, 30, true},
        EmissionCase{"finite burst, many a frame", 600, 1000, 0.1, 100, 30, 60, 60, true},
        EmissionCase{"finite, over once the last dies", 60, 1000, 0.5, 0.26, 60, 0, 30, false},
        EmissionCase{"count zero emits nothing and ends", 60, 0, 0.5, 1, 60, 0, 0, false},
        EmissionCase{"zero duration emits nothing", 600, 100, 0, 1, 5, 0, 0, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ParticleSystemTest, CappedEffectRefillsAsParticlesDie) {
    // Capacity 10, lives of 0.26 s (16 frames), 600/s: full at once, refilled as they die.
    auto* fx = ParticleSystem::create(
        file("cap.plist", {{"rate", real(600)}, {"count", "<integer>10</integer>"}, {"life", real(0.26)}}));
    ASSERT_NE(fx, nullptr);
    fx->retain();
    for (int i = 0; i < 100; ++i) {
        fx->update(1.0f / 60.0f);
        ASSERT_LE(fx->particleCount(), 10);
    }
    EXPECT_EQ(fx->particleCount(), 10);
    // In 100 steps about six generations of 16 steps fit, some 60 births, so 50 is passed with
    // room for rounding.
    EXPECT_GT(fx->emittedCount(), 10 * 5);
    EXPECT_LE(fx->bufferCapacity(), 10u); // never grew past the reserve
    fx->release();
}

// Ten particles a frame for 0.1 s make about 60, and the last die 12 frames later, so the effect
// is over after some 18 of the 60 frames.
TEST_F(ParticleSystemTest, FinishedEffectFreesItsBufferAndIsNoLongerStepped) {
    auto* layer = startScene();
    auto* fx = ParticleSystem::create(file("burst.plist", {{"rate", real(600)},
                                                           {"count", "<integer>100</integer>"},
                                                           {"duration", real(0.1)},
                                                           {"life", real(0.2)}}));
    ASSERT_NE(fx, nullptr);
    layer->addChild(fx, 100);
    EXPECT_TRUE(fx->isUpdating());
    EXPECT_EQ(ParticleSystem::updatingCount(), 1u);
    rt.runFrames(3);
    EXPECT_GT(fx->particleCount(), 0);
    rt.runFrames(60);
    EXPECT_FALSE(fx->isActive());
    EXPECT_EQ(fx->particleCount(), 0);
    // The node stays in the tree for good, so giving back the buffer and the registration is what
    // keeps finished effects cheap.
    EXPECT_EQ(fx->bufferCapacity(), 0u);
    EXPECT_FALSE(fx->isUpdating());
    EXPECT_EQ(ParticleSystem::updatingCount(), 0u);
    EXPECT_EQ(fx->parent(), layer); // the game never removes its effects
    // A clock that stands still over 30 more frames shows that the node is really no longer
    // stepped, beyond what the flags say.
    const double stoppedAt = fx->elapsed();
    rt.runFrames(30);
    EXPECT_EQ(fx->elapsed(), stoppedAt);
}

// One effect is added per frame, as fast tapping would do, and none is removed.
TEST_F(ParticleSystemTest, ThousandsOfFinishedEffectsLeaveNothingToStep) {
    auto* layer = startScene();
    const std::string name = file("tap.plist", {{"rate", real(600)},
                                                {"count", "<integer>20</integer>"},
                                                {"duration", real(0.02)},
                                                {"life", real(0.05)}});
    // Plain pointers are enough, since the layer holds the effects until the test ends.
    std::vector<ParticleSystem*> all;
    for (int tap = 0; tap < 2000; ++tap) {
        auto* fx = ParticleSystem::create(name);
        ASSERT_NE(fx, nullptr);
        layer->addChild(fx, 100);
        all.push_back(fx);
        rt.runFrames(1);
        // Emission covers about two frames and a life about three, so an effect is stepped for
        // five or so. The number being stepped must stay at that level however many effects have
        // been added.
        ASSERT_LE(ParticleSystem::updatingCount(), 5u);
    }
    rt.runFrames(10);
    EXPECT_EQ(ParticleSystem::updatingCount(), 0u);
    for (auto* fx : all) {
        ASSERT_FALSE(fx->isActive());
        ASSERT_EQ(fx->bufferCapacity(), 0u);
    }
    // One more effect is stepped alone.
    auto* fresh = ParticleSystem::create(name);
    layer->addChild(fresh, 100);
    EXPECT_EQ(ParticleSystem::updatingCount(), 1u);
}

// Time away from the scene does not count: the effect goes on from 10 to 15 particles, with no
// restart and no catching up on the ten frames missed.
TEST_F(ParticleSystemTest, LeavingTheSceneStopsSteppingAndReturningResumes) {
    auto* layer = startScene();
    auto* fx = ParticleSystem::create(file("loop.plist"));
    ASSERT_NE(fx, nullptr);
    // Removal drops the parent's reference; without this one the effect could be destroyed while
    // the test still uses it.
    fx->retain();
    layer->addChild(fx);
    rt.runFrames(10);
    EXPECT_EQ(fx->emittedCount(), 10);
    fx->removeFromParent();
    EXPECT_FALSE(fx->isUpdating());
    EXPECT_EQ(ParticleSystem::updatingCount(), 0u);
    rt.runFrames(10);
    EXPECT_EQ(fx->emittedCount(), 10);
    layer->addChild(fx);
    EXPECT_TRUE(fx->isUpdating());
    rt.runFrames(5);
    EXPECT_EQ(fx->emittedCount(), 15);
    fx->release();
}

// The effects are never removed by hand; leaving with their scene must be enough to take them off
// the list of stepped effects.
TEST_F(ParticleSystemTest, ReplacingTheSceneUnregistersItsEffects) {
    auto* layer = startScene();
    layer->addChild(ParticleSystem::create(file("loop.plist")));
    layer->addChild(ParticleSystem::create("loop.plist"));
    rt.runFrames(2);
    EXPECT_EQ(ParticleSystem::updatingCount(), 2u);
    auto* next = eng::Scene::create();
    next->addChild(eng::Layer::create());
    rt.director().replaceScene(next);
    // Gives the old scene frames in which to leave before the list is checked.
    rt.runFrames(2);
    EXPECT_EQ(ParticleSystem::updatingCount(), 0u);
}

// An endless effect has no end of its own. Stopping it halts emission but lets living particles
// finish; with lives of 16 steps, the 30 steps that follow are enough for the effect to end and
// free its buffer.
TEST_F(ParticleSystemTest, StoppedEndlessEffectPlaysOutThenFinishes) {
    auto* fx = ParticleSystem::create(file("loop.plist", {{"life", real(0.26)}}));
    fx->retain();
    for (int i = 0; i < 30; ++i) {
        fx->update(1.0f / 60.0f);
    }
    fx->stopSystem();
    const int emitted = fx->emittedCount();
    for (int i = 0; i < 30; ++i) {
        fx->update(1.0f / 60.0f);
    }
    EXPECT_EQ(fx->emittedCount(), emitted);
    EXPECT_FALSE(fx->isActive());
    EXPECT_EQ(fx->bufferCapacity(), 0u);
    fx->release();
}

// The record is written on entering, so scale and position are set before addChild, and the trace
// is cleared first to leave this entry alone in it.
TEST_F(ParticleSystemTest, EnteringRecordsTheWorldPosition) {
    auto* layer = startScene();
    layer->setPosition(10, 20);
    auto* holder = eng::Node::create();
    holder->setPosition(100, 50);
    holder->setScale(2);
    layer->addChild(holder);
    auto* fx = ParticleSystem::create(file("where.plist"));
    fx->setScale(0.5f, 0.75f);
    fx->setPosition(30, 40);
    rt.trace().clear();
    holder->addChild(fx, 100);
    auto recs = rt.trace().ofKind(eng::TraceKind::Particle);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].name, "where.plist");
    // The holder's scale stretches the effect's offset, while the effect's own scale changes just
    // its content and must not show here: 10 + 100 + 2 * 30 = 170 across and 20 + 50 + 2 * 40 =
    // 150 up.
    EXPECT_FLOAT_EQ(recs[0].x, 10 + 100 + 2 * 30);
    EXPECT_FLOAT_EQ(recs[0].y, 20 + 50 + 2 * 40);
}

/// Keeps every drawTexture call.
class RecordingRenderer : public eng::Renderer {
public:
    // The transform and tint are copied, since the references passed in need not outlive the call.
    // The texture is kept as an address, to compare with the effect's own.
    struct Call {
        const eng::Texture* tex;
        eng::AffineTransform t;
        eng::Color4 tint;
        eng::BlendMode blend;
    };
    // Does not clear the calls, so they pile up over frames; a test that wants a single frame must
    // record just one.
    void beginFrame(eng::Size) override {}
    void drawTexture(const eng::Texture& tex, const eng::AffineTransform& t, eng::Color4 tint,
                     eng::BlendMode blend) override {
        calls.push_back({&tex, t, tint, blend});
    }
    void fillRect(const eng::Rect&, eng::Color4) override {}
    void endFrame() override {}
    std::vector<Call> calls;
};

// A rate of 120 makes two particles in a single step, so the checks also hold for more than one
// draw call.
TEST_F(ParticleSystemTest, DrawsEachParticleCentredSizedTintedAndBlended) {
    auto* fx = ParticleSystem::create(file("draw.plist", {{"rate", real(120)}}));
    fx->retain();
    fx->update(1.0f / 60.0f);
    ASSERT_EQ(fx->particleCount(), 2);
    RecordingRenderer r;
    eng::AffineTransform toFrame{1, 0, 0, -1, 300, 400}; // y down, origin moved
    fx->draw(r, toFrame, 0.5f);
    ASSERT_EQ(r.calls.size(), 2u);
    for (const auto& c : r.calls) {
        EXPECT_EQ(c.tex, fx->texture());
        EXPECT_EQ(c.blend, eng::BlendMode::Additive);
        // The 8-px texture drawn 16 px wide, centred on the emitter at the node's origin.
        eng::Vec2 centre = c.t.apply({4, 4});
        EXPECT_NEAR(centre.x, 300, 1e-3);
        EXPECT_NEAR(centre.y, 400, 1e-3);
        // Points are given in texture pixels. The width of 8 must span 16 in the frame, a scale of
        // 2.
        eng::Vec2 corner = c.t.apply({8, 0});
        EXPECT_NEAR(corner.x - c.t.apply({0, 0}).x, 16, 1e-3);
        EXPECT_FLOAT_EQ(c.tint.r, 1);
        EXPECT_FLOAT_EQ(c.tint.g, 0.5f);
        EXPECT_FLOAT_EQ(c.tint.b, 0.25f);
        // The particle's alpha is multiplied by the opacity given to draw: 0.8 * 0.5 = 0.4.
        EXPECT_FLOAT_EQ(c.tint.a, 0.8f * 0.5f);
    }
    fx->release();
}

// The count of 1 keeps the effect to a single particle although the rate would emit another in
// each step.
TEST_F(ParticleSystemTest, ParticlesMoveGrowFadeAndSpinOverTheirLife) {
    // One particle, straight up at 60 units/s, 1 s life: size 10 -> 30, alpha 1 -> 0, spin 0 -> 90.
    auto* fx = ParticleSystem::create(
        file("move.plist", {{"rate", real(60)},
                            {"count", "<integer>1</integer>"},
                            {"life", real(1)},
                            {"speed", real(60)},
                            {"startSize", real(10)},
                            {"endSize", real(30)},
                            {"endSpin", real(90)},
                            {"blend", "<string>normal</string>"},
                            {"endColor", "<array><real>1</real><real>0.5</real>"
                                         "<real>0.25</real><real>0</real></array>"},
                            {"startColor", "<array><real>1</real><real>0.5</real>"
                                           "<real>0.25</real><real>1</real></array>"}}));
    fx->retain();
    // A particle does not age in the step that creates it, hence the extra step.
    for (int i = 0; i < 31; ++i) { // emitted in the first step, then 30 steps: half its life
        fx->update(1.0f / 60.0f);
    }
    ASSERT_EQ(fx->particleCount(), 1);
    RecordingRenderer r;
    fx->draw(r, eng::AffineTransform{}, 1.0f);
    ASSERT_EQ(r.calls.size(), 1u);
    const auto& c = r.calls[0];
    EXPECT_EQ(c.blend, eng::BlendMode::Normal);
    eng::Vec2 centre = c.t.apply({4, 4});
    EXPECT_NEAR(centre.x, 0, 1e-3);
    // 60 units a second over 30 steps of 1/60 s is 30 units up.
    EXPECT_NEAR(centre.y, 30, 0.1);
    EXPECT_NEAR(c.tint.a, 0.5, 0.01);
    // Half way: 20 px wide, turned 45 degrees clockwise (the texture's x axis points down-right).
    eng::Vec2 xAxis = c.t.apply({1, 0}) - c.t.apply({0, 0});
    // One texture pixel is 20 / 8 = 2.5 units long at this size.
    EXPECT_NEAR(xAxis.length() * 8, 20, 0.1);
    // Equal and opposite parts mean a 45 degree diagonal; the check for a positive x then rules
    // out the opposite direction along it.
    EXPECT_NEAR(xAxis.x, -xAxis.y * 1.0f, 1e-3);
    EXPECT_GT(xAxis.x, 0);
    fx->release();
}

// Emission and the last life take about three steps each, so 20 steps are well past the end.
// Drawing must still work after the buffer is freed.
TEST_F(ParticleSystemTest, FinishedEffectDrawsNothing) {
    auto* fx = ParticleSystem::create(file("short.plist", {{"duration", real(0.05)}, {"life", real(0.05)}}));
    fx->retain();
    for (int i = 0; i < 20; ++i) {
        fx->update(1.0f / 60.0f);
    }
    ASSERT_FALSE(fx->isActive());
    RecordingRenderer r;
    fx->draw(r, eng::AffineTransform{}, 1.0f);
    EXPECT_TRUE(r.calls.empty());
    fx->release();
}

/// Positions of the live particles as drawn.
std::vector<eng::Vec2> drawnCentres(ParticleSystem* fx) {
    // The identity transform leaves the centres in the node's own space, in drawing order, so two
    // runs can be compared element by element.
    RecordingRenderer r;
    fx->draw(r, eng::AffineTransform{}, 1.0f);
    std::vector<eng::Vec2> out;
    for (const auto& c : r.calls) {
        out.push_back(c.t.apply({4, 4}));
    }
    return out;
}

// Effects must not draw from the game's random source, or adding one would change what the game
// does next for a given seed.
TEST_F(ParticleSystemTest, OwnRandomSourceIsRepeatableAndLeavesTheGamesAlone) {
    const std::string name = file("rand.plist", {{"spread", "<array><real>50</real><real>50</real></array>"},
                                                 {"speed", real(100)},
                                                 {"speedVariance", real(50)},
                                                 {"angleVariance", real(180)}});
    eng::Random::seed(1234);
    // The values the game would get with no effect running. A braced list is evaluated from left
    // to right, so their order is fixed.
    const std::uint32_t expected[3] = {eng::Random::next(), eng::Random::next(), eng::Random::next()};

    auto run = [&] {
        auto* fx = ParticleSystem::create(name);
        fx->retain();
        for (int i = 0; i < 20; ++i) {
            fx->update(1.0f / 60.0f);
        }
        auto centres = drawnCentres(fx);
        fx->release();
        return centres;
    };
    // Rewinds the game's source to where the expected values began, so any number taken by the
    // three runs would shift the values read afterwards.
    eng::Random::seed(1234);
    ParticleSystem::resetSeeds();
    auto first = run();
    auto second = run(); // the next effect gets the next seed: other particles
    ParticleSystem::resetSeeds();
    auto again = run(); // same seed: the very same particles
    EXPECT_EQ(eng::Random::next(), expected[0]);
    EXPECT_EQ(eng::Random::next(), expected[1]);
    EXPECT_EQ(eng::Random::next(), expected[2]);

    ASSERT_EQ(first.size(), 20u);
    // Exact equality is right here: the same seed and the same steps repeat the same arithmetic.
    EXPECT_EQ(first, again);
    EXPECT_NE(first, second);
    // Spread and speed scatter them: not all on one spot.
    EXPECT_NE(first[0], first[1]);
}

TEST_F(ParticleSystemTest, ParticlesMoveWithTheNode) {
    auto* layer = startScene();
    auto* fx = ParticleSystem::create(file("follow.plist"));
    layer->addChild(fx);
    rt.runFrames(1);
    RecordingRenderer r;
    // Switched on after the first frame, so the recorder holds only the frame drawn after the
    // move.
    rt.platform().drawEachFrame(true, &r);
    fx->setPosition(200, 100);
    rt.runFrames(1);
    // The recorder is local to this test while the runtime lives on, so drawing into it is
    // switched off again.
    rt.platform().drawEachFrame(false);
    // The particles drawn this frame sit where the node is now, not where they were born.
    ASSERT_FALSE(r.calls.empty());
    // Recorded transforms are in frame pixels, so the node's place is converted before comparing.
    // With no speed or spread, the particles sit exactly on the node.
    eng::Vec2 expected = rt.worldToPixels({200, 100});
    int ours = 0;
    for (const auto& c : r.calls) {
        // Counts the effect's own draws by their texture; the total must match the live particles,
        // so none is skipped or drawn twice.
        if (c.tex == fx->texture()) {
            ++ours;
            eng::Vec2 centre = c.t.apply({4, 4});
            EXPECT_NEAR(centre.x, expected.x, 1e-2);
            EXPECT_NEAR(centre.y, expected.y, 1e-2);
        }
    }
    EXPECT_EQ(ours, fx->particleCount());
}

} // namespace
