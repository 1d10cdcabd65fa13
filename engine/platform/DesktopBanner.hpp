// The desktop's stand-in for the app's ad banner, drawn over the scene by the desktop backends.
#pragma once

#include "core/Math.hpp"

#include <functional>

namespace eng {

class Renderer;

/// On a phone the Java side shows an ad banner below the screens, which make room for it
/// (they scale their height by the factor the Java side answers). On the desktop nothing
/// fills that room, so the backends draw a placeholder there: a dark strip with an ad-sized
/// card. Where the room is, only the game knows: the app hands the strip in.
class DesktopBanner {
public:
    /// The room left for the banner, in world units (origin bottom-left); height 0: none.
    using Strip = std::function<Rect()>;

    void setStrip(Strip strip) { m_strip = std::move(strip); }
    /// The room now (empty without a strip function).
    [[nodiscard]] Rect strip() const { return m_strip ? m_strip() : Rect{}; }
    /// The placeholder over whatever is drawn in the strip (nothing when there is no room).
    void draw(Renderer& r) const;

private:
    Strip m_strip;
};

} // namespace eng
