// Rate_Us_Popup_screen: the popup that unlocks level 2 for good once the player goes to rate the app.
#pragma once

#include "PopupFrame.hpp"

#include "scene/Sprite.hpp"

class Rate_Us_Popup_screen : public PopupFrame {
public:
    /// Null if init failed; the level screen adds it at z-order 10000.
    static Rate_Us_Popup_screen* create();
    bool init() override;

    /// Rate: bridge, "chack_lock_level" 2 stored and flushed, `get_rateus_item` 2, gone after 1 s.
    void rate_TouchMethod(eng::Ref* sender);
    /// Cancel: gone at once, nothing stored.
    void cancel_TouchMethod(eng::Ref* sender);
    /// Background: swallows the tap, does nothing.
    void Button_TouchMethod(eng::Ref* sender);

    static constexpr int kRateTag = 2000;
    static constexpr int kCancelTag = 3000;

    eng::MenuItemImage* rate_item = nullptr;
    eng::Menu* rate_menu = nullptr;
    eng::MenuItemImage* cancel_item = nullptr;
    eng::Menu* cancel_menu = nullptr;
    eng::Sprite* popup_board = nullptr;
    eng::Sprite* popup_title = nullptr;

    Rate_Us_Popup_screen() = default;

private:
    /// The parts that vanish, in the popup's order (null entries for missing pictures).
    void forEachPart(void (*fn)(eng::Node*));
};
