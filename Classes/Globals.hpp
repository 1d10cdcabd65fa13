// The game's process-wide globals, shared by the screens (never persisted).
#pragma once

namespace eng {
class SettingsStore;
}
class Baby_setting_panel;
class Setting_Playarea;

/// Banner factor from the Java side ("getScaleLevel"); exactly 1.0 means no answer yet.
extern float scale_view;
/// Sound switch of this run; not stored, so every launch starts with sound on.
extern bool is_music_on;
/// JNI class path of the app's activity class.
extern const char* AppActivityClassName;
/// Set for a 568 x 320 or 1136 x 640 frame: selects the 568 x 320 design resolution.
extern bool isiphone5;
/// Offset on a few x coordinates; nothing writes it.
extern int i5_height;
/// Direction in which the play-area settings strip unfolds: 3 = to the right.
extern int setting_panel_open_mode;
/// Index (0 to 10) of the language picked in this run.
extern int LanguageID;
/// 2 = level 2 is unlocked in this run.
extern int get_rateus_item;

/// Not owning: the panels belong to their screen's layer.
extern Baby_setting_panel* Mainscreen_setting;
extern Setting_Playarea* setting_Hotelcleaning;
extern Setting_Playarea* setting_cleaning;
extern Setting_Playarea* setting_RoomDecoration;
extern Setting_Playarea* setting_BathRoomDecoration;

/// Handles on the settings store, filled just before a write.
extern eng::SettingsStore* set_language;
extern eng::SettingsStore* chack_lock;

/// Puts every global back to its value at process start (tests run many launches in one process).
void resetSharedGlobals();
