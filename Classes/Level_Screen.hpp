// Level_Screen: the map of the levels (the catalogue's level rows), the padlock and the dispatch to the
// play areas.
#pragma once

#include "ScreenScaffold.hpp"

#include <vector>

namespace eng {
class Sprite;
class Menu;
class MenuItemImage;
class ParticleSystem;
} // namespace eng

class Level_Screen : public ScreenLayer {
public:
    static Level_Screen* create() { return scaffold::create<Level_Screen>(); }
    static eng::Scene* createScene() { return scaffold::createScene<Level_Screen>(); }
    Level_Screen() : ScreenLayer(rows::kLevel) {}

    bool init() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    /// Every frame until the stored "chack_lock_level" reads 2: then the padlock goes away.
    void lockopen(float dt);
    /// Glitter sound and a particle burst at (`particle_x`, `particle_y`).
    void partice(float dt);
    /// The home button: tap sound, main screen through a 1 s radial wipe.
    void home_clicked(eng::Ref* sender);
    /// The play area of `level` (a level row's number) through a 1 s radial wipe; other values do
    /// nothing.
    void GoTo_PlayArea(float level);
    void onTouchesMoved(eng::Touch* touch, eng::Event* event);
    void onTouchesEnded(eng::Touch* touch, eng::Event* event);

    eng::Sprite* level_bg = nullptr;
    /// Index = level number (0 and numbers without a row stay null).
    std::vector<eng::Sprite*> image_level{};
    eng::Sprite* level_character = nullptr;
    int selected_level = 0;
    int touch_log_no = 0;
    /// Over the thumbnail of the level locked until rated.
    eng::Sprite* level_lock = nullptr;
    eng::MenuItemImage* home_item = nullptr;
    eng::Menu* home_menu = nullptr;
    eng::ParticleSystem* level_particle = nullptr;
    float particle_x = 0;
    float particle_y = 0;
};
