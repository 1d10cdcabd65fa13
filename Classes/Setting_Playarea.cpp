// Setting_Playarea: the play areas' settings strip, built on the shared strip mechanism.
#include "Setting_Playarea.hpp"

#include "Globals.hpp"
#include "Level_Screen.hpp"
#include "ScreenScaffold.hpp"

// Supplies the play areas' own data and timing, while the shared strip functions build, fold and
// animate the buttons. A tap reaches panel_clicked, which locks the menus, lets strip::press act
// on the tag and, for tag 2, schedules the level screen. That change comes at 0.5 s, before the
// lock ends at 1 s.
const strip::Table Setting_Playarea::table{
    "Setting_Menu.png",
    300,
    {{{{0.9f, 0.2f}, {1.0f, 0.2f}, {}}}, 2},
    {{{{0.9f, 0.2f}, {1.0f, 0.2f}, {}}}, 2},
    {{{{0.5f, 0.3f}, {1.0f, 0.3f}, {1.0f, 0.2f}}}, 3},
    {{{{0.5f, 0.2f}, {1.0f, 0.2f}, {}}}, 2},
    1,
};

Setting_Playarea* Setting_Playarea::create() {
    return scaffold::create<Setting_Playarea>();
}

namespace {
// The result points into the panel, so the strip functions change its own is_open, button_count
// and slots.
strip::Fields fieldsOf(Setting_Playarea* p) {
    return {p, &p->button_count, &p->is_open, p->panel_item, p->panel_menu};
}
} // namespace

bool Setting_Playarea::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    button_count = strip::kButtons;
    setting_panel_open_mode = strip::kOpenRight;
    strip::build(fieldsOf(this), table, [this](eng::Ref* sender) { panel_clicked(sender); });
    return true;
}

void Setting_Playarea::panel_clicked(eng::Ref* sender) {
    const int tag = strip::tagOf(sender);
    panel_desable(0);
    scheduleOnce(&Setting_Playarea::panel_enable, 1.0);
    if (strip::press(fieldsOf(this), table, tag, setting_panel_open_mode) == strip::kTag2) {
        scheduleOnce(&Setting_Playarea::goto_levelScreen, 0.5);
    }
}

void Setting_Playarea::panel_desable(float) {
    strip::setEnabled(fieldsOf(this), false);
}

void Setting_Playarea::panel_enable(float) {
    strip::setEnabled(fieldsOf(this), true);
}

void Setting_Playarea::goto_levelScreen(float) {
    scaffold::replaceRadial<Level_Screen>(0.3f);
}
