// The scaffold's factory and scene builder: cleared, initialised, autoreleased or destroyed.
#include "game/support/GameFixture.hpp"

#include "Baby_setting_panel.hpp"
#include "LanguageSelection.hpp"
#include "Level_Screen.hpp"
#include "Loading_Screen.hpp"
#include "Main_Screen.hpp"
#include "Rate_Us_Popup_screen.hpp"
#include "ScreenScaffold.hpp"
#include "Setting_Playarea.hpp"

#include "core/Ref.hpp"
#include "scene/GLView.hpp"

#include <cstdlib>
#include <cstring>

// A minimal screen whose init() can be made to fail at two points and which counts its own
// deletions. The switches and the counter are static because the factory makes the object itself,
// and the count has to be readable after the object is gone.
class ScaffoldFactoryProbe : public ScreenLayer {
public:
    static inline int destroyed = 0;
    static inline bool fail_init = false;
    static inline bool fail_layer_init = false;

    static ScaffoldFactoryProbe* create() { return scaffold::create<ScaffoldFactoryProbe>(); }
    ScaffoldFactoryProbe() : ScreenLayer(rows::kLevel) {}
    ~ScaffoldFactoryProbe() override { ++destroyed; }
    bool init() override {
        // With fail_layer_init set, the engine's init() is not even called. With fail_init the
        // layer is fully set up first and the screen reports failure afterwards, so the factory
        // has to clean up from both states.
        if (fail_layer_init || !eng::Layer::init()) {
            return false;
        }
        m_inited = true;
        return !fail_init;
    }

    // Set by nothing but their initialisers, as every member of every screen class.
    int raw_number = 0;
    eng::Node* raw_pointer = nullptr;
    bool m_inited = false;
};

namespace {

class ScaffoldFactory : public game_test::GameFixture {
protected:
    void SetUp() override {
        game_test::StartOptions o;
        o.launch = false;
        start(o);
        // Static values outlive a test, so they are reset here; a failure switch left on would
        // break the next one.
        ScaffoldFactoryProbe::destroyed = 0;
        ScaffoldFactoryProbe::fail_init = false;
        ScaffoldFactoryProbe::fail_layer_init = false;
    }
};

TEST_F(ScaffoldFactory, ASuccessfulInitGivesAnAutoreleasedClearedObject) {
    // Leave a dirty block of the same size behind for the allocator to hand out again.
    void* dirty = std::malloc(sizeof(ScaffoldFactoryProbe));
    std::memset(dirty, 0xA5, sizeof(ScaffoldFactoryProbe));
    std::free(dirty);

    // Read just before the call, so the check is for exactly one new pool entry however many were
    // there already.
    const std::size_t pooled = eng::AutoreleasePool::size();
    ScaffoldFactoryProbe* p = scaffold::create<ScaffoldFactoryProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->m_inited);
    EXPECT_EQ(p->raw_number, 0);
    EXPECT_EQ(p->raw_pointer, nullptr);
    // The single reference belongs to the pool, and no scene has retained the object. Draining
    // takes the count from 1 to 0 and deletes it, so p must not be touched after that.
    EXPECT_EQ(p->referenceCount(), 1);
    EXPECT_EQ(eng::AutoreleasePool::size(), pooled + 1);
    eng::AutoreleasePool::drain();
    EXPECT_EQ(ScaffoldFactoryProbe::destroyed, 1) << "nobody kept it: the pool released it";
}

