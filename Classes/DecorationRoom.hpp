// The base of the two decoration levels: each room is a table of items and categories, and the base
// holds the fields, builds the scene and steps an item to its next look at every tap.
#pragma once

#include "Globals.hpp"
#include "ScreenScaffold.hpp"
#include "Setting_Playarea.hpp"

#include "actions/Actions.hpp"
#include "core/Log.hpp"
#include "events/Event.hpp"
#include "particles/ParticleSystem.hpp"
#include "scene/Sprite.hpp"

#include <array>
#include <cmath>
#include <cstdio>

namespace decoration {

// --- constants of the play
inline constexpr int kItemZ = 10;
inline constexpr int kButtonZ = 20;
inline constexpr int kEffectZ = 100;
inline constexpr int kPanelZ = 1000;
inline constexpr float kPanelY = 600.0f;
inline constexpr float kInputPause = 0.7f;
inline constexpr float kTurnSeconds = 0.5f;
inline constexpr float kKeypadAgainAfter = 1.0f;
inline constexpr int kPraiseKinds = 7;
inline constexpr const char* kGlitter = "spa_glitter.mp3";
inline constexpr const char* kSparkle = "Tool_Completion.plist";

/// One room item, in the order `Create_world` adds it.
struct Item {
    int k;                      // category index: picture, button, counter and handler
    const char* defaultPicture; // the variant format filled with V
    float x;                    // design point
    float y;
    double factor = 1.0; // on top of (W/1024, H/768), applied in double precision (the floor's 1.1)
    int z = kItemZ;
};

/// One category, in k order (the order of the hit test).
template <class C> struct Category {
    void (C::*handler)(float);
    const char* name; // the handler's name
    const char* buttonPicture;
    const char* variantFormat; // one %d: the variant number 1 to V
    float x;                   // design point of the button
    float y;
    bool gatesInput = true;  // false: the tap leaves input on (the first category of each room)
    bool adWhenWraps = true; // false: the counter wraps without an advertisement request
};

/// A whole room: the global that keeps its settings panel and its two tables (V is `C::V`).
template <class C> struct Room {
    Setting_Playarea** panelGlobal;
    std::array<Item, C::N> items;
    std::array<Category<C>, C::N> categories;
};

/// The room of each level (defined with the level).
template <class C> const Room<C>& room();

/// The praise sound for n = 1 to 7 ("Fantastic!.mp3" for 3, 5 and 7).
[[nodiscard]] const char* praiseSound(int n);
/// n = (32-bit random mod 7) + 1 from the game's seedable source.
[[nodiscard]] int drawPraise();
/// `format` filled with `n` into `out`.
void variantName(char (&out)[96], const char* format, int n);
/// A sprite of `file`, or null with one line saying what is left out (`what`, `k`).
[[nodiscard]] eng::Sprite* picture(const char* file, const char* what, int k);
/// Shows `file` on `item`; when it cannot be loaded the item keeps its picture and one line says so.
void showVariant(eng::Sprite* item, const char* file, int k);
/// The scale of an item: (W/1024 x factor, H/768 x factor), the product taken in double.
[[nodiscard]] float widened(float s, double factor);

/// The base of a decoration level class `C` of `Categories` categories with `Looks` looks each:
/// the given fields and the whole play; `C` adds one tap handler per category and its `room<C>()`.
template <class C, int Categories, int Looks> class Level : public ScreenLayer {
public:
    static constexpr int N = Categories;
    static constexpr int V = Looks;
    static constexpr int wrap_value = V + 1;

    static C* create() { return scaffold::create<C>(); }
    static eng::Scene* createScene() { return scaffold::createScene<C>(); }

    bool init() override {
        if (!eng::Layer::init()) {
            return false;
        }
        setAnchorPoint({0.5f, 1.0f});
        Setting_Playarea* panel = Setting_Playarea::create();
        *R().panelGlobal = panel;
        if (panel) {
            panel->setPosition(0, scaffold::sy() * kPanelY);
            addChild(panel, kPanelZ);
            pinToEdge(panel, ScreenLayer::Edge::Left);
        }
        touch_log_no = 1;
        setKeypadEnabled(false);
        setTouchEnabled(true);
        Create_world(1.0f);
        Create_BTN(1.0f);
        scheduleOnce(&ScreenLayer::set_keypad_enable, kKeypadAgainAfter);
        instantViewScale();
        listenTouches(this);
        setKeypadEnabled(true);
        setKeyboardEnabled(true);
        scaffold::setInput(true);
        startViewScale();
        return true;
    }

    void Create_world(float) {
        for (const Item& it : R().items) {
            eng::Sprite* s = picture(it.defaultPicture, "item", it.k);
            item_sprite[it.k] = s;
            if (!s) {
                continue;
            }
            s->setScale(widened(scaffold::sx(), it.factor), widened(scaffold::sy(), it.factor));
            s->setPosition(scaffold::designPoint(it.x, it.y));
            addChild(s, it.z);
        }
    }

    void Create_BTN(float) {
        for (int k = 0; k < N; ++k) {
            const Category<C>& cat = R().categories[static_cast<std::size_t>(k)];
            eng::Sprite* b = picture(cat.buttonPicture, "button", k);
            item_btn[k] = b;
            if (!b) {
                continue;
            }
            b->setScale(scaffold::sx(), scaffold::sy());
            b->setPosition(scaffold::designPoint(cat.x, cat.y));
            addChild(b, kButtonZ);
        }
    }

    bool onTouchBegan(eng::Touch* touch, eng::Event*) override {
        const eng::Vec2 p = touchInLayer(touch);
        // A room with a button missing takes no taps (both rooms: level 4 would crash otherwise).
        for (const eng::Sprite* b : item_btn) {
            if (!b) {
                return true;
            }
        }
        for (int k = 0; k < N; ++k) {
            if (item_btn[k]->boundingBox().containsPoint(p)) {
                (static_cast<C&>(*this).*R().categories[static_cast<std::size_t>(k)].handler)(1.0f);
                break;
            }
        }
        return true;
    }

    void partice(float) {
        eng::AudioEngine::instance().stopAllEffects();
        scaffold::playEffect(kGlitter);
        tap_particle = eng::ParticleSystem::create(kSparkle);
        if (tap_particle) {
            tap_particle->setScale(scaffold::sx(), scaffold::sy());
            tap_particle->setPosition(particle_x, particle_y);
            addChild(tap_particle, kEffectZ);
        }
        scaffold::playEffect(praiseSound(drawPraise()));
    }

    void set_TouchEnable(float) { scaffold::setInput(true); }

    void onTouchesMoved(eng::Touch*, eng::Event*) {}

    void onTouchesEnded(eng::Touch* touch, eng::Event*) {
        const eng::Vec2 p = touchInLayer(touch);
        eng::log::write("image_cloths_inmachine[%d]->setPosition(Vec2(%2.0f,%2.0f));", touch_log_no, p.x,
                        p.y);
        touch_log_no += 1;
    }

    void onKeyReleased(eng::KeyCode key, eng::Event*) override {
        if (!scaffold::isBack(key)) {
            return;
        }
        logBack();
        scaffold::go(Screen::LevelMap, Transition::Fade, 0.3f);
    }

    int variant_no[N] = {};
    eng::Sprite* item_sprite[N] = {};
    eng::Sprite* item_btn[N] = {};
    eng::ParticleSystem* tap_particle = nullptr;
    float particle_x = 0;
    float particle_y = 0;
    int touch_log_no = 0;

protected:
    Level() : ScreenLayer(rows::kDecoration) {}

    /// What every tap handler does, with its own k.
    void tap(int k) {
        const Category<C>& cat = R().categories[static_cast<std::size_t>(k)];
        variant_no[k] += 1;
        if (variant_no[k] == wrap_value) {
            variant_no[k] = 1;
            if (cat.adWhenWraps) {
                AdmobHelper::AppLovin_FullAd();
            }
        }
        char name[96];
        variantName(name, cat.variantFormat, variant_no[k]);
        eng::Sprite* item = item_sprite[k];
        eng::Vec2 at;
        if (item) {
            showVariant(item, name, k);
            at = item->position();
        } else {
            at = itemPoint(k); // left out: the sparkle still shows where it would stand
        }
        particle_x = at.x;
        particle_y = at.y;
        partice(1.0f);
        if (eng::Sprite* b = item_btn[k]) {
            turn(b);
        }
        if (cat.gatesInput) {
            inputOffFor(kInputPause, &Level::set_TouchEnable);
        }
    }

private:
    static const Room<C>& R() { return room<C>(); }

    /// One full turn in 0.5 s. A tap on a button still turning (the ones that leave input on) replaces
    /// that turn with one ending on the whole turn nearest to a turn past where the button is, so
    /// it always comes to rest upright, however the taps overlap.
    static void turn(eng::Sprite* b) {
        const float from = b->rotation();
        const float to = 360.0f * std::floor((from + 360.0f) / 360.0f + 0.5f);
        b->stopAllActions(); // a button runs nothing but its turn
        // The instant rotate-to pins the end exactly where the rotate-by's float sum may miss it.
        b->runAction(eng::Sequence::create(
            {eng::RotateBy::create(kTurnSeconds, to - from), eng::RotateTo::create(0.0f, to)}));
    }

    [[nodiscard]] static eng::Vec2 itemPoint(int k) {
        for (const Item& it : R().items) {
            if (it.k == k) {
                return scaffold::designPoint(it.x, it.y);
            }
        }
        return {};
    }
};

} // namespace decoration
