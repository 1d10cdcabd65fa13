// HotelRoomCleaning: level 1, the hotel room: eight pulsing pieces of trash, a broom, three dirt spots with
// markers.
#pragma once

#include "CleaningPlay.hpp"
#include "ScreenScaffold.hpp"

// Holds the fixed data of level 1 and the state of one run, on which `cleaning::Play` works.
// `table` is shared by all instances and never changes, while the fields belong to one screen and
// start out null, false or zero. The methods are the entry points that the events and the play
// call.
class HotelRoomCleaning : public ScreenLayer {
public:
    static constexpr int N = 8;
    static constexpr int D = 3;
    // The table stores the address of the panel global, not its value, so it can be a compile-time
    // constant although the panel is created later. The eight trash points go with `N` and the
    // three dust points with `D`.
    static constexpr cleaning::Table table{
        "HotelRoomDecoration.png",
        &setting_Hotelcleaning,
        N,
        "Hotel_Cleaning_view_Trash_%d.png",
        true,
        D,
        true,
        {"Hotel_Cleaning_view_Dust1.png", "Hotel_Cleaning_view_Dust2.png", "Hotel_Cleaning_view_Dust3.png"},
        "HotelCleaning_Broom.png",
        5000,
        {{{792.539795f, 168.355057f, 0},
          {253.42662f, 161.366562f, 0},
          {324.310028f, 299.139923f, 0},
          {505.012726f, 190.318909f, 0},
          {596.861694f, 148.387878f, 0},
          {370.234467f, 190.318909f, 0},
          {197.5186f, 278.174408f, 0},
          {339.2854f, 105.458519f, 0}}},
        {{{606, 425}, {300.349426f, 267.192444f}, {672, 199}}},
    };

    static HotelRoomCleaning* create();
    static eng::Scene* createScene();
    HotelRoomCleaning();
    ~HotelRoomCleaning() override;

    bool init() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    void world_Design(float dt);
    void tool_create(float dt);
    void tool_effect(eng::Sprite* tool);
    void partice(float dt);
    void set_touch_enable(float dt);
    void onTouchesMoved(eng::Touch* touch, eng::Event* event);
    void onTouchesEnded(eng::Touch* touch, eng::Event* event);

    eng::Sprite* room_bg = nullptr;
    eng::Sprite* dustbin_front = nullptr;
    eng::Sprite* dustbin_back = nullptr;
    eng::Sprite* dustbin_cap = nullptr;
    // The extra slot keeps index 8 in bounds; slot 0 stays null, so loops must start at 1.
    eng::Sprite* image_garbauge[N + 1] = {}; // 1 to N used
    eng::Sprite* dustbin_mouth = nullptr;
    // Sized by `D`, while `dust_hint` and `dust_dirty` have a fixed 3; raising `D` means enlarging
    // those as well.
    eng::Sprite* dust_spot[D] = {};
    eng::Sprite* dust_hint[3] = {};
    eng::Sprite* clean_tool = nullptr;
    eng::Sprite* touch_probe = nullptr;
    eng::Sprite* hint_hand = nullptr;
    bool tool_held = false;
    bool dust_dirty[3] = {};
    int trash_collected = 0;
    int selected_trash = 0;
    int touch_log_no = 0;
    eng::ParticleSystem* cleaning_particle = nullptr;
    float particle_x = 0;
    float particle_y = 0;

private:
    // The fields above are public anyway; friendship matters for the protected members inherited
    // from the base layer.
    friend struct cleaning::Play<HotelRoomCleaning>;
};
