// The placeholder banner: a dark strip with an ad-sized card and two lines of "text".
#include "platform/DesktopBanner.hpp"

#include "render/Renderer.hpp"
#include "scene/Director.hpp"
#include "scene/GLView.hpp"

#include <algorithm>

namespace eng {

void DesktopBanner::draw(Renderer& r) const {
    const Rect room = strip();
    if (room.size.height <= 0) {
        return;
    }
    const Director& director = Director::instance();
    const AffineTransform toFrame = director.openGLView()
                                        ? director.openGLView()->worldToFrameTransform()
                                        : AffineTransform{1, 0, 0, -1, 0, GLView::platformFrameSize().height};
    const Rect f = toFrame.applyRect(room);
    r.fillRect(f, {0.13f, 0.14f, 0.17f, 1});
    // An ad-sized card (6.4 : 1, like a phone banner) centred in the strip.
    const float h = f.size.height * 0.76f;
    const float w = std::min(f.size.width * 0.9f, h * 6.4f);
    const Rect card{f.origin.x + (f.size.width - w) / 2, f.origin.y + (f.size.height - h) / 2, w, h};
    r.fillRect(card, {0.96f, 0.80f, 0.22f, 1});
    const float pad = h * 0.18f;
    r.fillRect({card.origin.x + pad, card.origin.y + pad, h - 2 * pad, h - 2 * pad},
               {0.85f, 0.33f, 0.18f, 1});
    const float lineX = card.origin.x + h;
    const float lineH = h * 0.16f;
    r.fillRect({lineX, card.origin.y + h * 0.28f, w * 0.55f, lineH}, {0.30f, 0.24f, 0.10f, 1});
    r.fillRect({lineX, card.origin.y + h * 0.56f, w * 0.35f, lineH}, {0.45f, 0.37f, 0.16f, 1});
}

} // namespace eng
