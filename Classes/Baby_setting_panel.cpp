// Baby_setting_panel: the main screen's settings strip, built on the shared strip mechanism.
#include "Baby_setting_panel.hpp"

#include "AdmobHelper.hpp"
#include "ScreenScaffold.hpp"

#include "core/Log.hpp"

// Runs one settings strip on the shared strip mechanism: init builds its buttons from this table
// and wires them all to one callback. A tap goes to strip::press, and a kTag2 result leaves the
// rating request to this class. The strip's state stays in the layer's own fields, lent to the
// mechanism through fieldsOf.
const strip::Table Baby_setting_panel::table{
    "Setting_Rate-Us.png",
    100,
    {{{{0.5f, 0.3f}, {1.2f, 0.3f}, {1.0f, 0.2f}}}, 3},
    {{{{0.5f, 0.3f}, {1.2f, 0.3f}, {1.0f, 0.2f}}}, 3},
    {{{{0.5f, 0.3f}, {1.2f, 0.3f}, {1.0f, 0.2f}}}, 3},
    {{{{0.5f, 0.2f}, {1.0f, 0.2f}, {}}}, 2},
    2,
};

Baby_setting_panel* Baby_setting_panel::create() {
    return scaffold::create<Baby_setting_panel>();
}

namespace {
strip::Fields fieldsOf(Baby_setting_panel* p) {
    return {p, &p->button_count, &p->is_open, p->panel_item, p->panel_menu};
}
} // namespace

bool Baby_setting_panel::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    button_count = strip::kButtons;
    open_direction = strip::kOpenRight;
    strip::build(fieldsOf(this), table, [this](eng::Ref* sender) { panel_clicked(sender); });
    return true;
}

void Baby_setting_panel::panel_clicked(eng::Ref* sender) {
    const int tag = strip::tagOf(sender);
    // The buttons go off before the press is handled and come back one second later, so quick
    // repeated taps count as one.
    panel_desable(0);
    scheduleOnce(&Baby_setting_panel::panel_enable, 1.0);
    if (strip::press(fieldsOf(this), table, tag, open_direction) == strip::kTag2) {
        eng::log::write("RATE US");
        AdmobHelper::rateUs();
    }
}

void Baby_setting_panel::panel_desable(float) {
    strip::setEnabled(fieldsOf(this), false);
}

void Baby_setting_panel::panel_enable(float) {
    strip::setEnabled(fieldsOf(this), true);
}
