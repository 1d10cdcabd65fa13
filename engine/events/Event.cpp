// Touches and listener factories.
#include "events/Event.hpp"

#include "events/EventListener.hpp"

#include <new>

namespace eng {

// Touches and listeners are created with a non-throwing new and handed to the autorelease pool, so
// whoever needs one beyond the next drain must retain it. A failed allocation returns null.
Touch* Touch::create(int id, Vec2 world, Vec2 pixel) {
    auto* t = new (std::nothrow) Touch();
    if (!t) {
        return nullptr;
    }
    t->m_id = id;
    t->m_location = t->m_previous = t->m_start = world;
    t->m_view = t->m_previousView = t->m_startView = pixel;
    t->autorelease();
    return t;
}

void Touch::moveTo(Vec2 world, Vec2 pixel) {
    // The old locations are saved before they are overwritten, or delta() would be zero. The start
    // locations stay fixed.
    m_previous = m_location;
    m_previousView = m_view;
    m_location = world;
    m_view = pixel;
}

TouchListener* TouchListener::create() {
    auto* l = new (std::nothrow) TouchListener();
    if (l) {
        l->autorelease();
    }
    return l;
}

KeyboardListener* KeyboardListener::create() {
    auto* l = new (std::nothrow) KeyboardListener();
    if (l) {
        l->autorelease();
    }
    return l;
}

} // namespace eng
