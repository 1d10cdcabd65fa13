// RoomCleaning: placeholder screen on the scaffold until its own screen is built.
#include "RoomCleaning.h"

bool RoomCleaning::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 1.0f});
    start_view_scale();
    return true;
}
