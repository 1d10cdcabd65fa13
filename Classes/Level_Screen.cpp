// Level_Screen: placeholder screen on the scaffold until its own screen is built.
#include "Level_Screen.h"

bool Level_Screen::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 1.0f});
    start_view_scale();
    return true;
}
