// Setting_Playarea: the play areas' settings strip, built on the shared strip mechanism.
#include "Setting_Playarea.hpp"

#include "Globals.hpp"
#include "ScreenScaffold.hpp"

// With shareTaps at 1 the extra-sound loop in panel_clicked, which starts at 1, does not run, so
// share sounds once.
const strip::Table Setting_Playarea::table{
    .tag2Picture = "Setting_Menu.png",
    .settingsMenuZ = 300,
    .tag2Bounce = strip::kNod,
    .soundBounce = strip::kNod,
    .moreBounce = strip::kPress,
    .shareBounce = strip::kTap,
    .shareTaps = 1,
};

Setting_Playarea* Setting_Playarea::create() {
    return scaffold::create<Setting_Playarea>();
}

// Panel::init writes kOpenRight through this reference, so building a strip resets the global.
int& Setting_Playarea::direction() {
    return setting_panel_open_mode;
}

void Setting_Playarea::tag2Pressed() {
    // The home button's nod takes 0.2 + 0.2 = 0.4 s, so it ends before the scene change starts.
    scheduleOnce(&Setting_Playarea::goto_levelScreen, 0.5);
}

void Setting_Playarea::goto_levelScreen(float) {
    scaffold::go(Screen::LevelMap, Transition::RadialCW, 0.3f);
}
