// Main_Screen: placeholder screen on the scaffold until its own screen is built.
#include "Main_Screen.h"

bool Main_Screen::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 1.0f});
    start_view_scale();
    return true;
}
