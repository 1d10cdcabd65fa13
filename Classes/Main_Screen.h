// Main_Screen: placeholder screen on the scaffold until its own screen is built.
#pragma once

#include "ScreenScaffold.h"

class Main_Screen : public ScreenLayer {
public:
    static Main_Screen* create() { return scaffold::create<Main_Screen>(); }
    static eng::Scene* createScene() { return scaffold::createScene<Main_Screen>(); }
    Main_Screen() : ScreenLayer(screen_rows::main_screen) {}
    bool init() override;
};
