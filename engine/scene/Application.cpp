// Registration of the one application delegate.
#include "scene/Application.hpp"

#include "scene/Director.hpp"

namespace eng {

namespace {
Application* g_app = nullptr;
}

Application::Application() {
    g_app = this;
}

Application::~Application() {
    // A second instance takes over the pointer when constructed, so destroying the first one later
    // must leave the newer registration alone; only the registered instance clears it.
    if (g_app == this) {
        g_app = nullptr;
    }
}

void Application::setAnimationInterval(float seconds) {
    Director::instance().setAnimationInterval(seconds);
}
void Application::initGLContextAttrs() {}
Application* Application::instance() {
    return g_app;
}

} // namespace eng