TEST_F(ScaffoldFactory, AFailedInitDestroysTheObjectAndGivesNull) {
    for (bool layerFails : {false, true}) {
        SCOPED_TRACE(layerFails ? "engine layer init fails" : "screen init fails");
        // Reset on each pass, so a deletion in the first case cannot count for the second.
        ScaffoldFactoryProbe::destroyed = 0;
        ScaffoldFactoryProbe::fail_init = !layerFails;
        ScaffoldFactoryProbe::fail_layer_init = layerFails;
        const std::size_t pooled = eng::AutoreleasePool::size();
        EXPECT_EQ(scaffold::create<ScaffoldFactoryProbe>(), nullptr);
        EXPECT_EQ(ScaffoldFactoryProbe::destroyed, 1);
        // A failed object must not be left in the pool: it is already deleted, and a later drain
        // would release it again.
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
    // The scene has no layer, so running it for two frames shows that it can still become the
    // running scene and be updated.
    director().runWithScene(scene);
    runtime().runFrames(2);
    EXPECT_EQ(director().runningScene(), scene);
}

// A screen object made on memory full of garbage, as the allocator may hand it out: what its
// constructor leaves is what init() and the handlers find.
template <class C> C* onDirtyMemory() {
    void* mem = ::operator new(sizeof(C));
    // Each byte is 0xA5, so a field the constructor leaves alone reads as a non-zero number or a
    // non-null pointer instead of passing by luck on zeroed memory.
    std::memset(mem, 0xA5, sizeof(C));
    // The object's lifetime begins only at the placement new, so the compiler may treat the fill
    // as a dead store and drop it. The empty statement claims to read the memory, which forces the
    // bytes to be written.
    asm volatile("" : : "r"(mem) : "memory"); // the garbage must really be there
    // The memory comes from operator new, so the ordinary delete behind release() can free it.
    // init() is not called: the test sees what the constructor alone has left.
    return new (mem) C();
}

template <class C> void release(C* c) {
    c->release(); // the only reference: deleted through the virtual destructor
}

// The fields the screens read before init() sets them, or that init() may leave unset when a
// picture is missing: each class's pointers, counters and flags start cleared on any memory.
TEST_F(ScaffoldFactory, EveryScreenStartsWithItsFieldsClearedWhateverTheMemoryHeld) {
    {
        // The casts give pointers of different types one common type, so a single loop can check
        // them; nothing is dereferenced, as they must all be null.
        auto* m = onDirtyMemory<Main_Screen>();
        for (eng::Node* n :
             {static_cast<eng::Node*>(m->main_bg), static_cast<eng::Node*>(m->title),
              static_cast<eng::Node*>(m->character), static_cast<eng::Node*>(m->play_button),
              static_cast<eng::Node*>(m->video_button), static_cast<eng::Node*>(m->lang_button),
              static_cast<eng::Node*>(m->lang_menu)}) {
            EXPECT_EQ(n, nullptr);
        }
        release(m);
    }
    {
        auto* l = onDirtyMemory<Level_Screen>();
        EXPECT_EQ(l->level_bg, nullptr);
        EXPECT_EQ(l->level_lock, nullptr);
        EXPECT_EQ(l->level_particle, nullptr);
        // An array member needs its own initialiser to be cleared, so each slot is looked at and
        // not just the first.
        for (eng::Sprite* s : l->image_level) {
            EXPECT_EQ(s, nullptr);
        }
        EXPECT_EQ(l->selected_level, 0);
        EXPECT_EQ(l->touch_log_no, 0);
        EXPECT_EQ(l->particle_x, 0.0f);
        release(l);
    }
    {
        auto* s = onDirtyMemory<Loading_Screen>();
        EXPECT_EQ(s->SX(), 0.0f);
        for (int row = 0; row < Loading_Screen::kElements; ++row) {
            EXPECT_EQ(s->element(row), nullptr) << row;
        }
        release(s);
    }
    {
        auto* p = onDirtyMemory<Baby_setting_panel>();
        EXPECT_EQ(p->button_count, 0);
        EXPECT_FALSE(p->is_open);
        EXPECT_EQ(p->open_direction, 0);
        // The whole of both arrays is checked, including slots no button may ever fill. ASSERT
        // stops at the first bad slot rather than reporting up to a hundred.
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(p->panel_item[i], nullptr) << i;
            ASSERT_EQ(p->panel_menu[i], nullptr) << i;
        }
        release(p);
    }
    {
        auto* p = onDirtyMemory<Setting_Playarea>();
        EXPECT_EQ(p->button_count, 0);
        EXPECT_FALSE(p->is_open);
        // Checked separately from the panel above, since each class has to clear its own members.
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(p->panel_item[i], nullptr) << i;
        }
        release(p);
    }
    {
        auto* p = onDirtyMemory<LanguageSelection>();
        EXPECT_EQ(p->bg_item, nullptr);
        EXPECT_EQ(p->close_menu, nullptr);
        EXPECT_EQ(p->scale_x, 0.0f);
        for (eng::MenuItemImage* item : p->lang_item) {
            EXPECT_EQ(item, nullptr);
        }
        release(p);
    }
    {
        auto* p = onDirtyMemory<Rate_Us_Popup_screen>();
        EXPECT_EQ(p->rate_item, nullptr);
        EXPECT_EQ(p->popup_board, nullptr);
        // A size counts as cleared too: a width read before init() sets it must be 0 and not
        // garbage.
        EXPECT_EQ(p->win_size.width, 0.0f);
        release(p);
    }
}

