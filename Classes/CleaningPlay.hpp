// The base of the two cleaning levels: their fields and their play (scene building, trash, tool, dirt,
// praise and completion), written once over each level's table of differences.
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
#include <type_traits>

namespace cleaning {

/// A trash piece's home: (sx x, sy (y - offset)); level 1 has no offsets.
struct TrashHome {
    float x;
    float y;
    float offset = 0; // design units, scaled with y
};

struct Point {
    float x;
    float y;
};

inline constexpr int kMaxTrash = 8;
inline constexpr int kMaxDirt = 3;

/// How the two levels differ, each list next to its count.
struct Table {
    const char* roomPicture;
    Setting_Playarea** panelGlobal; // where the level keeps its settings panel
    int trashCount;                 // N
    std::array<TrashHome, kMaxTrash> trashHomes;
    const char* trashFormat; // picture of piece i
    bool trashPulse;
    int dirtCount; // D
    std::array<Point, kMaxDirt> dirtPoints;
    std::array<const char*, kMaxDirt> dirtPictures;
    bool markers; // a `dust_hint` over each spot and a `dust_dirty` flag per spot (level 1)
    const char* toolPicture;
    int handZ;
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
inline constexpr int kPraiseZ = 100;
inline constexpr Point kToolHome{1005.189941f, 400.655457f};
inline constexpr Point kCentre{512.0f, 384.0f}; // of the 1024 x 768 frame: room and celebration
inline constexpr Point kPanelAt{0.0f, 600.0f};
inline constexpr Point kDustbin{114.654915f, 130.253235f}; // back and front; the drop praise's fallback
inline constexpr Point kLid{60.743607f, 184.164551f};
inline constexpr Point kMouth{142.608932f, 192.151398f}; // the hidden drop zone
// A binned piece drops in over the rim, then shrinks into the bin.
inline constexpr Point kOverRim{115.0f, 250.0f};
inline constexpr Point kIntoBin{120.0f, 150.0f};
// The hint hand's points; a mend: its y follows the window (factor sy) as its x does, so on the small
// classes it slides over the floor rather than past the cupboard.
inline constexpr Point kHandStart{320.316589f, 272.184265f};
inline constexpr Point kHandNearBin{172.559647f, 279.008514f};
inline constexpr Point kHandFloor{350.316589f, 272.184265f};
inline constexpr float kHandRotation = 245.0f; // degrees
// Far right of every window until the first touch (its y is scaled by sy twice: out of sight either way).
inline constexpr Point kProbeParked{927000.0f, 426.0f};
inline constexpr float kProbeHitScale = 3.0f;           // the finger's hit area: three times the picture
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

/// A dirt marker over each spot and a flag per spot (the level 1 table's `markers`).
struct Markers {
    eng::Sprite* dust_hint[kMaxDirt] = {};
    bool dust_dirty[kMaxDirt] = {};
};
struct NoMarkers {};

/// The base of a cleaning level class `C` with the table `T`: the given fields and the whole play.
template <class C, const Table& T>
class Level : public ScreenLayer, public std::conditional_t<T.markers, Markers, NoMarkers> {
public:
    static_assert(T.trashCount >= 1 && T.trashCount <= kMaxTrash);
    static_assert(T.dirtCount >= 1 && T.dirtCount <= kMaxDirt);
    // init raises every flag in `dust_dirty`, but the rubbing loop clears only the first dirtCount
    // of them. A surplus flag would stay up and the level could never complete.
    static_assert(!T.markers || T.dirtCount == 3, "the markers go with the three spots of level 1");

    using Base = Level;
    static constexpr const Table& table = T;
    static constexpr int N = T.trashCount;
    static constexpr int D = T.dirtCount;

    static C* create() { return scaffold::create<C>(); }
    static eng::Scene* createScene() { return scaffold::createScene<C>(); }

