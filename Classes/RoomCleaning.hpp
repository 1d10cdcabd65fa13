// RoomCleaning: level 2, the bedroom: seven pieces of trash, a mop, one dirt spot without a marker.
#pragma once

#include "CleaningPlay.hpp"
#include "ScreenScaffold.hpp"

// Holds the data and state of one cleaning level, while the rules live in cleaning::Play. The
// constant table describes the level, the sprite pointers and counters carry its running state,
// and Play works on both through a reference to this object.
class RoomCleaning : public ScreenLayer {
public:
    // Must stay above the table, which reads it, and match the filled trash rows there: seven are
    // filled and the eighth is zero padding.
    static constexpr int N = 7;
    // Matches the one filled dust picture and dust point in the table; the other two slots of each
    // are empty. It also sizes dust_spot, so it can't be 0.
    static constexpr int D = 1;
    static constexpr cleaning::Table table{
        "RoomCleaning_BG.png",
        &setting_cleaning,
        N,
        "Cleaning_view_Trash %d.png",
        false,
        D,
        false,
        {"Cleaning_view_Dust.png", nullptr, nullptr},
        "Cleaning_view_Mop.png",
        1000,
        {{{788.546326f, 272, 100},
          {339.2854f, 274, 100},
          {251.429916f, 180, 80},
          {445.111267f, 227, 100},
          {604.848511f, 220, 100},
          {580.887939f, 299, 100},
          {760.592346f, 171, 80},
          {0, 0, 0}}},
        {{{516.993042f, 144.325485f}, {0, 0}, {0, 0}}},
    };

    static RoomCleaning* create();
    static eng::Scene* createScene();
    RoomCleaning();
    ~RoomCleaning() override;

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
    // One slot more than N so that the numbers 1 to 7 index it directly.
    eng::Sprite* image_garbauge[N + 1] = {}; // 1 to N used
    eng::Sprite* dustbin_mouth = nullptr;
    eng::Sprite* dust_spot[D] = {};
    eng::Sprite* clean_tool = nullptr;
    eng::Sprite* touch_probe = nullptr;
    eng::Sprite* hint_hand = nullptr;
    bool tool_held = false;
    int trash_collected = 0;
    int selected_trash = 0;
    int touch_log_no = 0;
    eng::ParticleSystem* cleaning_particle = nullptr;
    float particle_x = 0;
    float particle_y = 0;

private:
    // Lets Play reach members that are not public; the fields above don't need it.
    friend struct cleaning::Play<RoomCleaning>;
};
