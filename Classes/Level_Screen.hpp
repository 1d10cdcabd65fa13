// Level_Screen: the map of the four levels, the padlock on level 2 and the dispatch to the play areas.
#pragma once

#include "ScreenScaffold.hpp"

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
    /// The play area of `level` (1.0 to 4.0) through a 1 s radial wipe; other values do nothing.
    void GoTo_PlayArea(float level);
    void onTouchesMoved(eng::Touch* touch, eng::Event* event);
    void onTouchesEnded(eng::Touch* touch, eng::Event* event);

    /// Design point of a level's thumbnail (1 to 4).
    [[nodiscard]] static eng::Vec2 thumbnailPoint(int level);

    eng::Sprite* level_bg = nullptr;
    eng::Sprite* image_level[5] = {};
    eng::Sprite* level_character = nullptr;
    int selected_level = 0;
    int touch_log_no = 0;
    eng::Sprite* level_lock = nullptr;
    eng::MenuItemImage* home_item = nullptr;
    eng::Menu* home_menu = nullptr;
    eng::ParticleSystem* level_particle = nullptr;
    float particle_x = 0;
    float particle_y = 0;
};
