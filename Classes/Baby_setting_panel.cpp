// Baby_setting_panel: the main screen's settings strip, built on the shared strip mechanism.
#include "Baby_setting_panel.hpp"

#include "AdmobHelper.hpp"
#include "ScreenScaffold.hpp"

#include "core/Log.hpp"

const strip::Table Baby_setting_panel::table{
    .tag2Picture = "Setting_Rate-Us.png",
    .settingsMenuZ = 100,
    .tag2Bounce = strip::kPop,
    .soundBounce = strip::kPop,
    .moreBounce = strip::kPop,
    .shareBounce = strip::kTap,
    .shareTaps = 2,
};

Baby_setting_panel* Baby_setting_panel::create() {
    return scaffold::create<Baby_setting_panel>();
}

void Baby_setting_panel::tag2Pressed() {
    eng::log::write("RATE US");
    AdmobHelper::rateUs();
}
