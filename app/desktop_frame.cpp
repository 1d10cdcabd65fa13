// One frame as the player sees it, shared by the window and the screenshot command.
#include "desktop_frame.h"

#include "Globals.h"

#include "render/Renderer.hpp"
#include "scene/Director.hpp"
#include "scene/GLView.hpp"
#include "scene/Layer.hpp"
#include "scene/Scene.hpp"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Composes one picture of the game for whichever renderer the caller passes in. drawCurrentFrame
// visits the running scene through the world-to-frame transform, then drawBanner paints a
// placeholder card over the strip that bannerStrip finds below a scaled-down screen. Scene and
// banner go through the same transform, so the two line up. Nothing is cached here: size, scene
// and scale are read afresh from the Director, its view and scale_view.
eng::AffineTransform worldToFrame(eng::Size frame) {
    if (eng::GLView* v = eng::Director::instance().openGLView()) {
        return v->worldToFrameTransform();
    }
    // Without a view, world y points up and frame y down: in a frame 480 high, y 0 lands on 480
    // and y 480 on 0.
    return {1, 0, 0, -1, 0, frame.height};
}

eng::Size frameSize() {
    if (eng::GLView* v = eng::Director::instance().openGLView()) {
        return v->frameSize();
    }
    return eng::GLView::platformFrameSize();
}

} // namespace

eng::Rect bannerStrip() {
    // The banner factor only ever leaves 1.0 when the Java side answered.
    if (!(scale_view > 0.0f && scale_view < 1.0f)) {
        return {};
    }
    eng::Scene* scene = eng::Director::instance().contentScene();
    if (!scene) {
        return {};
    }
    const eng::Size win = eng::Director::instance().winSize();
    // The first Layer child decides the result; later layers are not looked at.
    for (eng::Node* child : scene->children()) {
        if (!dynamic_cast<eng::Layer*>(child)) {
            continue;
        }
        const eng::Size cs = child->contentSize();
        const eng::Rect box = child->nodeToWorldTransform().applyRect({0, 0, cs.width, cs.height});
        const float top = std::min(box.minY(), win.height);
        // Under half a unit counts as no room, which also covers a layer reaching below the
        // window.
        if (top < 0.5f) {
            return {};
        }
        return {0, 0, win.width, top};
    }
    return {};
}

void drawBanner(eng::Renderer& r) {
    const eng::Rect strip = bannerStrip();
    if (strip.size.height <= 0) {
        return;
    }
    const eng::Rect f = worldToFrame(frameSize()).applyRect(strip);
    r.fillRect(f, {0.13f, 0.14f, 0.17f, 1});
    // An ad-sized card (6.4 : 1, like a phone banner) centred in the strip, with two lines of "text".
    const float h = f.size.height * 0.76f;
    // A strip of 480 by 100 gives h = 76 and w = min(432, 486.4) = 432.
    const float w = std::min(f.size.width * 0.9f, h * 6.4f);
    const eng::Rect card{f.origin.x + (f.size.width - w) / 2, f.origin.y + (f.size.height - h) / 2, w, h};
    r.fillRect(card, {0.96f, 0.80f, 0.22f, 1});
    const float pad = h * 0.18f;
    r.fillRect({card.origin.x + pad, card.origin.y + pad, h - 2 * pad, h - 2 * pad},
               {0.85f, 0.33f, 0.18f, 1});
    // The text starts right of the icon, whose right edge is at h - pad.
    const float lineX = card.origin.x + h;
    const float lineH = h * 0.16f;
    r.fillRect({lineX, card.origin.y + h * 0.28f, w * 0.55f, lineH}, {0.30f, 0.24f, 0.10f, 1});
    r.fillRect({lineX, card.origin.y + h * 0.56f, w * 0.35f, lineH}, {0.45f, 0.37f, 0.16f, 1});
}

eng::Size currentFrameSize() {
    return frameSize();
}

bool drawCurrentFrame(eng::Renderer& r) {
    const eng::Size frame = frameSize();
    r.beginFrame(frame);
    if (eng::Scene* s = eng::Director::instance().runningScene()) {
        s->visit(r, worldToFrame(frame), 1.0f);
    }
    drawBanner(r);
    r.endFrame();
    return std::lround(frame.width) > 0 && std::lround(frame.height) > 0;
}

} // namespace app