    [[nodiscard]] static eng::Vec2 trashHome(int i) {
        const TrashHome& h = T.trashHomes[static_cast<std::size_t>(i - 1)];
        // A mend: the offset is scaled with y, so on the small classes the pieces stay on the floor.
        return {scaffold::sx() * h.x, scaffold::sy() * (h.y - h.offset)};
    }

    bool init() override {
        if (!eng::Layer::init()) {
            return false;
        }
        setAnchorPoint({0.5f, 1.0f});
        touch_log_no = 1;
        trash_collected = 0;
        if constexpr (T.markers) {
            for (bool& d : this->dust_dirty) {
                d = true;
            }
        }
        setting_panel_open_mode = strip::kOpenRight;
        Setting_Playarea* panel = Setting_Playarea::create();
        *T.panelGlobal = panel;
        if (panel) {
            panel->setPosition(dp(kPanelAt));
            panel->is_open = false;
            addChild(panel, kPanelZ);
            pinToEdge(panel, ScreenLayer::Edge::Left);
        }
        room_bg = picture(T.roomPicture);
        if (room_bg) {
            room_bg->setPosition(dp(kCentre));
            windowScale(room_bg);
            addChild(room_bg, 0);
        }
        world_Design(1.0f);
        tool_create(1.0f);
        listenTouches(this);
        setKeypadEnabled(true);
        setKeyboardEnabled(true);
        startViewScale();
        return true;
    }

    void world_Design(float) {
        hint_hand = add("Indication_Hand.png", dp(kHandStart), T.handZ);
        if (hint_hand) {
            hint_hand->setRotation(kHandRotation);
            const eng::Vec2 near_bin = dp(kHandNearBin);
            const eng::Vec2 floor = dp(kHandFloor);
            hint_hand->runAction(eng::RepeatForever::create(eng::Sequence::create(
                {eng::MoveTo::create(1.0f, near_bin), eng::MoveTo::create(0.0f, floor),
                 eng::MoveTo::create(1.0f, near_bin), eng::MoveTo::create(0.0f, floor)})));
        }
        dustbin_back = add("Cleaning_view_Dustbin_Back.png", dp(kDustbin), kDustbinZ);
        dustbin_front = add("Cleaning_view_Dustbin.png", dp(kDustbin), kDustbinZ);
        dustbin_cap = add("Cleaning_view_Dusbin-Cap.png", dp(kLid), kDustbinZ);
        if (dustbin_cap) {
            dustbin_cap->setAnchorPoint({0.1f, 0.85f}); // the lid's hinge
        }
        dustbin_mouth = add("Cleaning_view_Trash 3.png", dp(kMouth), kDustbinZ);
        if (dustbin_mouth) {
            dustbin_mouth->setVisible(false);
        } else {
            eng::log::write("cleaning: no drop zone, the trash cannot be binned");
        }
        char name[64];
        for (int i = 1; i <= N; ++i) {
            std::snprintf(name, sizeof name, T.trashFormat, i);
            eng::Sprite* s = add(name, trashHome(i), kTrashZ);
            image_garbauge[i] = s;
            if (!s) {
                continue;
            }
            s->setTag(kOnFloor);
            if constexpr (T.trashPulse) {
                s->runAction(eng::RepeatForever::create(pulse(0.7f, 1.0f)));
            }
        }
        for (int k = 0; k < D; ++k) {
            const Point at = T.dirtPoints[static_cast<std::size_t>(k)];
            dust_spot[k] = add(T.dirtPictures[static_cast<std::size_t>(k)], dp(at), kDustbinZ);
            if constexpr (T.markers) {
                // A spot that is not there has nothing to clean.
                if (!dust_spot[k]) {
                    this->dust_dirty[k] = false;
                }
                eng::Sprite*& hint = this->dust_hint[k];
                hint = add("Surgery_hint.png", dp(at), kDustbinZ);
                if (hint) {
                    hint->setVisible(false);
                    hint->runAction(eng::RepeatForever::create(pulse(0.6f, 0.5f)));
                }
            } else if (!dust_spot[k]) {
                eng::log::write("cleaning: no dirt spot, the room cannot be finished");
            }
        }
        clean_tool = add(T.toolPicture, dp(kToolHome), kToolZ);
        if (clean_tool) {
            clean_tool->setAnchorPoint({0.9f, 0.9f}); // the end the player holds
            clean_tool->setOpacity(kToolAsleep);
        } else {
            eng::log::write("cleaning: no cleaning tool, the dirt cannot be wiped");
        }
    }

