// Baby_setting_panel: the main screen's fold-out button strip (rate, sound, more games, share).
#pragma once

#include "SettingsStrip.hpp"

class Baby_setting_panel : public strip::Panel {
public:
    /// Null if init failed; the main screen adds it at (-30 sx, -20 sy), z-order 100000, and calls
    /// `panel_clicked` with `panel_item[1]` to unfold the strip.
    static Baby_setting_panel* create();

    int open_direction = 0;

    /// The differences from the play areas' strip.
    static const strip::Table table;

    Baby_setting_panel() : strip::Panel(table) {}

private:
    int& direction() override { return open_direction; }
    void tag2Pressed() override;
};
