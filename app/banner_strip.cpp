// The banner's room, read from the game's banner factor and the running screen's box.
#include "banner_strip.hpp"

#include "Globals.hpp"

#include "scene/Director.hpp"
#include "scene/GLView.hpp"
#include "scene/Layer.hpp"
#include "scene/Scene.hpp"

#include <algorithm>

namespace app {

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
    for (eng::Node* child : scene->children()) {
        if (!dynamic_cast<eng::Layer*>(child)) {
            continue;
        }
        const eng::Size cs = child->contentSize();
        const eng::Rect box = child->nodeToWorldTransform().applyRect({0, 0, cs.width, cs.height});
        const float top = std::min(box.minY(), win.height);
        if (top < 0.5f) {
            return {};
        }
        // Under the keep layout the banner spans the whole frame, margins included.
        const eng::GLView* view = eng::Director::instance().openGLView();
        if (view && view->resolutionPolicy() == eng::ResolutionPolicy::Keep) {
            const eng::Rect all = view->visibleRect();
            return {all.minX(), all.minY(), all.size.width, top - all.minY()};
        }
        return {0, 0, win.width, top};
    }
    return {};
}

} // namespace app
