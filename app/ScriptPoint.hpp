// Where a script's point lands in the world: the layout's coordinates, or an x from a window edge.
#pragma once

#include "Script.hpp"

namespace app {

/// `at` in world coordinates now. An x from an edge is placed from the edge the game pins its edge
/// controls to (GLView::edgeRect()), so one script taps an edge control under either fit.
[[nodiscard]] eng::Vec2 worldPoint(eng::Vec2 at, XFrom from);

} // namespace app
