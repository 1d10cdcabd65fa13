// Setting_Playarea: the fold-out button strip of every play area (home, sound, more games, share).
#pragma once

#include "SettingsStrip.hpp"

#include "scene/Layer.hpp"
#include "ui/Menu.hpp"
#include "ui/MenuItem.hpp"

class Setting_Playarea : public eng::Layer {
public:
    /// Null if init failed; the play area adds it as a child (at (0, 600 x sy), z 9000 or 1000).
    static Setting_Playarea* create();
    bool init() override;

    /// Callback of all five buttons, told apart by the sender's tag. A play area may call it with
    /// `panel_item[1]` to unfold the strip (only while `is_open` is false).
    void panel_clicked(eng::Ref* sender);
    /// Disables / enables the menus of slots 1 to `button_count`; `panel_enable` ends the 1 s lock.
    void panel_desable(float dt);
    void panel_enable(float dt);
    /// Scheduled 0.5 s after a tap on home: the level screen through a 0.3 s radial wipe.
    void goto_levelScreen(float dt);

    int button_count = 0;
    bool is_open = false;
    eng::MenuItemImage* panel_item[100] = {};
    eng::Menu* panel_menu[100] = {};

    /// The differences from the main screen's strip.
    static const strip::Table table;

    Setting_Playarea() = default;
};
