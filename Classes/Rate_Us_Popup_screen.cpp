// Rate_Us_Popup_screen: dark background, board, title, pulsing rate button and a cancel button.
#include "Rate_Us_Popup_screen.hpp"

#include "AdmobHelper.hpp"
#include "Globals.hpp"
#include "ScreenScaffold.hpp"

#include "actions/Actions.hpp"
#include "storage/SettingsStore.hpp"

namespace {

// The layout reads in a 768 x 1024 frame: x by W / 768, y by H / 1024.
constexpr eng::Vec2 kCentre{384.0f, 512.0f};
constexpr eng::Vec2 kTitleAt{384.997955f, 598.857361f};
constexpr eng::Vec2 kRateAt{293.14389f, 391.198425f};
constexpr eng::Vec2 kCancelAt{481.835602f, 391.198425f};
// Where the parts go when the popup closes: out of every window (they are never removed).
constexpr eng::Vec2 kGoneAfterRate{3000.0f, 3000.0f};
constexpr eng::Vec2 kGoneAfterCancel{2000.0f, 2000.0f};

eng::Vec2 portrait(eng::Size win, eng::Vec2 p) {
    return {p.x * win.width / 768.0f, p.y * win.height / 1024.0f};
}

} // namespace

// Lays a popup over the screen below and records the player's answer. init builds the parts from
// back to front, and each menu item calls one of the touch methods. Both answers clear the popup
// by moving its parts far away through forEachPart; the popup node itself stays where it was
// added. Only the rate path writes the stored unlock and the shared get_rateus_item.
Rate_Us_Popup_screen* Rate_Us_Popup_screen::create() {
    return scaffold::create<Rate_Us_Popup_screen>();
}

bool Rate_Us_Popup_screen::init() {
    if (!initFrame([this](eng::Ref* s) { Button_TouchMethod(s); },
                   [](eng::Size w) { return portrait(w, kCentre); })) {
        return false;
    }
    const eng::Size w = win_size;
    popup_board = eng::Sprite::create("rate_popup.png");
    if (popup_board) {
        popup_board->setPosition(portrait(w, kCentre));
        popup_board->setScale(scale_x, scale_y);
        addChild(popup_board);
    }
    popup_title = eng::Sprite::create("rate_title.png");
    if (popup_title) {
        popup_title->setPosition(portrait(w, kTitleAt));
        popup_title->setScale(scale_x, scale_y);
        addChild(popup_title);
    }
    rate_item = eng::MenuItemImage::create("rateus_button.png", "rateus_button.png",
                                           [this](eng::Ref* s) { rate_TouchMethod(s); });
    if (rate_item) {
        rate_item->setScale(0.9f * scale_x, 0.9f * scale_y);
        rate_item->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::ScaleTo::create(0.8f, 0.7f * scale_x, 0.7f * scale_y),
                                   eng::ScaleTo::create(0.8f, 0.75f * scale_x, 0.75f * scale_y)})));
        rate_item->setTag(kRateTag);
        rate_menu = eng::Menu::createWithItem(rate_item);
        rate_menu->setPosition(portrait(w, kRateAt));
        addChild(rate_menu);
    }
    cancel_item = eng::MenuItemImage::create("cancel.png", "cancel.png",
                                             [this](eng::Ref* s) { cancel_TouchMethod(s); });
    if (cancel_item) {
        cancel_item->setScale(0.7f * scale_x, 0.7f * scale_y);
        cancel_item->setTag(kCancelTag);
        cancel_menu = eng::Menu::createWithItem(cancel_item);
        cancel_menu->setPosition(portrait(w, kCancelAt));
        // A mend: the menu stays unscaled, or the window factors apply twice and the button shrinks
        // to a speck on the small screen classes.
        addChild(cancel_menu);
    }
    return true;
}

// fn is a plain function pointer, so only lambdas without captures fit.
void Rate_Us_Popup_screen::forEachPart(void (*fn)(eng::Node*)) {
    // The casts give the list one element type. For rate and cancel it holds the items, not their
    // menus, so those two move within their menu's space.
    for (eng::Node* n : {static_cast<eng::Node*>(bg_menu), static_cast<eng::Node*>(popup_board),
                         static_cast<eng::Node*>(popup_title), static_cast<eng::Node*>(rate_item),
                         static_cast<eng::Node*>(cancel_item)}) {
        if (n) {
            fn(n);
        }
    }
}

void Rate_Us_Popup_screen::rate_TouchMethod(eng::Ref*) {
    scaffold::playEffect("Tap sound.mp3");
    AdmobHelper::rateUs();
    // Stored and flushed at the tap, before the popup vanishes.
    chack_lock = &eng::SettingsStore::instance();
    chack_lock->setInteger("chack_lock_level", 2);
    chack_lock->flush();
    get_rateus_item = 2;
    forEachPart([](eng::Node* n) {
        n->runAction(
            eng::Sequence::create({eng::DelayTime::create(1.0f), eng::MoveTo::create(0.0f, kGoneAfterRate)}));
    });
}

void Rate_Us_Popup_screen::cancel_TouchMethod(eng::Ref*) {
    scaffold::playEffect("Tap sound.mp3");
    forEachPart([](eng::Node* n) { n->setPosition(kGoneAfterCancel); });
}

void Rate_Us_Popup_screen::Button_TouchMethod(eng::Ref*) {}
