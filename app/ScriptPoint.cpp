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
    if (!view) {
        return at;
    }
    const eng::Rect edges = view->edgeRect();
    at.x += from == XFrom::LeftEdge ? edges.minX() : edges.maxX();
    return at;
}

} // namespace app
