// Main_Screen: layout, the 0.5 s unfold, the tap tests and the Back key.
#include "Main_Screen.hpp"

#include "Baby_setting_panel.hpp"
#include "Catalogue.hpp"
#include "LanguageSelection.hpp"

#include "core/Device.hpp"
#include "events/Event.hpp"
#include "scene/Sprite.hpp"
#include "storage/SettingsStore.hpp"
#include "ui/Menu.hpp"
#include "ui/MenuItem.hpp"

#include <string>

namespace {

constexpr const char* kJingle = "Zenthor_Puzzle_Title.mp3";
/// The title of a stored language number, or null when no language has that number.
eng::Sprite* titleSprite(int stored) {
    // The result is also null when the language exists but its picture cannot be loaded, so
    // callers check the sprite, not the number.
    const catalogue::Language* language = catalogue::language(stored);
    return language ? eng::Sprite::create(language->title) : nullptr;
}

bool isLanguage(int stored) {
    return catalogue::language(stored) != nullptr;
}

/// A sprite at a design point, scaled by (sx, sy), or null when the picture is missing.
eng::Sprite* designSprite(const char* file, float x, float y) {
    eng::Sprite* s = eng::Sprite::create(file);
    if (s) {
        s->setPosition(scaffold::designPoint(x, y));
        s->setScale(scaffold::sx(), scaffold::sy());
    }
    return s;
}

// `p` must be in the space of the node's parent, as the bounding box is. A null node is never hit,
// so a button whose picture is missing needs no check by the caller.
bool hit(const eng::Node* n, eng::Vec2 p) {
    return n && n->boundingBox().containsPoint(p);
}

} // namespace

// Builds the screen from back to front, then starts the timers. Each picture is optional: a
// missing one leaves its member null and the rest is still built.
bool Main_Screen::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 1.0f});
    const float s = scaffold::uniform();

    Mainscreen_setting = Baby_setting_panel::create();
    if (Mainscreen_setting) {
        Mainscreen_setting->setPosition(scaffold::designPoint(-30.0f, -20.0f));
        // The panel is added first but gets its own z-order, so the background added next does not
        // decide what covers it.
        addChild(Mainscreen_setting, row().settingsPanelZ);
        pinToEdge(Mainscreen_setting, Edge::Left);
    }

    main_bg = designSprite("Zenthor_Level_bg.png", 512.0f, 384.0f);
    if (main_bg) {
        addChild(main_bg);
    }

    const int stored = eng::SettingsStore::instance().getInteger("set_language");
    // The starting mark for `followStoredLanguage`, which does nothing until the store's count
    // moves away from it.
    m_storeReads = eng::SettingsStore::instance().reads();
    // A number the catalogue does not know falls back to the device's language. `m_shownLanguage`
    // then stays 0, so any valid number read later counts as a change.
    if (isLanguage(stored)) {
        m_shownLanguage = stored;
        IS_LANG_CHANGED(0);
    } else {
        title = titleSprite(catalogue::forDevice(eng::Device::language()).stored);
    }
    // Both branches only create the sprite; placing, scaling and adding it happen here for either.
    if (title) {
        title->setPosition(scaffold::designPoint(349.268951f, 517.780273f));
        title->setScale(scaffold::sx(), scaffold::sy());
        title->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::RotateTo::create(0.5f, -3.0f), eng::RotateTo::create(0.5f, 3.0f)})));
        addChild(title);
    }

    character = designSprite("Level_character.png", 845.0f, 350.0f);
    if (character) {
        addChild(character);
    }
    play_button = eng::Sprite::create("Setting_Play-Button.png");
    if (play_button) {
        play_button->setPosition(scaffold::designPoint(682.720398f, 266.194122f));
        play_button->setScale(s * 1.2f);
        addChild(play_button);
        // Two endless loops set the same scale at once, one lasting 1.3 s and the other 2.0 s, so
        // the pulse is uneven and they fall back into step only every 26 s.
        play_button->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::ScaleTo::create(0.8f, s * 0.85f), eng::ScaleTo::create(0.5f, s)})));
        play_button->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::ScaleTo::create(1.0f, s * 0.97f), eng::ScaleTo::create(1.0f, s)})));
    }
    video_button = eng::Sprite::create("Setting_Video-Ads.png");
    if (video_button) {
        const eng::Vec2 p = scaffold::designPoint(950.0f, 200.0f);
        // `i5_height` is added after the design point is converted, so it counts in window units.
        // It moves this button right and the language button left by the same amount.
        video_button->setPosition(p.x + static_cast<float>(i5_height), p.y);
        video_button->setScale(s);
        addChild(video_button, 100);
    }

    scheduleOnce(&Main_Screen::view_complete_SettingOPEN, 0.5);

    // The callback holds `this`, so the button must not outlive the layer. It sits in its own
    // menu, which is why `onTouchBegan` does not test for it.
    lang_button = eng::MenuItemImage::create("Multi_Button.png", "Multi_Button.png",
                                             [this](eng::Ref* r) { MultiLang_clicked(r); });
    if (lang_button) {
        lang_button->setScale(s);
        lang_menu = eng::Menu::createWithItem(lang_button);
        const eng::Vec2 p = scaffold::designPoint(80.303284f, 195.310699f);
        lang_menu->setPosition(p.x - static_cast<float>(i5_height), p.y);
        addChild(lang_menu, 500);
    }

    listenTouches(this);
    // An interval of 0 means every frame.
    schedule(&Main_Screen::followStoredLanguage, 0);
    scheduleOnce(&Main_Screen::set_keypad_enable, 1.0);
    startViewScale();
    return true;
}