    void tool_create(float) {
        touch_probe = picture("Care_View_Snot.png");
        if (!touch_probe) {
            eng::log::write("cleaning: no touch probe, nothing can be binned or wiped");
            return;
        }
        const float sx = scaffold::sx();
        const float sy = scaffold::sy();
        touch_probe->setPosition(sx * kProbeParked.x, sy * sy * kProbeParked.y);
        touch_probe->setVisible(false);
        touch_probe->setScale(kProbeHitScale * sx, kProbeHitScale * sy);
        addChild(touch_probe, kTrashZ);
    }

    // --- touches (p: the touch in the layer's own space)

    bool onTouchBegan(eng::Touch* touch, eng::Event*) override {
        const eng::Vec2 p = touchInLayer(touch);
        for (int i = 1; i <= N; ++i) {
            eng::Sprite* s = image_garbauge[i];
            if (s && s->tag() == kOnFloor && s->boundingBox().containsPoint(p)) {
                s->setPosition(p);
                if constexpr (T.trashPulse) {
                    s->stopAllActions(); // keeps the size it had at this instant
                }
                selected_trash = i;
                openLid();
                break;
            }
        }
        eng::Sprite* tool = clean_tool;
        if (tool && tool->opacity() == kToolAwake && tool->boundingBox().containsPoint(p)) {
            tool->stopAllActions();
            tool->setPosition(p);
            placeProbeUnderTool(p);
            tool_held = true;
            if (dust_spot[0]) {
                wipe(dust_spot[0], kPickUpWipe);
            }
        }
        return true;
    }

    void onTouchesMoved(eng::Touch* touch, eng::Event*) {
        const eng::Vec2 p = touchInLayer(touch);
        // Part A: the tool.
        if (tool_held && clean_tool) {
            carryTool(p);
            rubMarkers();
        }
        // Part B: the piece carried.
        const int i = selected_trash;
        if (i < 1 || i > N) {
            return;
        }
        eng::Sprite* piece = image_garbauge[i];
        if (!piece || piece->tag() != kOnFloor) {
            return;
        }
        piece->setPosition(p);
        if (touch_probe) {
            touch_probe->setPosition(p);
        }
        openLid();
        if (probeMeets(dustbin_mouth)) {
            bin(i);
        }
    }

    void onTouchesEnded(eng::Touch* touch, eng::Event*) {
        if (selected_trash >= 1 && selected_trash <= N) {
            if (dustbin_cap) {
                dustbin_cap->runAction(
                    eng::Sequence::create({eng::DelayTime::create(0.0f), eng::RotateTo::create(0.5f, 0.0f)}));
            }
            selected_trash = kBinned;
            // Every piece goes home, the binned ones too (they stay at scale 0).
            for (int k = 1; k <= N; ++k) {
                if (image_garbauge[k]) {
                    image_garbauge[k]->setPosition(trashHome(k));
                }
            }
        }
        if (tool_held) {
            tool_held = false;
            if (clean_tool) {
                clean_tool->setPosition(dp(kToolHome));
            }
        }
        const eng::Vec2 at = touch->location();
        eng::log::write("image_garbauge[%d]->setPosition(Vec2(POSX*%2f,%2f));", touch_log_no, at.x, at.y);
        touch_log_no += 1;
    }

    // --- the rest

