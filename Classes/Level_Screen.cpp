// Level_Screen: layout from the level rows, the unlock poll, the thumbnail hit test, the celebration and the
// dispatch.
#include "Level_Screen.hpp"

#include "Catalogue.hpp"
#include "Rate_Us_Popup_screen.hpp"

#include "core/Random.hpp"
#include "events/Event.hpp"
#include "particles/ParticleSystem.hpp"
#include "scene/Sprite.hpp"
#include "storage/SettingsStore.hpp"
#include "ui/Menu.hpp"
#include "ui/MenuItem.hpp"

namespace {

/// The celebration effect for n = 1 to 5.
constexpr const char* kBurst[6] = {
    "", "yanhua.plist", "dress.plist", "ExplodingRing.plist", "ExplodingRing.plist", "Tool_Completion.plist"};

// One value for both places the unlock is kept: the stored "chack_lock_level" setting and the
// run-time global get_rateus_item.
constexpr int kRated = 2;

/// The row behind the padlock (null: none).
const catalogue::Level* lockedLevel() {
    for (const catalogue::Level& row : catalogue::levels()) {
        // The first flagged row wins, so one padlock is drawn at most; the tap gate in
        // onTouchBegan checks the flag of each row for itself.
        if (row.lockedUntilRated) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

// Only a failing base init makes this return false. A picture that cannot be loaded leaves its
// member null and the rest of the screen is still built, so later code has to test these pointers
// before using them.
bool Level_Screen::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 1.0f});
    touch_log_no = 1;
    AdmobHelper::showAdFullScreen();
    const float sx = scaffold::sx();
    const float sy = scaffold::sy();

    level_bg = eng::Sprite::create("Zenthor_Level_bg.png");
    if (level_bg) {
        level_bg->setPosition(scaffold::designPoint(512.0f, 384.0f));
        level_bg->setScale(sx, sy);
        addChild(level_bg, 0);
    }
    level_character = eng::Sprite::create("Level_character.png");
    if (level_character) {
        level_character->setPosition(scaffold::designPoint(198.0f, 366.0f));
        level_character->setScale(sx, sy);
        addChild(level_character, 0);
    }

    auto& store = eng::SettingsStore::instance();
    // Indexed by level number, hence one slot more than the highest number. Slots without a row or
    // a loadable picture stay null, and the hit test skips them.
    image_level.assign(static_cast<std::size_t>(catalogue::lastLevel()) + 1, nullptr);
    for (const catalogue::Level& row : catalogue::levels()) {
        eng::Sprite*& thumb = image_level[static_cast<std::size_t>(row.number)];
        thumb = eng::Sprite::create(row.thumbnail);
        if (thumb) {
            thumb->setScale(0.8f * sx, 0.8f * sy);
            addChild(thumb, 100);
            // Full opacity is part of the tap rule: onTouchBegan ignores a thumbnail whose opacity
            // is anything but 255.
            thumb->setOpacity(255);
            thumb->setPosition(scaffold::designPoint(row.mapPoint.x, row.mapPoint.y));
        }
        // The stored "level_open" only decides what is logged here; whether a level can be entered
        // is settled in onTouchBegan.
        if (row.number <= store.getInteger("level_open")) {
            eng::log::write("level_open %d", row.number);
        }
    }

    home_item = eng::MenuItemImage::create("Setting_Home.png", "Setting_Home.png",
                                           [this](eng::Ref* r) { home_clicked(r); });
    if (home_item) {
        home_item->setScale(scaffold::uniform());
        home_menu = eng::Menu::createWithItem(home_item);
        home_menu->setPosition(sx * 100.303284f - static_cast<float>(i5_height), sy * 687.69812f);
        addChild(home_menu, 500);
        pinToEdge(home_menu, Edge::TopLeft);
    }

    const catalogue::Level* locked = lockedLevel();
    level_lock = locked ? eng::Sprite::create("Level_lock.png") : nullptr;
    if (level_lock) {
        const eng::Sprite* thumb = image_level[static_cast<std::size_t>(locked->number)];
        // Without its thumbnail the padlock goes to the row's map point, the same place the
        // thumbnail would have had.
        level_lock->setPosition(thumb ? thumb->position()
                                      : scaffold::designPoint(locked->mapPoint.x, locked->mapPoint.y));
        level_lock->setScale(sx, sy);
        addChild(level_lock, 100);
    }

