// BathRoomDecoration: level 4, a bathroom of eleven categories with five looks each, on the shared decoration
// play.
#pragma once

#include "DecorationRoom.hpp"
#include "ScreenScaffold.hpp"

// Declares one room of the decoration play as counts, fields and thin callbacks. The per-category
// arrays are sized from N and share one index, so entry k of each belongs to the same category.
// The shared play reaches these fields through a reference to the level object.
class BathRoomDecoration : public ScreenLayer {
public:
    static constexpr int N = 11;
    static constexpr int V = 5;
    // Derived from V, so five looks give 6 and a change of V carries through.
    static constexpr int wrap_value = V + 1;

    static BathRoomDecoration* create();
    static eng::Scene* createScene();
    BathRoomDecoration();
    ~BathRoomDecoration() override;

    bool init() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    void Create_world(float dt);
    void Create_BTN(float dt);

    // One per category, in k order.
    void Chair_clicked(float dt);
    void SpaRoom_clicked(float dt);
    void Gendi_clicked(float dt);
    void Floor_clicked(float dt);
    void Mirror_clicked(float dt);
    void Tub_clicked(float dt);
    void Carpet_clicked(float dt);
    void Wall_clicked(float dt);
    void Light_clicked(float dt);
    void Towel_clicked(float dt);
    void Window_clicked(float dt);

    void partice(float dt);
    void set_TouchEnable(float dt);
    void onTouchesMoved(eng::Touch* touch, eng::Event* event);
    void onTouchesEnded(eng::Touch* touch, eng::Event* event);

    int variant_no[N] = {};
    eng::Sprite* item_sprite[N] = {};
    eng::Sprite* item_btn[N] = {};
    eng::ParticleSystem* tap_particle = nullptr;
    float particle_x = 0;
    float particle_y = 0;
    int touch_log_no = 0;

private:
    // Friendship lets the shared play use the protected helpers that this class inherits from the
    // scaffold.
    friend struct decoration::Play<BathRoomDecoration>;
};