    void tool_effect(eng::Sprite* tool) {
        if (!tool) {
            return;
        }
        tool->setOpacity(kToolAwake);
        tool->runAction(eng::RepeatForever::create(pulse(0.8f, 0.5f)));
    }

    void partice(float) {
        eng::AudioEngine::instance().stopAllEffects();
        scaffold::playEffect("spa_glitter.mp3");
        const int n = drawPraise();
        cleaning_particle = eng::ParticleSystem::create(praiseParticle(n));
        scaffold::playEffect(praiseSound(n));
        if (cleaning_particle) {
            windowScale(cleaning_particle);
            cleaning_particle->setPosition(particle_x, particle_y);
            addChild(cleaning_particle, kPraiseZ);
        }
    }

    void set_touch_enable(float) { scaffold::setInput(true); }

    void onKeyReleased(eng::KeyCode key, eng::Event*) override {
        if (!scaffold::isBack(key)) {
            return;
        }
        logBack();
        scaffold::go(Screen::LevelMap, Transition::Fade, 0.3f);
    }

    eng::Sprite* room_bg = nullptr;
    eng::Sprite* dustbin_front = nullptr;
    eng::Sprite* dustbin_back = nullptr;
    eng::Sprite* dustbin_cap = nullptr;
    eng::Sprite* image_garbauge[N + 1] = {}; // 1 to N used
    eng::Sprite* dustbin_mouth = nullptr;
    eng::Sprite* dust_spot[D] = {};
    eng::Sprite* clean_tool = nullptr;
    eng::Sprite* touch_probe = nullptr;
    eng::Sprite* hint_hand = nullptr;
    bool tool_held = false;
    int trash_collected = 0;
    int selected_trash = 0;
    int touch_log_no = 1;
    eng::ParticleSystem* cleaning_particle = nullptr;
    float particle_x = 0;
    float particle_y = 0;

protected:
    Level() : ScreenLayer(rows::kCleaning) {}

private:
    [[nodiscard]] static eng::Vec2 dp(Point p) { return scaffold::designPoint(p.x, p.y); }
    static void windowScale(eng::Node* n) { n->setScale(scaffold::sx(), scaffold::sy()); }
    // Ends at the uniform scale m, so repeating it does not drift. One round lasts twice
    // `seconds`: pulse(0.7, 1.0) shrinks for a second to 70 percent of m and grows back for
    // another.
    static eng::ActionInterval* pulse(float low, float seconds) {
        const float m = scaffold::uniform();
        return eng::Sequence::create(
            {eng::ScaleTo::create(seconds, low * m), eng::ScaleTo::create(seconds, m)});
    }

    eng::Sprite* add(const char* file, eng::Vec2 at, int z) {
        eng::Sprite* s = picture(file);
        if (s) {
            s->setPosition(at);
            windowScale(s);
            addChild(s, z);
        }
        return s;
    }