    // Polled rather than read once, so an unlock stored while this screen is showing takes effect
    // without entering it again.
    schedule(&Level_Screen::lockopen, 0);
    listenTouches(this);
    setKeypadEnabled(true);
    setKeyboardEnabled(true);
    startViewScale();
    return true;
}

// Carries the unlock from the settings store to get_rateus_item, the only one of the two that the
// tap handler reads. The global is not persisted, so a new launch relies on this poll to set it
// again from the stored 2.
void Level_Screen::lockopen(float) {
    if (eng::SettingsStore::instance().getInteger("chack_lock_level") != kRated) {
        return;
    }
    eng::log::write("5");
    get_rateus_item = kRated;
    if (level_lock) {
        // Moved away instead of removed, so level_lock still points to a child of this layer.
        level_lock->setPosition(2000.0f, 2000.0f);
    }
    // The change is needed once; left scheduled, the poll would repeat the log line and the move
    // at every tick.
    unschedule(&Level_Screen::lockopen);
}

bool Level_Screen::onTouchBegan(eng::Touch* touch, eng::Event*) {
    // Compared in the layer's own space, where the thumbnails are: right also on a squeezed layer.
    const eng::Vec2 p = touchInLayer(touch);
    for (const catalogue::Level& row : catalogue::levels()) {
        eng::Sprite* thumb = image_level[static_cast<std::size_t>(row.number)];
        if (!thumb || thumb->opacity() != 255 || !thumb->boundingBox().containsPoint(p)) {
            continue;
        }
        selected_level = row.number;
        // A row without the flag opens at once. A flagged one opens the rating popup while
        // get_rateus_item is, say, 0, and its level once lockopen has set it to 2.
        if (!row.lockedUntilRated || get_rateus_item == kRated) {
            // partice takes no position argument, so the burst point must be stored in these
            // fields before the call.
            particle_x = thumb->positionX();
            particle_y = thumb->positionY();
            partice(1.0f);
            GoTo_PlayArea(static_cast<float>(selected_level));
        } else {
            scaffold::playEffect("Tap sound.mp3");
            if (Rate_Us_Popup_screen* popup = Rate_Us_Popup_screen::create()) {
                // Above everything else this screen adds, whose highest z-order is the home menu's
                // 500.
                addChild(popup, 10000);
            }
        }
    }
    return true;
}

void Level_Screen::partice(float) {
    auto& audio = eng::AudioEngine::instance();
    // Has to come before the glitter sound, which it would otherwise cut off.
    audio.stopAllEffects();
    scaffold::playEffect("spa_glitter.mp3");
    // Gives 1 to 5, so the empty entry 0 of kBurst is never picked. A draw of 7 gives 7 % 5 + 1 =
    // 3, "ExplodingRing.plist", which also stands at 4 and so comes up about twice as often as the
    // others.
    const unsigned n = eng::Random::next() % 5u + 1u;
    level_particle = eng::ParticleSystem::create(kBurst[n]);
    if (level_particle) {
        level_particle->setScale(scaffold::sx(), scaffold::sy());
        level_particle->setPosition(particle_x, particle_y);
        addChild(level_particle, 100);
    }
}

// Each row brings its own scene factory, so a new catalogue row needs no change here. A number
// that matches no row does nothing.
void Level_Screen::GoTo_PlayArea(float level) {
    for (const catalogue::Level& row : catalogue::levels()) {
        // Exact comparison works because the argument is a small whole number converted from int,
        // which a float holds without rounding.
        if (level == static_cast<float>(row.number)) {
            scaffold::replace(row.createScene(), Transition::RadialCW, 1.0f);
            return;
        }
    }
}

void Level_Screen::home_clicked(eng::Ref*) {
    scaffold::playEffect("Tap sound.mp3");
    scaffold::go(Screen::MainScreen, Transition::RadialCW, 1.0f);
}

void Level_Screen::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (!scaffold::isBack(key)) {
        return;
    }
    logBack();
    scaffold::go(Screen::MainScreen, Transition::Fade, 0.3f);
}

void Level_Screen::onTouchesMoved(eng::Touch*, eng::Event*) {}

void Level_Screen::onTouchesEnded(eng::Touch* touch, eng::Event*) {
    // The index printed is a running count of touches starting at 1, not a level number. The point
    // is the touch's own location, not the layer-space one the hit test uses, so the two can
    // differ when the layer is scaled.
    eng::log::write("image_level[%d]->setPosition(Vec2(POSX*%2f,%2f));", touch_log_no, touch->location().x,
                    touch->location().y);
    ++touch_log_no;
}
