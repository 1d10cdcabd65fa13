// The settings strip mechanism shared by Baby_setting_panel and Setting_Playarea.
#include "SettingsStrip.hpp"

#include "AdmobHelper.hpp"
#include "Globals.hpp"
#include "ScreenScaffold.hpp"

#include "actions/Actions.hpp"
#include "audio/AudioEngine.hpp"
#include "core/Log.hpp"

namespace strip {

namespace {

constexpr const char* kTapSound = "Tap sound.mp3";
constexpr const char* kSoundOn = "Setting_Sound-On.png";
constexpr const char* kSoundOff = "Setting_Sound-Off.png";
constexpr float kStripX = 100.0f; // design point of the folded stack
constexpr float kStripY = 100.0f;
constexpr int kButtonZ = 100;        // the settings button's menu has its own z in the table
constexpr float kMusicVolume = 0.3f; // the music stays under the effects
constexpr float kStep = 100.0f;      // slot k lies (k - 1) steps from the settings button when open

// Tag 5 has no case of its own and gets the share picture through the default.
const char* pictureFor(int tag, const Table& t) {
    switch (tag) {
    case kSettings:
        return "Setting_Setting.png";
    case kTag2:
        return t.tag2Picture;
    case kSound:
        return soundPicture();
    case kMore:
        return "Setting_More.png";
    default:
        return "Setting_Share.png";
    }
}

void setVolumes(bool on) {
    auto& audio = eng::AudioEngine::instance();
    if (on) {
        audio.setEffectsVolume(1.0f);
        audio.setBackgroundMusicVolume(kMusicVolume);
    } else {
        audio.setEffectsVolume(0.0f);
        audio.setBackgroundMusicVolume(0.0f);
    }
}

} // namespace

const char* soundPicture() {
    return is_music_on ? kSoundOn : kSoundOff;
}

// A null sender or one that is not a node gives -1, which matches no case in press, so only the
// tap sound plays.
int tagOf(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->tag() : -1;
}

bool Panel::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    direction() = kOpenRight;
    const Table& t = m_table;
    const auto cb = [this](eng::Ref* sender) { panel_clicked(sender); };
    button_count = kButtons;
    const float b = scaffold::uniform();
    // Settings button last, so that it lies on top of the stack.
    for (int tag : {kTag2, kSound, kShare, kMore, kSettings}) {
        const char* pic = pictureFor(tag, t);
        eng::MenuItemImage* item = eng::MenuItemImage::create(pic, pic, cb);
        if (!item) {
            continue; // a missing picture leaves the slot empty; the rest of the strip works
        }
        item->setScale(b);
        item->setTag(tag);
        eng::Menu* menu = eng::Menu::createWithItem(item);
        if (!menu) {
            continue;
        }
        panel_item[tag] = item;
        panel_menu[tag] = menu;
        menu->setPosition(scaffold::designPoint(kStripX, kStripY));
        addChild(menu, tag == kSettings ? t.settingsMenuZ : kButtonZ);
    }
    // Only building a panel with sound on resumes paused music.
    auto& audio = eng::AudioEngine::instance();
    if (is_music_on) {
        audio.setBackgroundMusicVolume(kMusicVolume);
        audio.setEffectsVolume(1.0f);
        audio.resumeBackgroundMusic();
    } else {
        audio.setEffectsVolume(0.0f);
        audio.setBackgroundMusicVolume(0.0f);
    }
    return true;
}

void Panel::panel_clicked(eng::Ref* sender) {
    const int tag = tagOf(sender);
    panel_desable(0);
    scheduleOnce(&Panel::panel_enable, 1.0);
    const Table& t = m_table;
    scaffold::playEffect(kTapSound);
    switch (tag) {
    case kSettings:
        fold();
        break;
    case kTag2:
        bounce(kTag2, t.tag2Bounce);
        tag2Pressed();
        break;
    case kSound:
        bounce(kSound, t.soundBounce);
        toggleSound();
        break;
    case kMore:
        bounce(kMore, t.moreBounce);
        eng::log::write("More_games");
        AdmobHelper::moreGames();
        break;
    case kShare:
        for (int i = 1; i < t.shareTaps; ++i) {
            scaffold::playEffect(kTapSound);
        }
        bounce(kShare, t.shareBounce);
        AdmobHelper::shareApp();
        break;
    default:
        break;
    }
}

void Panel::panel_desable(float) {
    setEnabled(false);
}

void Panel::panel_enable(float) {
    setEnabled(true);
}

void Panel::setEnabled(bool on) {
    for (int k = 1; k <= button_count && k < kSlots; ++k) {
        if (panel_menu[k]) {
            panel_menu[k]->setEnabled(on);
        }
    }
}

void Panel::fold() {
    // 3 (to the right) is the only direction the game uses.
    const bool opening = !is_open;
    is_open = opening;
    const float sign = opening ? 1.0f : -1.0f;
    const float sx = scaffold::sx();
    for (int k = 1; k <= button_count && k < kSlots; ++k) {
        if (!panel_menu[k]) {
            continue;
        }
        const float distance = kStep * static_cast<float>(k - 1) * sx;
        const float seconds = 0.5f + 0.2f * static_cast<float>(k - 1);
        // Relative moves: a close during the opening still ends on the closed place.
        panel_menu[k]->runAction(
            eng::EaseBackOut::create(eng::MoveBy::create(seconds, {sign * distance, 0.0f})));
    }
}

void Panel::bounce(int tag, const Bounce& b) {
    eng::MenuItemImage* item = panel_item[tag];
    if (!item || b.count <= 0) {
        return;
    }
    const float base = scaffold::uniform();
    std::vector<eng::FiniteTimeAction*> steps;
    for (int i = 0; i < b.count; ++i) {
        steps.push_back(eng::ScaleTo::create(b.steps[i].seconds, b.steps[i].factor * base));
    }
    item->runAction(eng::Sequence::create(steps));
}

void Panel::toggleSound() {
    is_music_on = !is_music_on;
    if (eng::MenuItemImage* item = panel_item[kSound]) {
        item->setNormalPicture(soundPicture());
        item->setSelectedPicture(soundPicture());
    }
    // Volumes only: the music keeps running silently and paused music stays paused.
    setVolumes(is_music_on);
    if (is_music_on) {
        scaffold::playEffect(kTapSound); // the first play of this tap was silent
    }
}

} // namespace strip
