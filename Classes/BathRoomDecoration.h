// BathRoomDecoration: placeholder screen on the scaffold until its own screen is built.
#pragma once

#include "ScreenScaffold.h"

class BathRoomDecoration : public ScreenLayer {
public:
    static BathRoomDecoration* create() { return scaffold::create<BathRoomDecoration>(); }
    static eng::Scene* createScene() { return scaffold::createScene<BathRoomDecoration>(); }
    BathRoomDecoration() : ScreenLayer(screen_rows::decoration) {}
    bool init() override;
};
