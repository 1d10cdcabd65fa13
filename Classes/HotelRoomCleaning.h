// HotelRoomCleaning: placeholder screen on the scaffold until its own screen is built.
#pragma once

#include "ScreenScaffold.h"

class HotelRoomCleaning : public ScreenLayer {
public:
    static HotelRoomCleaning* create() { return scaffold::create<HotelRoomCleaning>(); }
    static eng::Scene* createScene() { return scaffold::createScene<HotelRoomCleaning>(); }
    HotelRoomCleaning() : ScreenLayer(screen_rows::cleaning) {}
    bool init() override;
};
