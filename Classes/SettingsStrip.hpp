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

/// Squeeze, overshoot, settle.
inline constexpr Bounce kPop{.steps = {{{.factor = 0.5f, .seconds = 0.3f},
                                        {.factor = 1.2f, .seconds = 0.3f},
                                        {.factor = 1.0f, .seconds = 0.2f}}},
                             .count = 3};
/// Squeeze and settle, without the overshoot.
inline constexpr Bounce kPress{.steps = {{{.factor = 0.5f, .seconds = 0.3f},
                                          {.factor = 1.0f, .seconds = 0.3f},
                                          {.factor = 1.0f, .seconds = 0.2f}}},
                               .count = 3};
/// A quick squeeze and back.
inline constexpr Bounce kTap{
    .steps = {{{.factor = 0.5f, .seconds = 0.2f}, {.factor = 1.0f, .seconds = 0.2f}}}, .count = 2};
/// A slight nod.
inline constexpr Bounce kNod{
    .steps = {{{.factor = 0.9f, .seconds = 0.2f}, {.factor = 1.0f, .seconds = 0.2f}}}, .count = 2};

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
/// Slots of `panel_item` / `panel_menu`; the strip uses 1 to `kButtons`.
inline constexpr int kSlots = 100;
/// Direction code 3: the strip opens to the right.
inline constexpr int kOpenRight = 3;

/// The base of both strips: the given fields, building, the one-second lock and the shared part of
/// every tap. A strip adds its table, where it keeps its direction code and its tag-2 role.
class Panel : public eng::Layer {
public:
    /// Builds the five buttons (order 2, 3, 5, 4, 1) at (100 sx, 100 sy), each alone in a menu; a
    /// picture that cannot be loaded leaves its slot empty. Then applies the sound switch's state,
    /// resuming paused music when sound is on.
    bool init() override;

    /// Callback of all five buttons, told apart by the sender's tag: the tap sound, then by tag: fold,
    /// the bounce and role of tag 2, sound switch, more games, share; every tap locks the strip for 1 s.
    void panel_clicked(eng::Ref* sender);
    /// Disables / enables the menus of slots 1 to `button_count` (empty slots skipped).
    void panel_desable(float dt);
    void panel_enable(float dt);

    int button_count = 0;
    bool is_open = false;
    eng::MenuItemImage* panel_item[kSlots] = {};
    eng::Menu* panel_menu[kSlots] = {};

protected:
    explicit Panel(const Table& table) : m_table(table) {}

    /// Where the strip keeps its direction code: its own field or the play areas' global.
    virtual int& direction() = 0;
    /// The role of the tag-2 button (rate or home), after its bounce.
    virtual void tag2Pressed() = 0;

private:
    void setEnabled(bool on);
    /// Slides the strip open or closed (flips is_open): slot k moves by 100 (k - 1) sx in
    /// 0.5 + 0.2 (k - 1) s with back-out easing.
    void fold();
    /// Runs a bounce on the button of `tag` (if it exists).
    void bounce(int tag, const Bounce& b);
    /// The sound button: flips is_music_on, its pictures and the volumes (never pauses or resumes
    /// the music); switching on plays the tap sound once more.
    void toggleSound();

    const Table& m_table;
};

/// Picture of the sound button for the current switch.
[[nodiscard]] const char* soundPicture();

/// Tag of a sender (a node), -1 for anything else.
[[nodiscard]] int tagOf(eng::Ref* sender);

} // namespace strip
