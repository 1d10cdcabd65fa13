// RoomDecoration: placeholder screen on the scaffold until its own screen is built.
#pragma once

#include "ScreenScaffold.h"

class RoomDecoration : public ScreenLayer {
public:
    static RoomDecoration* create() { return scaffold::create<RoomDecoration>(); }
    static eng::Scene* createScene() { return scaffold::createScene<RoomDecoration>(); }
    RoomDecoration() : ScreenLayer(screen_rows::decoration) {}
    bool init() override;
};
