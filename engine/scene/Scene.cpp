// The root node of a screen.
#include "scene/Scene.hpp"

#include <new>

namespace eng {

Scene* Scene::create() {
    auto* s = new (std::nothrow) Scene();
    if (!s) {
        return nullptr;
    }
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

Scene::Scene() = default;
Scene::~Scene() = default;

bool Scene::init() {
    return initFillingWindow();
}

} // namespace eng
