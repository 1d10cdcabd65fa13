// Baby_setting_panel: the main screen's fold-out button strip (rate, sound, more games, share).
#pragma once

#include "SettingsStrip.hpp"

#include "scene/Layer.hpp"
#include "ui/Menu.hpp"
#include "ui/MenuItem.hpp"

class Baby_setting_panel : public eng::Layer {
public:
    /// Null if init failed; the main screen adds it at (-30 sx, -20 sy), z-order 100000.
    static Baby_setting_panel* create();
    bool init() override;

    /// Callback of all five buttons, told apart by the sender's tag; the main screen calls it
    /// with `panel_item[1]` to unfold the strip.
    void panel_clicked(eng::Ref* sender);
    void panel_desable(float dt);
    void panel_enable(float dt);

    int button_count = 0;
    bool is_open = false;
    int open_direction = 0;
    eng::MenuItemImage* panel_item[100] = {};
    eng::Menu* panel_menu[100] = {};

    /// The differences from the play areas' strip.
    static const strip::Table table;

    Baby_setting_panel() = default;
};
