// RoomCleaning: placeholder screen on the scaffold until its own screen is built.
#pragma once

#include "ScreenScaffold.h"

class RoomCleaning : public ScreenLayer {
public:
    static RoomCleaning* create() { return scaffold::create<RoomCleaning>(); }
    static eng::Scene* createScene() { return scaffold::createScene<RoomCleaning>(); }
    RoomCleaning() : ScreenLayer(screen_rows::cleaning) {}
    bool init() override;
};
