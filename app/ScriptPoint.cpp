// Script points from a window edge: the same edges the screens pin their edge controls to.
#include "ScriptPoint.hpp"

#include "scene/Director.hpp"
#include "scene/GLView.hpp"

namespace app {

eng::Vec2 worldPoint(eng::Vec2 at, XFrom from) {
    if (from == XFrom::Layout) {
        return at;
    }
    const eng::GLView* view = eng::Director::instance().openGLView();
    float left = 0.0f;
    float right = view ? view->designResolutionSize().width : 0.0f;
    if (view && view->resolutionPolicy() == eng::ResolutionPolicy::Keep) {
        const eng::Rect safe = view->safeRect();
        left = safe.minX();
        right = safe.maxX();
    }
    at.x += from == XFrom::LeftEdge ? left : right;
    return at;
}

} // namespace app
