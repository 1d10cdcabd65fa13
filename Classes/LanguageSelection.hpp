// LanguageSelection: the popup in which the player picks one of eleven title languages.
#pragma once

#include "core/Math.hpp"
#include "scene/Layer.hpp"
#include "scene/Sprite.hpp"
#include "ui/Menu.hpp"
#include "ui/MenuItem.hpp"

class LanguageSelection : public eng::Layer {
public:
    /// Null if init failed; the main screen adds it at z-order 5000.
    static LanguageSelection* create();
    bool init() override;

    /// Callback of every item, by tag: 0 to 10 a language, 420 close, 1000 the background.
    void Button_TouchMethod(eng::Ref* sender);

    static constexpr int kLanguages = 11;
    static constexpr int kCloseTag = 420;
    static constexpr int kBackgroundTag = 1000;
    /// Where a closed popup goes: far outside the window (it is never removed).
    static constexpr eng::Vec2 kAway{564654592.0f, 56456456.0f};

    eng::Size win_size{};
    float scale_x = 0;
    float scale_y = 0;
    eng::MenuItemImage* bg_item = nullptr;
    eng::Menu* bg_menu = nullptr;
    eng::MenuItemImage* close_item = nullptr;
    eng::Menu* close_menu = nullptr;
    eng::MenuItemImage* lang_item[20] = {};
    eng::Menu* lang_menu[20] = {};

    LanguageSelection() = default;
};
