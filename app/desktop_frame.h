// Drawing one whole frame as the player sees it: the running scene and the desktop's banner.
#pragma once

#include "core/Math.hpp"

namespace eng {
class Renderer;
} // namespace eng

namespace app {

/// The strip at the bottom of the window, in world units, that the scaled screen leaves free
/// for the banner (its height is 0 while the screen is not scaled down, e.g. with no Java side).
[[nodiscard]] eng::Rect bannerStrip();

/// A placeholder banner in the strip, drawn over whatever is there.
void drawBanner(eng::Renderer& r);

/// Draws the running scene (a transition with both its scenes) into `r` at the view's frame
/// size, borders of a show-all design black, then the banner. False when there is no frame.
bool drawCurrentFrame(eng::Renderer& r);

/// The frame's size in pixels (the view's, else the platform's).
[[nodiscard]] eng::Size currentFrameSize();

} // namespace app
