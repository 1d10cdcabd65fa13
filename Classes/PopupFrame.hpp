// The frame the two popups share: the window factors and the dark background that takes every tap
// reaching it.
#pragma once

#include "core/Math.hpp"
#include "scene/Layer.hpp"
#include "ui/Menu.hpp"
#include "ui/MenuItem.hpp"

class PopupFrame : public eng::Layer {
public:
    static constexpr int kBackgroundTag = 1000;

    eng::Size win_size{};
    float scale_x = 0;
    float scale_y = 0;
    eng::MenuItemImage* bg_item = nullptr;
    eng::Menu* bg_menu = nullptr;

protected:
    PopupFrame() = default;

    /// The layer's init, input on, the window and its factors, then the background scaled to the
    /// window at `centreOf(win_size)`, its taps to `onTap` (left out if its picture is missing).
    bool initFrame(const eng::MenuItem::Callback& onTap, eng::Vec2 (*centreOf)(eng::Size));
};
