// Setting_Playarea: the fold-out button strip of every play area (home, sound, more games, share).
#pragma once

#include "SettingsStrip.hpp"

class Setting_Playarea : public strip::Panel {
public:
    /// Null if init failed; the play area adds it as a child (at (0, 600 x sy), z 9000 or 1000). A play
    /// area may call `panel_clicked` with `panel_item[1]` to unfold the strip (only while `is_open` is
    /// false).
    static Setting_Playarea* create();

    /// Scheduled 0.5 s after a tap on home: the level screen through a 0.3 s radial wipe.
    void goto_levelScreen(float dt);

    /// The differences from the main screen's strip.
    static const strip::Table table;

    Setting_Playarea() : strip::Panel(table) {}

private:
    int& direction() override;
    void tag2Pressed() override;
};
