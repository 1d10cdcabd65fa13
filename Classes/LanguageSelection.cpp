// LanguageSelection: dark background, sliding board, a pulsing button per language row, close button.
#include "LanguageSelection.hpp"

#include "Catalogue.hpp"
#include "Globals.hpp"
#include "ScreenScaffold.hpp"

#include "actions/Actions.hpp"
#include "core/Log.hpp"
#include "scene/Sprite.hpp"
#include "storage/SettingsStore.hpp"

#include <algorithm>

namespace {

constexpr float kGridX[3] = {310.0f, 510.0f, 710.0f};
constexpr float kGridY[4] = {650.0f, 510.0f, 340.0f, 180.0f};
constexpr float kBoardSlide = 500.0f; // the board slides in from this far left of its place
// The close button flies in from the mirror place left of the window.
constexpr eng::Vec2 kCloseAt{815.0f, 725.0f};

} // namespace

LanguageSelection* LanguageSelection::create() {
    return scaffold::create<LanguageSelection>();
}

bool LanguageSelection::init() {
    const auto cb = [this](eng::Ref* sender) { Button_TouchMethod(sender); };
    // The background takes every tap that reaches it.
    if (!initFrame(cb, [](eng::Size w) { return eng::Vec2{w.width / 2, w.height / 2}; })) {
        return false;
    }

    // Board: slides in with the background's scale (onto the layer if the background is missing).
    if (eng::Sprite* board = eng::Sprite::create("popup.png")) {
        if (bg_item) {
            const eng::Size s = bg_item->contentSize();
            board->setPosition(s.width / 2 - kBoardSlide, s.height / 2);
            bg_item->addChild(board);
            board->runAction(eng::MoveTo::create(1.0f, {s.width / 2, s.height / 2}));
        } else {
            board->setScale(scale_x, scale_y);
            board->setPosition(win_size.width / 2 - kBoardSlide * scale_x, win_size.height / 2);
            addChild(board);
            board->runAction(eng::MoveTo::create(1.0f, {win_size.width / 2, win_size.height / 2}));
        }
    }

    // Close button: visible at its place 2 s after opening. A mend: the smaller factor, not the
    // mean, so on the wide small classes it is no taller beside the board than at 1024 x 768 and
    // leaves the top right button alone.
    close_item = eng::MenuItemImage::create("PopUp_Close.png", "PopUp_Close.png", cb);
    if (close_item) {
        close_item->setScale(std::min(scale_x, scale_y));
        close_item->setTag(kCloseTag);
        close_menu = eng::Menu::createWithItem(close_item);
        close_menu->setPosition(-kCloseAt.x * scale_x, kCloseAt.y * scale_y);
        close_menu->setVisible(false);
        close_menu->runAction(
            eng::Sequence::create({eng::MoveTo::create(1.0f, {kCloseAt.x * scale_x, kCloseAt.y * scale_y}),
                                   eng::DelayTime::create(1.0f), eng::Show::create()}));
        addChild(close_menu);
    }

    // Language buttons: shown at 1 s, pulsing between 0.6 and 0.5 of the board's factors for ever
    // (a mend: absolute scales made them twice too big on the small screen classes).
    // Row by row from the top left, in the order of the stored numbers; a button's tag is its
    // stored number - 1.
    for (const catalogue::Language& language : catalogue::languages()) {
        const int i = language.stored - 1;
        if (i < 0 || i >= kLanguageRoom) {
            continue;
        }
        eng::MenuItemImage* item = eng::MenuItemImage::create(language.button, language.button, cb);
        if (!item) {
            continue;
        }
        item->setTag(i);
        item->setVisible(false);
        item->runAction(eng::Sequence::create({eng::DelayTime::create(1.0f), eng::Show::create()}));
        item->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::ScaleTo::create(1.0f, 0.6f * scale_x, 0.6f * scale_y),
                                   eng::ScaleTo::create(1.0f, 0.5f * scale_x, 0.5f * scale_y)})));
        lang_item[i] = item;
        lang_menu[i] = eng::Menu::createWithItem(item);
        lang_menu[i]->setPosition(kGridX[i % 3] * scale_x, kGridY[i / 3] * scale_y);
        addChild(lang_menu[i]);
    }
    return true;
}

void LanguageSelection::Button_TouchMethod(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    const int tag = node ? node->tag() : -1;
    scaffold::playEffect("Tap sound.mp3");
    if (tag == kCloseTag) {
        setPosition(kAway); // out of sight, still running, never removed
    } else if (catalogue::language(tag + 1)) {
        LanguageID = tag;
        eng::log::write("lang_id%d", LanguageID);
        set_language = &eng::SettingsStore::instance();
        set_language->setInteger("set_language", LanguageID + 1);
        set_language->flush();
        scaffold::go(Screen::MainScreen);
    }
}
