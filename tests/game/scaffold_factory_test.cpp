// The scaffold's factory and scene builder: zero-filled, initialised, autoreleased or destroyed.
#include "game/support/GameFixture.h"

#include "ScreenScaffold.h"

#include "core/Ref.hpp"
#include "scene/GLView.hpp"

#include <cstdlib>
#include <cstring>

class ScaffoldFactoryProbe : public ScreenLayer {
public:
    static inline int destroyed = 0;
    static inline bool fail_init = false;
    static inline bool fail_layer_init = false;

    static ScaffoldFactoryProbe* create() { return scaffold::create<ScaffoldFactoryProbe>(); }
    ScaffoldFactoryProbe() : ScreenLayer(screen_rows::level) {}
    ~ScaffoldFactoryProbe() override { ++destroyed; }
    bool init() override {
        if (fail_layer_init || !eng::Layer::init()) {
            return false;
        }
        m_inited = true;
        return !fail_init;
    }

    // Left alone by the constructor: the factory's zero fill is all that sets them.
    int raw_number;
    eng::Node* raw_pointer;
    bool m_inited;
};

namespace {

class ScaffoldFactory : public game_test::GameFixture {
protected:
    void SetUp() override {
        game_test::StartOptions o;
        o.launch = false;
        start(o);
        ScaffoldFactoryProbe::destroyed = 0;
        ScaffoldFactoryProbe::fail_init = false;
        ScaffoldFactoryProbe::fail_layer_init = false;
    }
};

TEST_F(ScaffoldFactory, ASuccessfulInitGivesAnAutoreleasedZeroFilledObject) {
    // Leave a dirty block of the same size behind for the allocator to hand out again.
    void* dirty = std::malloc(sizeof(ScaffoldFactoryProbe));
    std::memset(dirty, 0xA5, sizeof(ScaffoldFactoryProbe));
    std::free(dirty);

    const std::size_t pooled = eng::AutoreleasePool::size();
    ScaffoldFactoryProbe* p = scaffold::create<ScaffoldFactoryProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->m_inited);
    EXPECT_EQ(p->raw_number, 0);
    EXPECT_EQ(p->raw_pointer, nullptr);
    EXPECT_EQ(p->referenceCount(), 1);
    EXPECT_EQ(eng::AutoreleasePool::size(), pooled + 1);
    eng::AutoreleasePool::drain();
    EXPECT_EQ(ScaffoldFactoryProbe::destroyed, 1) << "nobody kept it: the pool released it";
}

TEST_F(ScaffoldFactory, AFailedInitDestroysTheObjectAndGivesNull) {
    for (bool layerFails : {false, true}) {
        SCOPED_TRACE(layerFails ? "engine layer init fails" : "screen init fails");
        ScaffoldFactoryProbe::destroyed = 0;
        ScaffoldFactoryProbe::fail_init = !layerFails;
        ScaffoldFactoryProbe::fail_layer_init = layerFails;
        const std::size_t pooled = eng::AutoreleasePool::size();
        EXPECT_EQ(scaffold::create<ScaffoldFactoryProbe>(), nullptr);
        EXPECT_EQ(ScaffoldFactoryProbe::destroyed, 1);
        EXPECT_EQ(eng::AutoreleasePool::size(), pooled);
    }
}

TEST_F(ScaffoldFactory, TheSceneHoldsTheOneLayerAtTheDefaultOrder) {
    eng::Scene* scene = scaffold::createScene<ScaffoldFactoryProbe>();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->children().size(), 1u);
    auto* layer = dynamic_cast<ScaffoldFactoryProbe*>(scene->children()[0]);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->localZOrder(), 0);
    EXPECT_EQ(layer->className(), "ScaffoldFactoryProbe");
}

TEST_F(ScaffoldFactory, ASceneWhoseLayerFailsIsEmptyButUsable) {
    ScaffoldFactoryProbe::fail_init = true;
    eng::Scene* scene = scaffold::createScene<ScaffoldFactoryProbe>();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->children().empty());
    director().runWithScene(scene);
    runtime().runFrames(2);
    EXPECT_EQ(director().runningScene(), scene);
}

struct ScaleCase {
    eng::Size window;
    float sx, sy;
};

TEST_F(ScaffoldFactory, TheReferenceFrameFollowsTheWindowAtEachUse) {
    const ScaleCase kCases[] = {
        {{1024, 768}, 1.0f, 1.0f},
        {{568, 320}, 568 / 1024.0f, 320 / 768.0f},
        {{480, 320}, 480 / 1024.0f, 320 / 768.0f},
    };
    eng::GLView* view = eng::GLView::create("Trelvask");
    director().setOpenGLView(view);
    for (const ScaleCase& c : kCases) {
        view->setDesignResolutionSize(c.window.width, c.window.height, eng::ResolutionPolicy::ShowAll);
        EXPECT_FLOAT_EQ(scaffold::sx(), c.sx);
        EXPECT_FLOAT_EQ(scaffold::sy(), c.sy);
        EXPECT_FLOAT_EQ(scaffold::uniform(), (c.sx + c.sy) / 2);
        EXPECT_EQ(scaffold::design_point(100, 200), eng::Vec2(c.sx * 100, c.sy * 200));
    }
}

TEST_F(ScaffoldFactory, EffectsPlayOnceAtPitchOnePanZeroGainOne) {
    scaffold::play_effect("Tap sound.mp3");
    const auto& effects = audio().recordingBackend().effects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_FALSE(effects[0].loop);
    EXPECT_FLOAT_EQ(effects[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(effects[0].pan, 0.0f);
    EXPECT_FLOAT_EQ(effects[0].gain, 1.0f);
    EXPECT_EQ(trace().count(eng::TraceKind::Effect, "Tap sound.mp3"), 1);
}

TEST_F(ScaffoldFactory, OnlyKeyCodeSixIsBack) {
    EXPECT_TRUE(scaffold::is_back(static_cast<eng::KeyCode>(6)));
    for (eng::KeyCode k :
         {eng::KeyCode::None, eng::KeyCode::Menu, eng::KeyCode::Backspace, eng::KeyCode::Enter}) {
        EXPECT_FALSE(scaffold::is_back(k));
    }
}

} // namespace
