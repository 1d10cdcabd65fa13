// Definitions of the game's process-wide globals with their initial values.
#include "Globals.hpp"

// Sets the start values that the screens share, and `resetSharedGlobals` assigns them again. Apart
// from `AppActivityClassName`, each value stands in both places, so a new or changed global has to
// be edited twice.
float scale_view = 1.0f;
bool is_music_on = true;
const char* AppActivityClassName = "com/trelvask/app/AppActivity";
bool isiphone5 = false;
int i5_height = 0;
int setting_panel_open_mode = 0;
int LanguageID = 0;
int get_rateus_item = 0;

Baby_setting_panel* Mainscreen_setting = nullptr;
Setting_Playarea* setting_Hotelcleaning = nullptr;
Setting_Playarea* setting_cleaning = nullptr;
Setting_Playarea* setting_RoomDecoration = nullptr;
Setting_Playarea* setting_BathRoomDecoration = nullptr;

eng::SettingsStore* set_language = nullptr;
eng::SettingsStore* chack_lock = nullptr;

// Panels are forgotten, not deleted, because their layers own them. Call it when no screen still
// relies on these pointers.
void resetSharedGlobals() {
    scale_view = 1.0f;
    is_music_on = true;
    isiphone5 = false;
    i5_height = 0;
    setting_panel_open_mode = 0;
    LanguageID = 0;
    get_rateus_item = 0;
    Mainscreen_setting = nullptr;
    setting_Hotelcleaning = nullptr;
    setting_cleaning = nullptr;
    setting_RoomDecoration = nullptr;
    setting_BathRoomDecoration = nullptr;
    set_language = nullptr;
    chack_lock = nullptr;
}
