// Where a script's point lands in the world: the layout's coordinates, or an x from a window edge.
#pragma once

#include "Script.hpp"

namespace app {

/// `at` in world coordinates now. An x from an edge is placed as the game pins its edge controls:
/// from the window's safe edge under --fit keep, from the layout's edge (0 or its width) otherwise,
/// so one script taps an edge control under either fit.
[[nodiscard]] eng::Vec2 worldPoint(eng::Vec2 at, XFrom from);

} // namespace app
