// The play of the two cleaning levels, written once: scene building, trash, tool, dirt, praise and
// completion, over each level's table of differences and its own fields.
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
#include <cstdint>
#include <cstdio>

namespace cleaning {

/// A trash piece's home: (sx x, sy y - offset); level 1 has no offsets.
struct TrashHome {
    float x;
    float y;
    float offset;
};

struct Point {
    float x;
    float y;
};

inline constexpr int kMaxTrash = 8;
inline constexpr int kMaxDirt = 3;

/// How the two levels differ.
struct Table {
    const char* roomPicture;
    Setting_Playarea** panelGlobal; // where the level keeps its settings panel
    int trashCount;                 // N
    const char* trashFormat;        // picture of piece i
    bool trashPulse;
    int dirtCount; // D
    bool markers;  // a `dust_hint` over each spot and a `dust_dirty` flag per spot (level 1)
    std::array<const char*, kMaxDirt> dirtPictures;
    const char* toolPicture;
    int handZ;
    std::array<TrashHome, kMaxTrash> trashHomes;
    std::array<Point, kMaxDirt> dirtPoints;
};

// --- constants of the play
inline constexpr std::uint8_t kToolAsleep = 150;
inline constexpr std::uint8_t kToolAwake = 255;
inline constexpr int kPickUpWipe = 3;     // off spot 1 at each pick-up of the tool
inline constexpr int kMoveWipe = 5;       // off a spot per move of the probe over it
inline constexpr int kCleanAt = 10;       // at or below: the spot is clean (set to 0)
inline constexpr float kLidOpen = -60.0f; // degrees
inline constexpr float kProbeBelow = 100.0f;
inline constexpr float kInputPause = 1.0f;
inline constexpr float kPraiseAfterDrop = 1.0f;
inline constexpr float kPraiseAfterSpot = 0.5f;
inline constexpr float kPraiseAfterCompletion = 1.0f;
inline constexpr int kBinned = 100; // tag of a binned piece, `selected_trash` after a drop or release
inline constexpr int kOnFloor = 1;
inline constexpr int kTrashZ = 1000;
inline constexpr int kBinnedZ = 1;
inline constexpr int kDustbinZ = 10;
inline constexpr int kToolZ = 50;
inline constexpr int kToolHeldZ = 5000;
inline constexpr int kPanelZ = 9000;
inline constexpr Point kToolHome{1005.189941f, 400.655457f};
inline constexpr Point kMarkerAway{12000.0f, 12000.0f}; // not scaled
inline constexpr float kDustbinSlide = 250.0f;
inline constexpr int kPraiseKinds = 5;

/// Particle file and praise sound for n = 1 to 5.
[[nodiscard]] const char* praiseParticle(int n);
[[nodiscard]] const char* praiseSound(int n);
/// n = (32-bit random mod 5) + 1 from the game's seedable source.
[[nodiscard]] int drawPraise();
/// "level_open" 6 becomes 7 (flushed, read back, logged); any other value is left alone.
void applyLevelOpenRule();
/// A sprite of the level's pictures, or null with the loader's log line (the level plays on).
[[nodiscard]] eng::Sprite* picture(const char* file);

/// The play, over a level class `C` with the fields of a cleaning level and a static `table`.
/// `C` names `Play<C>` a friend for the scaffold's protected helpers.
template <class C> struct Play {
    static constexpr const Table& T = C::table;
    static_assert(T.trashCount >= 1 && T.trashCount <= kMaxTrash);
    static_assert(T.dirtCount >= 1 && T.dirtCount <= kMaxDirt);
    static_assert(!T.markers || T.dirtCount == 3, "the markers go with the three spots of level 1");

    [[nodiscard]] static eng::Vec2 dp(float x, float y) { return scaffold::designPoint(x, y); }
    [[nodiscard]] static eng::Vec2 trashHome(int i) {
        const TrashHome& h = T.trashHomes[static_cast<std::size_t>(i - 1)];
        return {scaffold::sx() * h.x, scaffold::sy() * h.y - h.offset};
    }
    static void windowScale(eng::Node* n) { n->setScale(scaffold::sx(), scaffold::sy()); }
    static eng::ActionInterval* pulse(float low, float seconds) {
        const float m = scaffold::uniform();
        return eng::Sequence::create(
            {eng::ScaleTo::create(seconds, low * m), eng::ScaleTo::create(seconds, m)});
    }

    // --- building

    static bool init(C& c) {
        if (!c.eng::Layer::init()) {
            return false;
        }
        c.setAnchorPoint({0.5f, 1.0f});
        c.touch_log_no = 1;
        c.trash_collected = 0;
        if constexpr (T.markers) {
            for (bool& d : c.dust_dirty) {
                d = true;
            }
        }
        setting_panel_open_mode = 3;
        Setting_Playarea* panel = Setting_Playarea::create();
        *T.panelGlobal = panel;
        if (panel) {
            panel->setPosition(dp(0, 600));
            panel->is_open = false;
            c.addChild(panel, kPanelZ);
            c.pinToEdge(panel, ScreenLayer::Edge::Left);
        }
        c.room_bg = picture(T.roomPicture);
        if (c.room_bg) {
            c.room_bg->setPosition(dp(512, 384));
            windowScale(c.room_bg);
            c.addChild(c.room_bg, 0);
        }
        c.world_Design(1.0f);
        c.tool_create(1.0f);
        c.listenTouches(&c);
        c.setKeypadEnabled(true);
        c.setKeyboardEnabled(true);
        c.startViewScale();
        return true;
    }

    static eng::Sprite* add(C& c, const char* file, eng::Vec2 at, int z) {
        eng::Sprite* s = picture(file);
        if (s) {
            s->setPosition(at);
            windowScale(s);
            c.addChild(s, z);
        }
        return s;
    }

    static void world_Design(C& c) {
        const float sx = scaffold::sx();
        c.hint_hand = add(c, "Indication_Hand.png", {sx * 320.316589f, 272.184265f}, T.handZ);
        if (c.hint_hand) {
            c.hint_hand->setRotation(245);
            // The hand's y coordinates are fixed, its x follows the window.
            const eng::Vec2 near_bin{sx * 172.559647f, 279.008514f};
            const eng::Vec2 floor{sx * 350.316589f, 272.184265f};
            c.hint_hand->runAction(eng::RepeatForever::create(eng::Sequence::create(
                {eng::MoveTo::create(1.0f, near_bin), eng::MoveTo::create(0.0f, floor),
                 eng::MoveTo::create(1.0f, near_bin), eng::MoveTo::create(0.0f, floor)})));
        }
        c.dustbin_back = add(c, "Cleaning_view_Dustbin_Back.png", dp(114.654915f, 130.253235f), kDustbinZ);
        c.dustbin_front = add(c, "Cleaning_view_Dustbin.png", dp(114.654915f, 130.253235f), kDustbinZ);
        c.dustbin_cap = add(c, "Cleaning_view_Dusbin-Cap.png", dp(60.743607f, 184.164551f), kDustbinZ);
        if (c.dustbin_cap) {
            c.dustbin_cap->setAnchorPoint({0.1f, 0.85f}); // the lid's hinge
        }
        c.dustbin_mouth = add(c, "Cleaning_view_Trash 3.png", dp(142.608932f, 192.151398f), kDustbinZ);
        if (c.dustbin_mouth) {
            c.dustbin_mouth->setVisible(false);
        } else {
            eng::log::write("cleaning: no drop zone, the trash cannot be binned");
        }
        char name[64];
        for (int i = 1; i <= T.trashCount; ++i) {
            std::snprintf(name, sizeof name, T.trashFormat, i);
            eng::Sprite* s = add(c, name, trashHome(i), kTrashZ);
            c.image_garbauge[i] = s;
            if (!s) {
                continue;
            }
            s->setTag(kOnFloor);
            if constexpr (T.trashPulse) {
                s->runAction(eng::RepeatForever::create(pulse(0.7f, 1.0f)));
            }
        }
        for (int k = 0; k < T.dirtCount; ++k) {
            const Point at = T.dirtPoints[static_cast<std::size_t>(k)];
            c.dust_spot[k] = add(c, T.dirtPictures[static_cast<std::size_t>(k)], dp(at.x, at.y), kDustbinZ);
            if constexpr (T.markers) {
                // A spot that is not there has nothing to clean.
                if (!c.dust_spot[k]) {
                    c.dust_dirty[k] = false;
                }
                c.dust_hint[k] = add(c, "Surgery_hint.png", dp(at.x, at.y), kDustbinZ);
                if (c.dust_hint[k]) {
                    c.dust_hint[k]->setVisible(false);
                    c.dust_hint[k]->runAction(eng::RepeatForever::create(pulse(0.6f, 0.5f)));
                }
            } else if (!c.dust_spot[k]) {
                eng::log::write("cleaning: no dirt spot, the room cannot be finished");
            }
        }
        c.clean_tool = add(c, T.toolPicture, dp(kToolHome.x, kToolHome.y), kToolZ);
        if (c.clean_tool) {
            c.clean_tool->setAnchorPoint({0.9f, 0.9f}); // the end the player holds
            c.clean_tool->setOpacity(kToolAsleep);
        } else {
            eng::log::write("cleaning: no cleaning tool, the dirt cannot be wiped");
        }
    }

    static void tool_create(C& c) {
        c.touch_probe = picture("Care_View_Snot.png");
        if (!c.touch_probe) {
            eng::log::write("cleaning: no touch probe, nothing can be binned or wiped");
            return;
        }
        const float sx = scaffold::sx();
        const float sy = scaffold::sy();
        c.touch_probe->setPosition(sx * 927000.0f, sy * sy * 426.0f);
        c.touch_probe->setVisible(false);
        c.touch_probe->setScale(3 * sx, 3 * sy); // the finger's hit area: three times the picture
        c.addChild(c.touch_probe, kTrashZ);
    }

    // --- touches (p: the touch in the layer's own space)

    static void placeProbeUnderTool(C& c, eng::Vec2 p) {
        if (c.touch_probe) {
            c.touch_probe->setPosition(p.x, p.y - kProbeBelow * scaffold::sy());
        }
    }
    static void openLid(C& c) {
        if (c.dustbin_cap) {
            c.dustbin_cap->stopAllActions();
            c.dustbin_cap->setRotation(kLidOpen);
        }
    }
    static bool probeMeets(C& c, const eng::Sprite* s) {
        return c.touch_probe && s && c.touch_probe->boundingBox().intersectsRect(s->boundingBox());
    }
    /// Opacity `by` lower; at or below the clean mark the spot is set to 0. True when it was clean.
    static bool wipe(eng::Sprite* spot, int by) {
        if (spot->opacity() <= kCleanAt) {
            spot->setOpacity(0);
            return true;
        }
        spot->setOpacity(static_cast<std::uint8_t>(spot->opacity() - by));
        return false;
    }

    static bool touchBegan(C& c, eng::Touch* touch) {
        const eng::Vec2 p = c.touchInLayer(touch);
        for (int i = 1; i <= T.trashCount; ++i) {
            eng::Sprite* s = c.image_garbauge[i];
            if (s && s->tag() == kOnFloor && s->boundingBox().containsPoint(p)) {
                s->setPosition(p);
                if constexpr (T.trashPulse) {
                    s->stopAllActions(); // keeps the size it had at this instant
                }
                c.selected_trash = i;
                openLid(c);
                break;
            }
        }
        eng::Sprite* tool = c.clean_tool;
        if (tool && tool->opacity() == kToolAwake && tool->boundingBox().containsPoint(p)) {
            tool->stopAllActions();
            tool->setPosition(p);
            placeProbeUnderTool(c, p);
            c.tool_held = true;
            if (c.dust_spot[0]) {
                wipe(c.dust_spot[0], kPickUpWipe);
            }
        }
        return true;
    }

    static void carryTool(C& c, eng::Vec2 p) {
        c.clean_tool->setLocalZOrder(kToolHeldZ);
        c.clean_tool->setPosition(p);
        placeProbeUnderTool(c, p);
    }

    static void praiseAt(C& c, eng::Vec2 at, float after) {
        c.particle_x = at.x;
        c.particle_y = at.y;
        // A praise still waiting keeps its delay: the engine ignores the new request.
        c.scheduleOnce(&C::partice, after);
    }

    static void rubMarkers(C& c) {
        if constexpr (T.markers) {
            for (eng::Sprite* h : c.dust_hint) {
                if (h) {
                    h->setVisible(true);
                }
            }
            for (int k = 0; k < T.dirtCount; ++k) {
                eng::Sprite* spot = c.dust_spot[k];
                if (!c.dust_dirty[k] || !probeMeets(c, spot)) {
                    continue;
                }
                if (c.dust_hint[k]) {
                    c.dust_hint[k]->setPosition(kMarkerAway.x, kMarkerAway.y);
                }
                if (wipe(spot, kMoveWipe)) {
                    c.dust_dirty[k] = false;
                    praiseAt(c, spot->position(), kPraiseAfterSpot);
                } else if (c.dust_hint[k]) {
                    c.dust_hint[k]->setVisible(false);
                }
            }
            for (bool d : c.dust_dirty) {
                if (d) {
                    return;
                }
            }
            praiseAt(c,
                     c.dust_spot[0] ? c.dust_spot[0]->position() : dp(T.dirtPoints[0].x, T.dirtPoints[0].y),
                     kPraiseAfterCompletion);
            complete(c);
        } else {
            eng::Sprite* spot = c.dust_spot[0];
            if (!probeMeets(c, spot)) {
                return;
            }
            if (spot->opacity() <= kCleanAt) {
                spot->setOpacity(0);
                praiseAt(c, spot->position(), kPraiseAfterCompletion);
                complete(c);
            } else {
                spot->setOpacity(static_cast<std::uint8_t>(spot->opacity() - kMoveWipe));
            }
        }
    }

    static void complete(C& c) {
        if (eng::ParticleSystem* fx = eng::ParticleSystem::create("Orlix_bg.plist")) {
            windowScale(fx);
            fx->setPosition(dp(512, 384));
            c.addChild(fx, 0);
        }
        c.inputOffFor(kInputPause, &C::set_touch_enable);
        if (c.clean_tool) {
            c.clean_tool->setOpacity(kToolAsleep);
            c.clean_tool->setPosition(dp(kToolHome.x, kToolHome.y));
        }
        Setting_Playarea* panel = *T.panelGlobal;
        if (panel && !panel->is_open && panel->panel_item[1]) {
            panel->panel_clicked(panel->panel_item[1]);
        }
        applyLevelOpenRule();
    }

    /// N, less the pieces whose picture could not be loaded (they are left out of the play).
    [[nodiscard]] static int piecesPresent(const C& c) {
        int n = 0;
        for (int i = 1; i <= T.trashCount; ++i) {
            n += c.image_garbauge[i] ? 1 : 0;
        }
        return n;
    }

    static void bin(C& c, int i) {
        eng::Sprite* piece = c.image_garbauge[i];
        if (c.hint_hand) {
            c.hint_hand->setVisible(false);
        }
        piece->setLocalZOrder(kBinnedZ);
        piece->runAction(eng::Sequence::create({eng::MoveTo::create(0.5f, dp(115, 250)),
                                                eng::Spawn::create({eng::MoveTo::create(0.5f, dp(120, 150)),
                                                                    eng::ScaleTo::create(0.8f, 0.0f)})}));
        if (c.dustbin_cap) {
            c.dustbin_cap->runAction(
                eng::Sequence::create({eng::DelayTime::create(1.5f), eng::RotateTo::create(0.5f, 0.0f)}));
        }
        piece->setTag(kBinned);
        c.selected_trash = kBinned;
        c.inputOffFor(kInputPause, &C::set_touch_enable);
        praiseAt(c, c.dustbin_front ? c.dustbin_front->position() : dp(114.654915f, 130.253235f),
                 kPraiseAfterDrop);
        c.trash_collected += 1;
        if (c.trash_collected == piecesPresent(c)) {
            c.tool_effect(c.clean_tool);
            for (eng::Sprite* part : {c.dustbin_back, c.dustbin_front, c.dustbin_cap}) {
                if (part) {
                    part->runAction(eng::Sequence::create(
                        {eng::DelayTime::create(1.5f),
                         eng::MoveBy::create(1.0f, {-kDustbinSlide * scaffold::sx(), 0.0f})}));
                }
            }
        }
    }

    static void touchMoved(C& c, eng::Touch* touch) {
        const eng::Vec2 p = c.touchInLayer(touch);
        // Part A: the tool.
        if (c.tool_held && c.clean_tool) {
            carryTool(c, p);
            rubMarkers(c);
        }
        // Part B: the piece carried.
        const int i = c.selected_trash;
        if (i < 1 || i > T.trashCount) {
            return;
        }
        eng::Sprite* piece = c.image_garbauge[i];
        if (!piece || piece->tag() != kOnFloor) {
            return;
        }
        piece->setPosition(p);
        if (c.touch_probe) {
            c.touch_probe->setPosition(p);
        }
        openLid(c);
        if (probeMeets(c, c.dustbin_mouth)) {
            bin(c, i);
        }
    }

    static void touchEnded(C& c, eng::Touch* touch) {
        if (c.selected_trash >= 1 && c.selected_trash <= T.trashCount) {
            if (c.dustbin_cap) {
                c.dustbin_cap->runAction(
                    eng::Sequence::create({eng::DelayTime::create(0.0f), eng::RotateTo::create(0.5f, 0.0f)}));
            }
            c.selected_trash = kBinned;
            // Every piece goes home, the binned ones too (they stay at scale 0).
            for (int k = 1; k <= T.trashCount; ++k) {
                if (c.image_garbauge[k]) {
                    c.image_garbauge[k]->setPosition(trashHome(k));
                }
            }
        }
        if (c.tool_held) {
            c.tool_held = false;
            if (c.clean_tool) {
                c.clean_tool->setPosition(dp(kToolHome.x, kToolHome.y));
            }
        }
        const eng::Vec2 at = touch->location();
        eng::log::write("image_garbauge[%d]->setPosition(Vec2(POSX*%2f,%2f));", c.touch_log_no, at.x, at.y);
        c.touch_log_no += 1;
    }

    // --- the rest

    static void tool_effect(eng::Sprite* tool) {
        if (!tool) {
            return;
        }
        tool->setOpacity(kToolAwake);
        tool->runAction(eng::RepeatForever::create(pulse(0.8f, 0.5f)));
    }

    static void partice(C& c) {
        eng::AudioEngine::instance().stopAllEffects();
        scaffold::playEffect("spa_glitter.mp3");
        const int n = drawPraise();
        c.cleaning_particle = eng::ParticleSystem::create(praiseParticle(n));
        scaffold::playEffect(praiseSound(n));
        if (c.cleaning_particle) {
            windowScale(c.cleaning_particle);
            c.cleaning_particle->setPosition(c.particle_x, c.particle_y);
            c.addChild(c.cleaning_particle, 100);
        }
    }

    template <class Back> static void keyReleased(eng::KeyCode key) {
        if (!scaffold::isBack(key)) {
            return;
        }
        C::logBack();
        scaffold::replaceFade<Back>(0.3f);
    }
};

} // namespace cleaning