void Main_Screen::IS_LANG_CHANGED(float) {
    eng::log::write("lockopen");
    eng::log::write("ID%d", LanguageID);
    title = titleSprite(eng::SettingsStore::instance().getInteger("set_language"));
}

void Main_Screen::followStoredLanguage(float) {
    eng::SettingsStore& store = eng::SettingsStore::instance();
    if (store.reads() == m_storeReads) {
        return; // a pick in this game's popup rebuilds the screen itself
    }
    // Noted before the value is judged, so a number that is turned down is not looked at again
    // each frame, only after the next read.
    m_storeReads = store.reads();
    const int stored = store.getInteger("set_language");
    if (stored == m_shownLanguage || !isLanguage(stored)) {
        return;
    }
    // Stopped before the scene change is asked for, or the following frames could ask for it
    // again.
    unschedule(&Main_Screen::followStoredLanguage);
    eng::log::write("settings: another game chose language %d", stored);
    // `LanguageID` counts from 0 and the stored number from 1: a stored 3 gives 2.
    LanguageID = stored - 1;
    scaffold::go(Screen::MainScreen);
}

void Main_Screen::MultiLang_clicked(eng::Ref*) {
    scaffold::playEffect("Tap sound.mp3");
    // If the popup cannot be made, the tap only sounds. Its z-order of 5000 puts it above the
    // video button at 100 and the language menu at 500.
    if (LanguageSelection* popup = LanguageSelection::create()) {
        addChild(popup, 5000);
    }
}

// A relative full turn, so it adds no lasting tilt to the title.
void Main_Screen::spinTitle() {
    if (title) {
        title->runAction(eng::RotateBy::create(1.0f, 360.0f));
    }
}

void Main_Screen::view_complete_SettingOPEN(float) {
    scaffold::playEffect(kJingle);
    inputOffFor(1.5f, &Main_Screen::set_touch_enable);
    spinTitle();
    // Opens the strip by passing its own item to the click handler, as a tap would. The check on
    // `is_open` leaves alone a strip the player opened in the first half second.
    if (Mainscreen_setting && !Mainscreen_setting->is_open && Mainscreen_setting->panel_item[1]) {
        Mainscreen_setting->panel_clicked(Mainscreen_setting->panel_item[1]);
    }
}

void Main_Screen::set_touch_enable(float) {
    scaffold::setInput(true);
}

void Main_Screen::set_keypad_enable(float dt) {
    AdmobHelper::moreGames();
    // The base's version still has to run, as this one only adds the call before it.
    ScreenLayer::set_keypad_enable(dt);
}

bool Main_Screen::onTouchBegan(eng::Touch* touch, eng::Event*) {
    // Compared in the layer's own space, where the boxes are: right also on a squeezed layer.
    const eng::Vec2 p = touchInLayer(touch);
    // The first match wins, so where boxes overlap Play comes before the title, and the title
    // before the video button.
    if (hit(play_button, p)) {
        scaffold::playEffect("PLay_button.wav");
        scaffold::go(Screen::LevelMap, Transition::RadialCW, 1.0f);
    } else if (hit(title, p)) {
        scaffold::playEffect(kJingle);
        // The spin lasts 1 s and input returns after 1.5 s, so a second tap cannot start another
        // spin on top of it.
        inputOffFor(1.5f, &Main_Screen::set_touch_enable);
        spinTitle();
    } else if (hit(video_button, p)) {
        scaffold::playEffect("Tap sound.mp3");
        AdmobHelper::showVideo();
        // Keeps a quick double tap from asking for the video twice.
        inputOffFor(0.8f, &Main_Screen::set_touch_enable);
        eng::log::write("Video_ad");
    }
    return true;
}

void Main_Screen::onTouchesMoved(eng::Touch*, eng::Event*) {}

void Main_Screen::onTouchesEnded(eng::Touch* touch, eng::Event*) {
    eng::log::write("x= %f  y = %f", touch->location().x, touch->location().y);
}

void Main_Screen::onKeyReleased(eng::KeyCode key, eng::Event*) {
    if (!scaffold::isBack(key)) {
        return;
    }
    logBack();
    AdmobHelper::exitDialog();
}
