// Level_Screen: placeholder screen on the scaffold until its own screen is built.
#pragma once

#include "ScreenScaffold.h"

class Level_Screen : public ScreenLayer {
public:
    static Level_Screen* create() { return scaffold::create<Level_Screen>(); }
    static eng::Scene* createScene() { return scaffold::createScene<Level_Screen>(); }
    Level_Screen() : ScreenLayer(screen_rows::level) {}
    bool init() override;
};
