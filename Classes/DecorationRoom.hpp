// The play of the two decoration levels, written once: each room is a table of items and categories,
// and one implementation builds the scene and steps an item to its next look at every tap.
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

class RoomDecoration;
class BathRoomDecoration;

namespace decoration {

/// One room item, in the order `Create_world` adds it.
struct Item {
    int k;                      // category index: picture, button, counter and handler
    const char* defaultPicture; // the variant format filled with V
    float x;                    // design point
    float y;
    double factor; // on top of (W/1024, H/768), applied in double precision (the floor's 1.1)
    int z;
};

/// One category, in k order (the order of the hit test).
template <class C> struct Category {
    void (C::*handler)(float);
    const char* name; // the handler's name, for the log
    const char* buttonPicture;
    const char* variantFormat; // one %d: the variant number 1 to V
    float x;                   // design point of the button
    float y;
    bool gatesInput;  // false: the tap leaves input on (the first category of each room)
    bool adWhenWraps; // false: the counter wraps without an advertisement request
};

/// A whole room: the global that keeps its settings panel and its two tables (V is `C::V`).
template <class C> struct Room {
    Setting_Playarea** panelGlobal;
    std::array<Item, C::N> items;
    std::array<Category<C>, C::N> categories;
};

/// The room of each level (defined with the data in DecorationRoom.cpp).
template <class C> const Room<C>& room();
template <> const Room<RoomDecoration>& room<RoomDecoration>();
template <> const Room<BathRoomDecoration>& room<BathRoomDecoration>();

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

/// The play over a room class `C` with the decoration fields; `C` names `Play<C>` a friend.
template <class C> struct Play {
    static const Room<C>& R() { return room<C>(); }

    static bool init(C& c) {
        if (!c.eng::Layer::init()) {
            return false;
        }
        c.setAnchorPoint({0.5f, 1.0f});
        Setting_Playarea* panel = Setting_Playarea::create();
        *R().panelGlobal = panel;
        if (panel) {
            panel->setPosition(0, scaffold::sy() * kPanelY);
            c.addChild(panel, kPanelZ);
            c.pinToEdge(panel, ScreenLayer::Edge::Left);
        }
        c.touch_log_no = 1;
        c.setKeypadEnabled(false);
        c.setTouchEnabled(true);
        c.Create_world(1.0f);
        c.Create_BTN(1.0f);
        c.scheduleOnce(&C::set_keypad_enable, kKeypadAgainAfter);
        c.instantViewScale();
        c.listenTouches(&c);
        c.setKeypadEnabled(true);
        c.setKeyboardEnabled(true);
        scaffold::setInput(true);
        c.startViewScale();
        return true;
    }

    static void Create_world(C& c) {
        for (const Item& it : R().items) {
            eng::Sprite* s = picture(it.defaultPicture, "item", it.k);
            c.item_sprite[it.k] = s;
            if (!s) {
                continue;
            }
            s->setScale(widened(scaffold::sx(), it.factor), widened(scaffold::sy(), it.factor));
            s->setPosition(scaffold::designPoint(it.x, it.y));
            c.addChild(s, it.z);
        }
    }

    static void Create_BTN(C& c) {
        for (int k = 0; k < C::N; ++k) {
            const Category<C>& cat = R().categories[static_cast<std::size_t>(k)];
            eng::Sprite* b = picture(cat.buttonPicture, "button", k);
            c.item_btn[k] = b;
            if (!b) {
                continue;
            }
            b->setScale(scaffold::sx(), scaffold::sy());
            b->setPosition(scaffold::designPoint(cat.x, cat.y));
            c.addChild(b, kButtonZ);
        }
    }

    static bool touchBegan(C& c, eng::Touch* touch) {
        const eng::Vec2 p = c.touchInLayer(touch);
        // A room with a button missing takes no taps (both rooms: level 4 would crash otherwise).
        for (const eng::Sprite* b : c.item_btn) {
            if (!b) {
                return true;
            }
        }
        for (int k = 0; k < C::N; ++k) {
            if (c.item_btn[k]->boundingBox().containsPoint(p)) {
                (c.*R().categories[static_cast<std::size_t>(k)].handler)(1.0f);
                break;
            }
        }
        return true;
    }

    /// What every tap handler does, with its own k.
    static void tap(C& c, int k) {
        const Category<C>& cat = R().categories[static_cast<std::size_t>(k)];
        c.variant_no[k] += 1;
        if (c.variant_no[k] == C::wrap_value) {
            c.variant_no[k] = 1;
            if (cat.adWhenWraps) {
                AdmobHelper::AppLovin_FullAd();
            }
        }
        char name[96];
        variantName(name, cat.variantFormat, c.variant_no[k]);
        eng::Sprite* item = c.item_sprite[k];
        eng::Vec2 at;
        if (item) {
            showVariant(item, name, k);
            at = item->position();
        } else {
            at = itemPoint(k); // left out: the sparkle still shows where it would stand
        }
        c.particle_x = at.x;
        c.particle_y = at.y;
        c.partice(1.0f);
        if (eng::Sprite* b = c.item_btn[k]) {
            turn(b);
        }
        if (cat.gatesInput) {
            c.inputOffFor(kInputPause, &C::set_TouchEnable);
        }
    }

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

    static void partice(C& c) {
        eng::AudioEngine::instance().stopAllEffects();
        scaffold::playEffect(kGlitter);
        c.tap_particle = eng::ParticleSystem::create(kSparkle);
        if (c.tap_particle) {
            c.tap_particle->setScale(scaffold::sx(), scaffold::sy());
            c.tap_particle->setPosition(c.particle_x, c.particle_y);
            c.addChild(c.tap_particle, kEffectZ);
        }
        scaffold::playEffect(praiseSound(drawPraise()));
    }

    static void touchEnded(C& c, eng::Touch* touch) {
        const eng::Vec2 p = c.touchInLayer(touch);
        eng::log::write("image_cloths_inmachine[%d]->setPosition(Vec2(%2.0f,%2.0f));", c.touch_log_no, p.x,
                        p.y);
        c.touch_log_no += 1;
    }

    template <class Back> static void keyReleased(eng::KeyCode key) {
        if (!scaffold::isBack(key)) {
            return;
        }
        C::logBack();
        scaffold::replaceFade<Back>(0.3f);
    }
};

} // namespace decoration
