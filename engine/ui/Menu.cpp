// Menus: hit-testing items and turning touches into selections and callbacks.
#include "ui/Menu.hpp"

#include "scene/Director.hpp"

#include <new>

namespace eng {

// Turns one finger's touch into a highlighted item and, at its end, a callback. The listener made
// in init() joins the dispatcher in onEnter() and feeds the four touch handlers. Those find the
// item through itemAt() and change the highlight only through select(), so at most one item is
// held as selected. An item activates only if it is both under the finger at the end and already
// selected.
Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithItem(MenuItem* item) {
    return createWithArray({item});
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new (std::nothrow) Menu();
    if (!m) {
        return nullptr;
    }
    if (!m->init()) {
        delete m;
        return nullptr;
    }
    for (MenuItem* item : items) {
        if (item) {
            m->addChild(item);
        }
    }
    m->autorelease();
    return m;
}

Menu::Menu() = default;
Menu::~Menu() = default;

bool Menu::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint({0, 0});
    setIgnoreAnchorForPosition(true);
    setContentSize({0, 0});
    m_listener = TouchListener::create();
    if (!m_listener) {
        return false;
    }
    m_listener->setSwallowTouches(true);
    m_listener->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
    m_listener->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
    m_listener->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
    m_listener->onTouchCancelled = [this](Touch*, Event*) { touchCancelled(); };
    return true;
}

void Menu::onEnter() {
    Node::onEnter();
    // A menu can enter more than once; the check keeps its one listener from being added twice.
    if (m_listener && !m_listener->isRegistered()) {
        Director::instance().eventDispatcher().addListenerWithSceneGraphPriority(m_listener.get(), this);
    }
}

void Menu::onExit() {
    // Leaving mid-press drops the tracked touch and the highlight, so a later end with that id
    // activates nothing.
    touchCancelled();
    Node::onExit();
}

MenuItem* Menu::itemAt(Vec2 world) const {
    const Vec2 local = convertToNodeSpace(world);
    const auto& kids = children();
    for (std::size_t i = kids.size(); i-- > 0;) { // front-most first
        auto* item = dynamic_cast<MenuItem*>(kids[i]);
        if (item && item->isVisible() && item->isEnabled() && item->boundingBox().containsPoint(local)) {
            return item;
        }
    }
    return nullptr;
}

void Menu::select(MenuItem* item) {
    if (item == m_selected.get()) {
        return;
    }
    if (m_selected) {
        m_selected->unselected();
    }
    m_selected = item;
    if (item) {
        item->selected();
    }
}

bool Menu::touchBegan(Touch* t) {
    if (!m_enabled || !isVisible()) {
        return false;
    }
    MenuItem* item = itemAt(t->location());
    if (!item) {
        return false;
    }
    // A touch still tracked had its end lost (input was off): the new one takes over.
    select(item);
    m_tracking = true;
    m_touchId = t->id();
    return true;
}

void Menu::touchMoved(Touch* t) {
    // Other fingers are ignored until the tracked one ends. Sliding off every item selects null,
    // and sliding back selects again.
    if (!m_tracking || t->id() != m_touchId) {
        return;
    }
    select(itemAt(t->location()));
}

void Menu::touchEnded(Touch* t) {
    if (!m_tracking || t->id() != m_touchId) {
        return;
    }
    m_tracking = false;
    RefPtr<MenuItem> hit(itemAt(t->location()));
    // Copied before select(nullptr) clears it. Pressing A, moving to B and lifting there activates
    // B; lifting on B with no move reported leaves A here, so neither fires.
    RefPtr<MenuItem> was = m_selected;
    select(nullptr);
    if (hit && hit == was) {
        // The callback may remove this menu from the scene, so a reference holds it until
        // activate() returns.
        RefPtr<Menu> keep(this);
        hit->activate();
    }
}

void Menu::touchCancelled() {
    m_tracking = false;
    select(nullptr);
}

} // namespace eng
