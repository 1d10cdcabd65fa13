// Where the desktop's placeholder banner goes: the room the game's scaled screens leave free.
#pragma once

#include "core/Math.hpp"

namespace app {

/// The strip at the bottom of the window, in world units, that the running screen leaves free
/// once the Java side answered a banner factor (height 0 while the screen is not scaled down,
/// e.g. with no Java side). Handed to the backends' DesktopBanner.
[[nodiscard]] eng::Rect bannerStrip();

} // namespace app
