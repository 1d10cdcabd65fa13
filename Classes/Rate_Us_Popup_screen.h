// Rate_Us_Popup_screen: the popup that unlocks level 2 for good once the player goes to rate the app.
#pragma once

#include "core/Math.hpp"
#include "scene/Layer.hpp"
#include "scene/Sprite.hpp"
#include "ui/Menu.hpp"
#include "ui/MenuItem.hpp"

class Rate_Us_Popup_screen : public eng::Layer {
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

    static constexpr int kBackgroundTag = 1000;
    static constexpr int kRateTag = 2000;
    static constexpr int kCancelTag = 3000;

    eng::Size win_size;
    float scale_x;
    float scale_y;
    eng::MenuItemImage* bg_item;
    eng::Menu* bg_menu;
    eng::MenuItemImage* rate_item;
    eng::Menu* rate_menu;
    eng::MenuItemImage* cancel_item;
    eng::Menu* cancel_menu;
    eng::Sprite* popup_board;
    eng::Sprite* popup_title;

    Rate_Us_Popup_screen() = default;

private:
    /// The parts that vanish, in the popup's order (null entries for missing pictures).
    void for_each_part(void (*fn)(eng::Node*));
};
