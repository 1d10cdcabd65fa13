// The fold-out settings strip shared by the main screen's panel and the play areas' panel:
// building, the one-second lock, sliding in and out, the sound switch and the button bounces.
#pragma once

#include "scene/Layer.hpp"
#include "ui/Menu.hpp"
#include "ui/MenuItem.hpp"

#include <array>

namespace strip {

/// One scale-to step of a bounce: to `factor` x b in `seconds`.
struct Step {
    float factor;
    float seconds;
};

/// A bounce: up to three scale-to steps run in sequence.
struct Bounce {
    std::array<Step, 3> steps;
    int count;
};

/// What differs between the two strips.
struct Table {
    const char* tag2Picture; // picture of the tag-2 button
    int settingsMenuZ;       // z-order of the settings button's menu
    Bounce tag2Bounce;       // rate / home
    Bounce soundBounce;      // tag 3
    Bounce moreBounce;       // tag 4
    Bounce shareBounce;      // tag 5
    int shareTaps;           // how many times share plays the tap sound
};

inline constexpr int kSettings = 1;
inline constexpr int kTag2 = 2;
inline constexpr int kSound = 3;
inline constexpr int kMore = 4;
inline constexpr int kShare = 5;
inline constexpr int kButtons = 5;
/// Direction code 3: the strip opens to the right.
inline constexpr int kOpenRight = 3;

/// The strip fields both panel classes declare under their own names.
struct Fields {
    eng::Layer* layer;
    int* button_count;
    bool* is_open;
    eng::MenuItemImage** panel_item; // 100 slots
    eng::Menu** panel_menu;          // 100 slots
};

/// Builds the five buttons (order 2, 3, 5, 4, 1) at (100 sx, 100 sy), each alone in a menu; a
/// picture that cannot be loaded leaves its slot empty. Then applies the sound switch's state,
/// resuming paused music when sound is on.
void build(const Fields& f, const Table& t, const eng::MenuItem::Callback& cb);

/// Enables or disables the menus of slots 1 to button_count (empty slots skipped).
void setEnabled(const Fields& f, bool on);

/// Slides the strip open or closed (flips is_open): slot k moves by 100 (k - 1) sx in
/// 0.5 + 0.2 (k - 1) s with back-out easing; `direction` 3 is to the right.
void fold(const Fields& f, int direction);

/// Runs a bounce on the button of `tag` (if it exists).
void bounce(const Fields& f, int tag, const Bounce& b);

/// The sound button: flips is_music_on, its pictures and the volumes (never pauses or resumes
/// the music); switching on plays the tap sound once more.
void toggleSound(const Fields& f);

/// Picture of the sound button for the current switch.
[[nodiscard]] const char* soundPicture();

/// The shared part of a tap (after the caller's lock): the tap sound, then by tag: fold, the
/// bounce of tag 2 (the caller adds its role), sound switch, more games, share. Returns `tag`.
int press(const Fields& f, const Table& t, int tag, int direction);

/// Tag of a sender (a node), -1 for anything else.
[[nodiscard]] int tagOf(eng::Ref* sender);

} // namespace strip