    void placeProbeUnderTool(eng::Vec2 p) {
        if (touch_probe) {
            touch_probe->setPosition(p.x, p.y - kProbeBelow * scaffold::sy());
        }
    }
    void openLid() {
        if (dustbin_cap) {
            dustbin_cap->stopAllActions();
            dustbin_cap->setRotation(kLidOpen);
        }
    }
    bool probeMeets(const eng::Sprite* s) const {
        return touch_probe && s && touch_probe->boundingBox().intersectsRect(s->boundingBox());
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

    void carryTool(eng::Vec2 p) {
        clean_tool->setLocalZOrder(kToolHeldZ);
        clean_tool->setPosition(p);
        placeProbeUnderTool(p);
    }

    void praiseAt(eng::Vec2 at, float after) {
        particle_x = at.x;
        particle_y = at.y;
        // A praise still waiting keeps its delay: the engine ignores the new request.
        scheduleOnce(&Level::partice, after);
    }

    void rubMarkers() {
        if constexpr (T.markers) {
            for (eng::Sprite* h : this->dust_hint) {
                if (h) {
                    h->setVisible(true);
                }
            }
            for (int k = 0; k < D; ++k) {
                eng::Sprite* spot = dust_spot[k];
                eng::Sprite* hint = this->dust_hint[k];
                if (!this->dust_dirty[k] || !probeMeets(spot)) {
                    continue;
                }
                if (hint) {
                    hint->setPosition(kMarkerAway.x, kMarkerAway.y);
                }
                if (wipe(spot, kMoveWipe)) {
                    this->dust_dirty[k] = false;
                    praiseAt(spot->position(), kPraiseAfterSpot);
                } else if (hint) {
                    hint->setVisible(false);
                }
            }
            for (bool d : this->dust_dirty) {
                if (d) {
                    return;
                }
            }
            praiseAt(dust_spot[0] ? dust_spot[0]->position() : dp(T.dirtPoints[0]), kPraiseAfterCompletion);
            complete();
        } else {
            eng::Sprite* spot = dust_spot[0];
            if (!probeMeets(spot)) {
                return;
            }
            if (spot->opacity() <= kCleanAt) {
                spot->setOpacity(0);
                praiseAt(spot->position(), kPraiseAfterCompletion);
                complete();
            } else {
                spot->setOpacity(static_cast<std::uint8_t>(spot->opacity() - kMoveWipe));
            }
        }
    }

    void complete() {
        if (eng::ParticleSystem* fx = eng::ParticleSystem::create("Orlix_bg.plist")) {
            windowScale(fx);
            fx->setPosition(dp(kCentre));
            addChild(fx, 0);
        }
        inputOffFor(kInputPause, &Level::set_touch_enable);
        if (clean_tool) {
            clean_tool->setOpacity(kToolAsleep);
            clean_tool->setPosition(dp(kToolHome));
        }
        Setting_Playarea* panel = *T.panelGlobal;
        if (panel && !panel->is_open && panel->panel_item[1]) {
            panel->panel_clicked(panel->panel_item[1]);
        }
        applyLevelOpenRule();
    }

    /// N, less the pieces whose picture could not be loaded (they are left out of the play).
    [[nodiscard]] int piecesPresent() const {
        int n = 0;
        for (int i = 1; i <= N; ++i) {
            n += image_garbauge[i] ? 1 : 0;
        }
        return n;
    }

    void bin(int i) {
        eng::Sprite* piece = image_garbauge[i];
        if (hint_hand) {
            hint_hand->setVisible(false);
        }
        piece->setLocalZOrder(kBinnedZ);
        piece->runAction(eng::Sequence::create({eng::MoveTo::create(0.5f, dp(kOverRim)),
                                                eng::Spawn::create({eng::MoveTo::create(0.5f, dp(kIntoBin)),
                                                                    eng::ScaleTo::create(0.8f, 0.0f)})}));
        if (dustbin_cap) {
            dustbin_cap->runAction(
                eng::Sequence::create({eng::DelayTime::create(1.5f), eng::RotateTo::create(0.5f, 0.0f)}));
        }
        piece->setTag(kBinned);
        selected_trash = kBinned;
        inputOffFor(kInputPause, &Level::set_touch_enable);
        praiseAt(dustbin_front ? dustbin_front->position() : dp(kDustbin), kPraiseAfterDrop);
        trash_collected += 1;
        if (trash_collected == piecesPresent()) {
            tool_effect(clean_tool);
            for (eng::Sprite* part : {dustbin_back, dustbin_front, dustbin_cap}) {
                if (part) {
                    part->runAction(eng::Sequence::create(
                        {eng::DelayTime::create(1.5f),
                         eng::MoveBy::create(1.0f, {-kDustbinSlide * scaffold::sx(), 0.0f})}));
                }
            }
        }
    }
};

/// The play of level class `C` (its base).
template <class C> using Play = typename C::Base;

} // namespace cleaning
