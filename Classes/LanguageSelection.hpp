// LanguageSelection: the popup in which the player picks a title language (the catalogue's rows).
#pragma once

#include "PopupFrame.hpp"

class LanguageSelection : public PopupFrame {
public:
    /// Null if init failed; the main screen adds it at z-order 5000.
    static LanguageSelection* create();
    bool init() override;

    /// Callback of every item, by tag: a language's stored number - 1, 420 close, 1000 the background.
    void Button_TouchMethod(eng::Ref* sender);

    /// Room for language buttons: the grid holds twelve, the arrays twenty.
    static constexpr int kLanguageRoom = 12;
    static constexpr int kCloseTag = 420;
    /// Where a closed popup goes: far outside the window (it is never removed).
    static constexpr eng::Vec2 kAway{564654592.0f, 56456456.0f};

    eng::MenuItemImage* close_item = nullptr;
    eng::Menu* close_menu = nullptr;
    eng::MenuItemImage* lang_item[20] = {};
    eng::Menu* lang_menu[20] = {};

    LanguageSelection() = default;
};