struct ScaleCase {
    eng::Size window;
    float sx, sy;
};

TEST_F(ScaffoldFactory, TheReferenceFrameFollowsTheWindowAtEachUse) {
    // The second and third windows share a height but not a width, so only sx may change between
    // them: about 0.555, then 0.469, with sy at about 0.417 for both.
    const ScaleCase kCases[] = {
        {{1024, 768}, 1.0f, 1.0f},
        {{568, 320}, 568 / 1024.0f, 320 / 768.0f},
        {{480, 320}, 480 / 1024.0f, 320 / 768.0f},
    };
    eng::GLView* view = eng::GLView::create("Trelvask");
    director().setOpenGLView(view);
    for (const ScaleCase& c : kCases) {
        // The same view is resized inside the loop, so a factor remembered from the first use
        // would fail on the second row.
        view->setDesignResolutionSize(c.window.width, c.window.height, eng::ResolutionPolicy::ShowAll);
        EXPECT_FLOAT_EQ(scaffold::sx(), c.sx);
        EXPECT_FLOAT_EQ(scaffold::sy(), c.sy);
        // The mean for 480 x 320 is (0.46875 + 0.41667) / 2, about 0.443. designPoint() does not
        // use it: each coordinate takes its own axis, so (100, 200) becomes about (46.9, 83.3).
        EXPECT_FLOAT_EQ(scaffold::uniform(), (c.sx + c.sy) / 2);
        EXPECT_EQ(scaffold::designPoint(100, 200), eng::Vec2(c.sx * 100, c.sy * 200));
    }
}

TEST_F(ScaffoldFactory, EffectsPlayOnceAtPitchOnePanZeroGainOne) {
    scaffold::playEffect("Tap sound.mp3");
    const auto& effects = audio().recordingBackend().effects();
    // One call must reach the backend once, and further down the trace must show it once as well;
    // other tests count sounds through the trace.
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_FALSE(effects[0].loop);
    EXPECT_FLOAT_EQ(effects[0].pitch, 1.0f);
    EXPECT_FLOAT_EQ(effects[0].pan, 0.0f);
    EXPECT_FLOAT_EQ(effects[0].gain, 1.0f);
    EXPECT_EQ(trace().count(eng::TraceKind::Effect, "Tap sound.mp3"), 1);
}

TEST_F(ScaffoldFactory, OnlyKeyCodeSixIsBack) {
    // Cast from the bare number, so the test pins the value 6 itself and would notice if the enum
    // were renumbered. Backspace is among the refused keys, although its name is close to Back.
    EXPECT_TRUE(scaffold::isBack(static_cast<eng::KeyCode>(6)));
    for (eng::KeyCode k :
         {eng::KeyCode::None, eng::KeyCode::Menu, eng::KeyCode::Backspace, eng::KeyCode::Enter}) {
        EXPECT_FALSE(scaffold::isBack(k));
    }
}

} // namespace
